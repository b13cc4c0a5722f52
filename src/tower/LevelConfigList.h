// The root of the "levels" JSON resource: {"levels": [LevelConfig, ...]}.
#pragma once

#include <string>
#include <vector>

#include "core/Json.h"
#include "tower/LevelConfig.h"

namespace rf {

struct LevelConfigList {
    std::vector<LevelConfig> levels;

    void Fields(FieldVisitor& v);
    // Throws std::runtime_error naming the entry and key for a malformed document.
    static LevelConfigList FromJson(const std::string& text);
    std::string ToJson() const;  // indented
};

}  // namespace rf
