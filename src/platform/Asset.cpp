#include "platform/Asset.h"

#include <map>

#include "platform/Services.h"

namespace rf::Assets {
namespace {
// The current services' asset library.
struct Library {
    std::map<std::string, std::shared_ptr<Asset>> byName;
};
std::map<std::string, std::shared_ptr<Asset>>& Lib() { return Services::Current().Get<Library>().byName; }
}  // namespace

void Add(std::shared_ptr<Asset> a) {
    std::string key = a->name;
    Lib()[key] = std::move(a);
}
std::shared_ptr<Asset> FindAny(const std::string& name) {
    auto it = Lib().find(name);
    return it == Lib().end() ? nullptr : it->second;
}
void Remove(const std::string& name) { Lib().erase(name); }
void Clear() { Lib().clear(); }
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Lib()) out.push_back(k);
    return out;
}

}  // namespace rf::Assets
