#include "platform/Asset.h"

#include <map>

#include "platform/Services.h"

namespace rf {

void Asset::Realize() {
    if (!make_) return;
    auto make = std::move(make_);
    make_ = nullptr;
    make(*this);
}

namespace Assets {
namespace {
// The current services' asset library.
struct Library {
    std::map<std::string, std::shared_ptr<Asset>> byName;
    bool onDemand = false;
};
Library& Lib() {
    return Services::Current().Get<Library>();
}
}  // namespace

void Add(std::shared_ptr<Asset> a) {
    Library& lib = Lib();
    if (!lib.onDemand) a->Realize();
    std::string key = a->name;
    lib.byName[key] = std::move(a);
}
std::shared_ptr<Asset> FindAny(const std::string& name) {
    auto& byName = Lib().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}
void Remove(const std::string& name) {
    Lib().byName.erase(name);
}
void Clear() {
    Lib().byName.clear();
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Lib().byName) out.push_back(k);
    return out;
}
void SetOnDemand(bool on) {
    Lib().onDemand = on;
}

}  // namespace Assets
}  // namespace rf
