// The JSON reader and writer the game uses for plain records and content files, and the
// checked reading of outside JSON: nesting depth and numbers that fit the game's types.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace rf {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects that ParseJson accepts. Content nests about 12 deep;
// a deeper document is refused before it is built, so that nothing that walks it recursively
// (copying or writing it, building scene objects from it) can run out of stack.
inline constexpr int kMaxJsonDepth = 128;

// Text that is not JSON ("malformed JSON: line L, column C: reason"), or that nests too
// deeply ("line L, column C: arrays and objects nested deeper than 128 levels"). Only a short,
// escaped excerpt of the text is quoted.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses outside text; throws JsonError.
Json ParseJson(std::string_view text);

// The value as a float: false when it is not a number or lies outside the float range
// (1e308 would become infinity).
bool JsonFloat(const Json& j, float& out);
// The value as an int: false when it is not a whole number or lies outside the int range.
bool JsonInt(const Json& j, int& out);

}  // namespace rf
