// The JSON reader and writer the game uses for plain records and content files.
#pragma once

#include <nlohmann/json.hpp>

namespace rf {
using Json = nlohmann::ordered_json;
}
