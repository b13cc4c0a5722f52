// The preference store in the browser: every value in memory, and the whole set written as
// one JSON object under one storage key at each Flush, so a page closed between two writes
// never leaves half of them behind.
//
// The stored object maps each key to an integer (int), a number with a fraction or exponent
// (float) or a string. It is read member by member: a member of any other kind, or a number
// outside int's or float's range (or a double's), is dropped, all of them in one notice (on the
// console); text that is not a JSON object, or breaks off, is kept aside under key + ".corrupt",
// and the store starts with the members read before the break. When the browser refuses a write
// (quota, private mode, storage switched off) the values stay in memory, the game goes on, and the
// next Flush tries again; each kind of failure is logged once, and so is the first write that works
// again. When the stored set could not be read at start, nothing is written until it can be, so a
// passing failure never costs the progress stored before. Floats that are not finite, and keys or
// strings that are not UTF-8, have no JSON form: they are kept in memory but not stored.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Json.h"
#include "drivers/web/TextStorage.h"
#include "platform/Prefs.h"

namespace rf::web {

class WebPrefStore : public MappedPrefStore {
public:
    // Reads what storage holds under key now.
    WebPrefStore(std::unique_ptr<TextStorage> storage, std::string key);
    ~WebPrefStore() override;  // flushes

    void SetInt(const std::string& key, int v) override;
    void SetFloat(const std::string& key, float v) override;
    void SetString(const std::string& key, const std::string& v) override;
    void DeleteKey(const std::string& key) override;
    void Flush() override;

    // The JSON text a Flush writes.
    std::string Serialize() const;
    // Whether the last Flush (or the opening read) left everything stored.
    bool saved() const { return !dirty_ && failure_.empty(); }

private:
    // Reads the stored set into the values not yet written this session; false on failure.
    bool Load();
    // The stored member's value, or nullopt with why it is not one the store keeps.
    static std::optional<Prefs::Value> FromJson(const Json& v, std::string& why);
    void Set(const std::string& key, Prefs::Value v);
    void Fail(const std::string& what, const std::string& error);

    std::unique_ptr<TextStorage> storage_;
    std::string key_;
    bool dirty_ = false;
    bool loaded_ = false;  // the stored set has been read
    std::string failure_;  // the last failure logged; empty while storage works
};

}  // namespace rf::web
