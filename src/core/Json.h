// The JSON reader and writer the game uses for plain records and content files, and the
// checked reading of outside JSON: nesting depth, members per object and numbers that fit the
// game's types.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/JsonObject.h"

namespace rf {

// Objects keep their members in the order they were added, found by a hash index.
using Json = nlohmann::basic_json<JsonObject>;

// Deepest nesting of arrays and objects that ParseJson accepts. Content nests about 12 deep;
// a deeper document is refused before it is built, so that nothing that walks it recursively
// (copying or writing it, building scene objects from it) can run out of stack.
inline constexpr int kMaxJsonDepth = 128;

// Most members one object may have. The game's own objects have a few dozen, a settings
// server's answer fits 64 KiB; a bigger object is refused before it is built. At about 80
// bytes of memory a member this bounds one object to some 20 MB.
inline constexpr size_t kMaxJsonObjectKeys = size_t{1} << 18;

// Text that is not JSON ("malformed JSON: line L, column C: reason"), or that nests too
// deeply ("line L, column C: arrays and objects nested deeper than 128 levels"), or that has
// an object of too many members ("line L, column C: an object of more than 262144 members").
// Only a short, escaped excerpt of the text is quoted.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses outside text; throws JsonError.
Json ParseJson(std::string_view text);

// Reads the members of the JSON object text is, one at a time, so that a member whose value
// cannot be read costs only itself: member(key, value) gets each key and its value's text
// (not yet parsed: ParseJson reads it). A member is handed over once the comma or brace after
// it is read, so one cut off at the end of the text is not. True when text is one whole
// object; false, with *why ("line L, column C: reason"), when it is not an object, breaks
// off, has a key that is no JSON string, or more than kMaxJsonObjectKeys members: the
// members before that point have been handed over.
bool ReadJsonMembers(std::string_view text,
                     const std::function<void(std::string key, std::string_view value)>& member,
                     std::string* why);

// The value as a float: false when it is not a number or lies outside the float range
// (1e308 would become infinity).
bool JsonFloat(const Json& j, float& out);
// The value as an int: false when it is not a whole number or lies outside the int range.
bool JsonInt(const Json& j, int& out);

}  // namespace rf
