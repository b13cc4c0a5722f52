// The persistent key-value preference store (the SQLite backend in sqlite/ keeps it on
// disk). Reads go to the store; a write reaches the disk at Flush, or, while the disk takes
// no writes, at a later Flush (the store keeps it meanwhile and its reads give it back).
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

namespace Prefs {
// The run's store; an in-memory one until the runner installs the SQLite store. Every write
// through it emits the trace event "pref" {key, value} (value null on delete).
PrefStore& Get(Services& run);
// Replaces the store behind Get (nullptr: a fresh in-memory store). The old one is closed,
// which commits its pending writes.
void Install(Services& run, std::unique_ptr<PrefStore> store);
std::unique_ptr<PrefStore> CreateMemoryStore();

// A key's typed value, and values by key, as the stores keep them in memory.
using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;
// The value under key as a T; def when the key is absent or holds another type.
template <class T>
T Read(const Values& values, const std::string& key, const T& def) {
    auto it = values.find(key);
    if (it == values.end()) return def;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : def;
}
}  // namespace Prefs

}  // namespace rf
