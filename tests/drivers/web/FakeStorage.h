// The browser's storage for the tests of the web backends: a map, with failures switched on
// by the test.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "drivers/web/TextStorage.h"

namespace rf::test {

struct Shelf {
    std::map<std::string, std::string> items;
    std::string readError, writeError;  // non-empty: the next calls fail with it
    int writes = 0;
};

class FakeStorage : public rf::web::TextStorage {
public:
    explicit FakeStorage(Shelf& shelf) : shelf_(shelf) {}
    std::optional<std::string> Read(const std::string& key, std::string& error) override {
        error = shelf_.readError;
        if (!error.empty()) return std::nullopt;
        auto it = shelf_.items.find(key);
        if (it == shelf_.items.end()) return std::nullopt;
        return it->second;
    }
    bool Write(const std::string& key, const std::string& text, std::string& error) override {
        error = shelf_.writeError;
        if (!error.empty()) return false;
        ++shelf_.writes;
        shelf_.items[key] = text;
        return true;
    }

private:
    Shelf& shelf_;
};

}  // namespace rf::test
