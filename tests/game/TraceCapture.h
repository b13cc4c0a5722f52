// Collects the trace events a test causes, for the duration of one scope.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"
#include "platform/Trace.h"

namespace rf::test {

class TraceCapture {
public:
    TraceCapture() {
        current() = this;
        Trace::SetSink([](const char* ev, const Json& fields) {
            if (current()) current()->events.emplace_back(ev, fields);
        });
    }
    ~TraceCapture() {
        Trace::SetSink(nullptr);
        current() = nullptr;
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The events named ev, in order.
    std::vector<Json> Of(const std::string& ev) const {
        std::vector<Json> out;
        for (auto& [name, f] : events)
            if (name == ev) out.push_back(f);
        return out;
    }
    // One field of every event named ev, as strings (for state sequences).
    std::vector<std::string> Strings(const std::string& ev, const std::string& field) const {
        std::vector<std::string> out;
        for (auto& f : Of(ev)) out.push_back(f.at(field).get<std::string>());
        return out;
    }

    std::vector<std::pair<std::string, Json>> events;

private:
    static TraceCapture*& current() {
        static TraceCapture* c = nullptr;
        return c;
    }
};

}  // namespace rf::test
