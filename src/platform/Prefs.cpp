#include "platform/Prefs.h"

#include "core/Trace.h"
#include "platform/Services.h"

namespace rf::Prefs {
namespace {

// Keeps the values for the life of the run; the default store and the fallback when the file
// cannot be used.
class MemoryPrefStore : public MappedPrefStore {
public:
    void SetInt(const std::string& key, int v) override { values_.Set(key, v); }
    void SetFloat(const std::string& key, float v) override { values_.Set(key, v); }
    void SetString(const std::string& key, const std::string& v) override { values_.Set(key, v); }
    void DeleteKey(const std::string& key) override { values_.Erase(key); }
    void Flush() override {}
};

// What Get returns: forwards to the installed store and traces every write, so each
// backend gets the same trace without knowing about it.
class TracedStore : public PrefStore {
public:
    std::unique_ptr<PrefStore> inner = std::make_unique<MemoryPrefStore>();

    int GetInt(const std::string& key, int def) override { return inner->GetInt(key, def); }
    float GetFloat(const std::string& key, float def) override { return inner->GetFloat(key, def); }
    std::string GetString(const std::string& key, const std::string& def) override {
        return inner->GetString(key, def);
    }
    void SetInt(const std::string& key, int v) override {
        inner->SetInt(key, v);
        Emit(key, v);
    }
    void SetFloat(const std::string& key, float v) override {
        inner->SetFloat(key, v);
        Emit(key, v);
    }
    void SetString(const std::string& key, const std::string& v) override {
        inner->SetString(key, v);
        Emit(key, v);
    }
    bool HasKey(const std::string& key) override { return inner->HasKey(key); }
    void DeleteKey(const std::string& key) override {
        inner->DeleteKey(key);
        Emit(key, nullptr);
    }
    void Flush() override { inner->Flush(); }

private:
    static void Emit(const std::string& key, Json value) {
        if (!Trace::On()) return;
        Json fields = Json::object();
        fields["key"] = key;
        fields["value"] = std::move(value);
        Trace::Emit("pref", fields);
    }
};

}  // namespace

PrefStore& Get(Services& run) {
    return run.Get<TracedStore>();
}

void Install(Services& run, std::unique_ptr<PrefStore> store) {
    TracedStore& traced = run.Get<TracedStore>();
    std::unique_ptr<PrefStore> old = std::move(traced.inner);
    traced.inner = store ? std::move(store) : CreateMemoryStore();
    old.reset();  // commits what it still holds
}

std::unique_ptr<PrefStore> CreateMemoryStore() {
    return std::make_unique<MemoryPrefStore>();
}

}  // namespace rf::Prefs
