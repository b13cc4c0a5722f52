// Builds the tower of a level: rings stacked under the tower core with dark walls drawn from
// the shared random source under a settings record, the finish platform below the last
// ring and the column stretched to the tower's height. Keeps 30 rings active at first.
#pragma once

#include <string>
#include <vector>

#include "platform/Scene.h"
#include "tower/EnemyConfig.h"
#include "tower/EnemySkinColor.h"

namespace rf {

class Enemy;
class FinishPark;

class LevelController : public ComponentOf<LevelController> {
public:
    // Rings from this index on start inactive; each smash activates one more.
    static constexpr int kVisibleRings = 30;
    // Length of the wall mask, and so the most segments a ring may have.
    static constexpr int kMaskLength = 10;

    Ref<SceneObject> m_prefBrick;         // ring template for every ring when set, else the shape
    Ref<SceneObject> m_prefFinish;        // finish platform template (carries FinishPark)
    Ref<SceneObject> m_objCylinder;       // the central column, two units tall at scale 1
    Ref<SceneObject> m_objCore;           // parent of every ring and of the finish platform
    int m_selectLevel = -1;               // >= 0: use this settings record for every level
    float m_offset = 0.28f;               // vertical ring spacing, world units
    float m_rotateStep = 2;               // turn of each ring relative to the one above, radians
    std::vector<EnemyConfig> m_settings;  // records for the first levels, two levels each
    std::vector<EnemyConfig> m_seetingsLoop;  // cycled once m_settings is used up

    // Replaces the tower by a new one for level iLevel; returns its number of rings.
    int Build(int iLevel, const EnemySkinColor& enemySkinColor, SceneObject* shape);
    // Activates the first inactive child of the core.
    void UpdateVisible();
    // World position of the highest ring still standing, or (0, 0, 0).
    Vec3 TopFigurePos() const;
    // Deactivates every child of the core from index 30 on.
    void HideUnvisible();
    // Destroys every child of the core.
    void Clear();
    // The settings record for level i (loop records get their length written: 100..200).
    EnemyConfig& GetSettings(int i);
    // Creates rings i .. i + len - 1; returns the local position of the last one, or zero.
    Vec3 BuildSector(int i, int len, int fullLen, int levelNum, int fill, ColorRGBA c1,
                     ColorRGBA c2, ColorRGBA cW);
    // One ring under the core at pos, turned rotate radians about the vertical axis.
    Enemy* CreateFigure(Vec3 pos, float rotate);
    // The finish platform at pos, its top tinted col; returns its FinishPark (null when there
    // is no template or core).
    FinishPark* CreateFinish(Vec3 pos, ColorRGBA col);
    // Draws a wall mask into the first count entries of list (1 = dark wall).
    void FillArrayWall(std::vector<int>& list, int count, int percFill, float depth);
    // Scale of ring i: one sine wave down the tower that depends on the level alone.
    float GetScale(int i, int count, int level);

    const std::vector<int>& mask() const { return m_mask; }
    SceneObject* currShape() const { return m_currShape; }

    void Awake() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    // Inactive rings are built without waking (their segments wake when shown).
    Enemy* CreateFigure(Vec3 pos, float rotate, bool active);

    std::vector<int> m_mask;
    Ref<SceneObject> m_currShape;
};

}  // namespace rf
