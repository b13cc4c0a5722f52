// The events of a run's trace (JSON Lines, one object per event), as tests read them back.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace rf::test {

// Every event of a trace's text, in order; blank lines are passed over.
inline std::vector<Json> ParseTrace(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

// Every event of the trace file at path (none when it cannot be read).
inline std::vector<Json> ReadTrace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ParseTrace(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The events named ev, in order.
inline std::vector<Json> EventsNamed(const std::vector<Json>& events, const std::string& ev) {
    std::vector<Json> out;
    for (const Json& e : events)
        if (e.at("ev") == ev) out.push_back(e);
    return out;
}

}  // namespace rf::test
