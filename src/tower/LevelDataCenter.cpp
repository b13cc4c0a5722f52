#include "tower/LevelDataCenter.h"

#include <stdexcept>

#include "core/Log.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "tower/LevelConfigList.h"

namespace rf {

RF_COMPONENT(LevelDataCenter);

namespace {
// Where the authoring tool writes the catalogue, relative to the working directory.
constexpr const char* kCataloguePath = "Assets/Resources/levels.json";
}  // namespace

void LevelDataCenter::Awake() {
    LoadJSON();
}

void LevelDataCenter::LoadJSON() {
    std::optional<std::string> text = Resources::LoadText(services(), "levels");
    if (!text) return;
    try {
        m_levels = LevelConfigList::FromJson(*text).levels;
    } catch (const std::exception& e) {
        // Nothing in the game reads the catalogue: a broken one keeps the scene's list and the
        // game runs on.
        Log::Error("level catalogue not loaded, the scene's list is kept: resource \"levels\" (" +
                   Resources::ContentDir(services()) + "/levels.json): " + e.what());
    }
}

const LevelConfig* LevelDataCenter::GetLevel(int i) const {
    if (i < 0 || i >= static_cast<int>(m_levels.size())) return nullptr;
    return &m_levels[static_cast<size_t>(i)];
}

void LevelDataCenter::ToJSON() const {
    LevelConfigList list{m_levels};
    if (!Resources::WriteTextFile(kCataloguePath, list.ToJson()))
        Log::Error(std::string("cannot write ") + kCataloguePath);
}

void LevelDataCenter::Fields(FieldVisitor& v) {
    Field(v, "m_levels", m_levels);
}

}  // namespace rf
