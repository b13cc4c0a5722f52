// The colour palettes, picked by level number.
#pragma once

#include <vector>

#include "platform/Scene.h"
#include "tower/EnemySkinColor.h"

namespace rf {

class EnemySkinController : public ComponentOf<EnemySkinController> {
public:
    ~EnemySkinController() override;
    void OnCreate() override;

    // The controller made last; null once it is destroyed.
    static EnemySkinController* Instance() { return _instance; }

    std::vector<EnemySkinColor> m_list;

    // Entry i mod the list length.
    const EnemySkinColor& GetSkin(int i) const;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    static EnemySkinController* _instance;
};

}  // namespace rf
