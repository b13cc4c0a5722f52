/*
 * Holds the run's assets by name in Services and runs their put-off generators, either on adding
 * or at a later Realize.
 */
#include "platform/Asset.h"

#include <map>

#include "platform/Services.h"

namespace rf {

void Asset::Realize() {
    if (!make_) return;
    // Taken out before it runs, so a Realize called from inside the generator, or after it has
    // thrown, finds nothing left to do.
    auto make = std::move(make_);
    make_ = nullptr;
    make(*this);
}

namespace Assets {
namespace {
// The run's asset library.
struct Library {
    std::map<std::string, std::shared_ptr<Asset>> byName;
    bool onDemand = false;
};
}  // namespace

void Add(Services& run, std::shared_ptr<Asset> a) {
    Library& lib = run.Get<Library>();
    // The flag counts at the moment of adding: switching it off later doesn't make assets already
    // stored unmade.
    if (!lib.onDemand) a->Realize();
    std::string key = a->name;
    lib.byName[key] = std::move(a);
}
std::shared_ptr<Asset> FindAny(Services& run, const std::string& name) {
    auto& byName = run.Get<Library>().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}
void Remove(Services& run, const std::string& name) {
    run.Get<Library>().byName.erase(name);
}
void Clear(Services& run) {
    run.Get<Library>().byName.clear();
}
std::vector<std::string> Names(Services& run) {
    std::vector<std::string> out;
    for (auto& [k, v] : run.Get<Library>().byName) out.push_back(k);
    return out;
}
void SetOnDemand(Services& run, bool on) {
    run.Get<Library>().onDemand = on;
}

}  // namespace Assets
}  // namespace rf
