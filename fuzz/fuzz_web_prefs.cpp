// The browser's stored set of preferences (WebPrefStore, read member by member): any text
// opens a store, whose values then go out and come back the same in the next session, and a
// text that is not one whole object is kept aside unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "drivers/web/WebPrefStore.h"

namespace {

struct Shelf : rf::web::TextStorage {
    std::map<std::string, std::string>& items;
    explicit Shelf(std::map<std::string, std::string>& i) : items(i) {}
    std::optional<std::string> Read(const std::string& key, std::string&) override {
        auto it = items.find(key);
        return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool Write(const std::string& key, const std::string& text, std::string&) override {
        items[key] = text;
        return true;
    }
};

constexpr const char* kKey = "ringfall.prefs";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> items{{kKey, input}};
    std::map<std::string, std::string> seen;  // key -> what the first session read, as text
    {
        rf::web::WebPrefStore store(std::make_unique<Shelf>(items), kKey);
        if (items.count(std::string(kKey) + ".corrupt") &&
            items[std::string(kKey) + ".corrupt"] != input)
            std::abort();
        // Every member the reader hands over is a key the store may hold; the store's own
        // serialisation must read back whole.
        std::string why;
        if (!rf::ReadJsonMembers(
                store.Serialize(), [](std::string, std::string_view) {}, &why))
            std::abort();
        rf::ReadJsonMembers(
            store.Serialize(), [&](std::string k, std::string_view v) { seen[k] = std::string(v); },
            &why);
        store.SetInt("curr_level", 2);  // a change, so the set is written
        store.Flush();
    }
    rf::web::WebPrefStore again(std::make_unique<Shelf>(items), kKey);
    std::string text = again.Serialize();
    std::map<std::string, std::string> back;
    std::string why;
    if (!rf::ReadJsonMembers(
            text, [&](std::string k, std::string_view v) { back[k] = std::string(v); }, &why))
        std::abort();
    seen["curr_level"] = "2";
    if (back != seen) std::abort();
    return 0;
}
