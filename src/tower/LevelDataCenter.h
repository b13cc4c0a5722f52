// The level catalogue, read from the "levels" text resource when the component wakes.
#pragma once

#include <vector>

#include "platform/Scene.h"
#include "tower/LevelConfig.h"

namespace rf {

class LevelDataCenter : public ComponentOf<LevelDataCenter> {
public:
    std::vector<LevelConfig> m_levels;  // the scene's list until the resource replaces it

    // Replaces m_levels with the resource's list; a missing or empty resource keeps it, and so
    // does a malformed one, after logging an error that names the file and the fault.
    void LoadJSON();
    // Null for an index outside the list.
    const LevelConfig* GetLevel(int i) const;
    // Writes m_levels as indented JSON to Assets/Resources/levels.json (relative path).
    void ToJSON() const;

    void Awake() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
