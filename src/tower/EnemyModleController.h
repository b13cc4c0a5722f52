// The ring shapes: one ring template per entry, picked by level number.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace rf {

class EnemyModleController : public ComponentOf<EnemyModleController> {
public:
    ~EnemyModleController() override;
    void OnCreate() override;

    // The controller made last; null once it is destroyed.
    static EnemyModleController* Instance() { return _instance; }
    static EnemyModleController* _instance;

    std::vector<Ref<SceneObject>> m_list;  // ring templates (an Enemy at the root, one segment)

    // Entry level mod the list length (levels start at 1, so level 1 gets entry 1).
    SceneObject* GetShape(int level) const;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
