// The persistent key-value preference store (the SQLite backend in sqlite/ keeps it on disk). Reads go to the store;
// a write is durable once Flush returns.
//
// Each key holds one typed value: int, float or string. Writing a key with another type
// replaces the value and its type; reading a key with the wrong getter gives the default,
// as for a missing key (HasKey is true for a key of any type).
#pragma once

#include <memory>
#include <string>

namespace rf {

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
    virtual void Flush() = 0;  // commits the writes so far
};

namespace Prefs {
// The store the game uses; an in-memory one until the runner installs the SQLite store.
// Every write through it emits the trace event "pref" {key, value} (value null on delete).
PrefStore& Get();
// Replaces the store behind Get (nullptr: a fresh in-memory store). The old one is closed,
// which commits its pending writes.
void Install(std::unique_ptr<PrefStore> store);
std::unique_ptr<PrefStore> CreateMemoryStore();
}  // namespace Prefs

}  // namespace rf
