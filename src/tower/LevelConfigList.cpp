/*
 * Converts the level catalogue between JSON text and LevelConfig records. Reading is strict about
 * types but lenient about absence: a missing key keeps its default, while a wrong type or a broken
 * rule stops the whole load with an exception that names the place. The path to that place is
 * built up as the reader descends, from the entry to the key to the list element. Writing puts out
 * every key, defaults included.
 */
#include "tower/LevelConfigList.h"

#include <stdexcept>

namespace rf {

void LevelConfigList::Fields(FieldVisitor& v) {
    Field(v, "levels", levels);
}

namespace {

// Marked noreturn because callers carry on after their check as though the value were good, as
// ReadInts does when it walks v as an array.
[[noreturn]] void Bad(const std::string& where, const std::string& rule) {
    throw std::runtime_error(where + ": " + rule);
}

void ReadInt(const Json& o, const char* key, int& out, const std::string& where) {
    if (!o.contains(key)) return;  // an absent key keeps the record's default
    const Json& v = o[key];
    if (!JsonInt(v, out)) Bad(where + " > " + key, "expected an integer that fits 32 bits");
}

void ReadFloat(const Json& o, const char* key, float& out, const std::string& where) {
    if (!o.contains(key)) return;
    const Json& v = o[key];
    if (!JsonFloat(v, out)) Bad(where + " > " + key, "expected a number in the range of a float");
}

void ReadInts(const Json& o, const char* key, std::vector<int>& out, const std::string& where) {
    if (!o.contains(key)) return;
    const Json& v = o[key];
    if (!v.is_array()) Bad(where + " > " + key, "expected a list of integers");
    // The list in the document replaces the record's list instead of adding to it.
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        int n = 0;
        // A bad second element in the third entry is reported as "levels[2] > listParts[1]".
        if (!JsonInt(v[i], n))
            Bad(where + " > " + key + "[" + std::to_string(i) + "]",
                "expected an integer that fits 32 bits");
        out.push_back(n);
    }
}

}  // namespace

LevelConfigList LevelConfigList::FromJson(const std::string& text) {
    // Blank text gets its own message, which shows the expected shape, before the parser sees it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        Bad("levels", "the file is empty (a catalogue is {\"levels\": [level records]})");
    Json j;
    try {
        j = ParseJson(text);
    } catch (const JsonError& e) {
        // Parser errors are rethrown through Bad, so they carry the same "levels: " prefix as the
        // other failures.
        Bad("levels", e.what());
    }
    if (!j.is_object() || !j.contains("levels"))
        Bad("levels", "expected an object with the key \"levels\"");
    const Json& arr = j["levels"];
    if (!arr.is_array()) Bad("levels", "\"levels\" must be a list of level records");
    LevelConfigList out;
    for (size_t i = 0; i < arr.size(); ++i) {
        std::string where = "levels[" + std::to_string(i) + "]";
        const Json& o = arr[i];
        if (!o.is_object()) Bad(where, "expected a level record (an object)");
        // A fresh record for each entry, so that a key absent here falls back to the default and
        // not to the previous entry's value.
        LevelConfig c;
        ReadInt(o, "numCars", c.numCars, where);
        ReadInt(o, "numSegments", c.numSegments, where);
        ReadFloat(o, "carSpeed", c.carSpeed, where);
        ReadFloat(o, "minCarDistance", c.minCarDistance, where);
        ReadFloat(o, "maxCarDistance", c.maxCarDistance, where);
        ReadInts(o, "listParts", c.listParts, where);
        ReadInts(o, "listFinishParts", c.listFinishParts, where);
        // Checked only after all keys are read, since one rule spans two of them: an entry that
        // gives just maxCarDistance 1 fails against the default minCarDistance of 2.
        if (std::string rule = c.Validate(); !rule.empty()) Bad(where, rule);
        out.levels.push_back(std::move(c));
    }
    return out;
}

// Doesn't call Validate, so a record edited in code to break a rule is written as it stands and
// refused by FromJson on the next read.
std::string LevelConfigList::ToJson() const {
    Json arr = Json::array();
    for (const LevelConfig& c : levels) {
        Json o = Json::object();
        o["numCars"] = c.numCars;
        o["numSegments"] = c.numSegments;
        o["carSpeed"] = c.carSpeed;
        o["minCarDistance"] = c.minCarDistance;
        o["maxCarDistance"] = c.maxCarDistance;
        o["listParts"] = c.listParts;
        o["listFinishParts"] = c.listFinishParts;
        arr.push_back(std::move(o));
    }
    Json root = Json::object();
    root["levels"] = std::move(arr);
    return root.dump(4);
}

}  // namespace rf
