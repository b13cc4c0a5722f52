// The persistent key-value preference store (the sqlite driver keeps it in a file, the web
// driver in the browser's storage). Reads go to the store; a write reaches the disk at Flush, or,
// while the disk takes no writes, at a later Flush (the store keeps it meanwhile and its reads give
// it back).
//
// Each key holds one typed value: int, float or string. Writing a key with another type
// replaces the value and its type; reading a key with the wrong getter gives the default,
// as for a missing key (HasKey is true for a key of any type).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace rf {

class Services;

namespace Prefs {
// A key's value with its type.
using Value = std::variant<int, float, std::string>;

// Values by key, as every store keeps them in memory: one typed value a key, read with a
// default.
class Values {
public:
    // The value under key as a T (int, float or std::string); def when the key is absent or
    // holds another type.
    template <class T>
    T Get(const std::string& key, const T& def) const {
        auto it = map_.find(key);
        if (it == map_.end()) return def;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }
    bool Has(const std::string& key) const { return map_.count(key) != 0; }
    // The value under key, or null.
    const Value* Find(const std::string& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    // Replaces the value under key, and its type.
    void Set(const std::string& key, Value v) { map_[key] = std::move(v); }
    // False when there was no such key.
    bool Erase(const std::string& key) { return map_.erase(key) != 0; }
    void Clear() { map_.clear(); }
    bool empty() const { return map_.empty(); }
    // In key order, as (key, Value) pairs.
    auto begin() const { return map_.begin(); }
    auto end() const { return map_.end(); }

private:
    std::map<std::string, Value> map_;
};
}  // namespace Prefs

// The persistent key-value store behind Prefs::Get.
class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual int GetInt(const std::string& key, int def = 0) = 0;
    virtual float GetFloat(const std::string& key, float def = 0) = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") = 0;
    virtual void SetInt(const std::string& key, int v) = 0;
    virtual void SetFloat(const std::string& key, float v) = 0;
    virtual void SetString(const std::string& key, const std::string& v) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void Flush() = 0;  // commits the writes so far, when the disk takes them
};

// A store whose values all live in memory (values_), which answers every read from there:
// the in-memory store, and the file and browser stores, whose writes also go where they save.
class MappedPrefStore : public PrefStore {
public:
    int GetInt(const std::string& key, int def) override { return values_.Get(key, def); }
    float GetFloat(const std::string& key, float def) override { return values_.Get(key, def); }
    std::string GetString(const std::string& key, const std::string& def) override {
        return values_.Get(key, def);
    }
    bool HasKey(const std::string& key) override { return values_.Has(key); }

protected:
    Prefs::Values values_;  // what the game sees
};

namespace Prefs {
// The run's store; an in-memory one until the runner installs the SQLite store. Every write
// through it emits the trace event "pref" {key, value} (value null on delete).
PrefStore& Get(Services& run);
// Replaces the store behind Get (nullptr: a fresh in-memory store). The old one is closed,
// which commits its pending writes.
void Install(Services& run, std::unique_ptr<PrefStore> store);
std::unique_ptr<PrefStore> CreateMemoryStore();
}  // namespace Prefs

}  // namespace rf
