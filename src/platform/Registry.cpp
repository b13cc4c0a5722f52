/*
 * Maps type names to factory functions, filled by Add and read by Create, Has and Names.
 */
#include "platform/Registry.h"

#include <map>

namespace rf::Registry {
namespace {
std::map<std::string, Factory>& Table() {
    // Built on the first call, so a registrar running during static initialization finds it ready.
    static std::map<std::string, Factory> t;
    return t;
}
}  // namespace

void Add(const std::string& name, Factory f) {
    Table()[name] = f;
}
std::unique_ptr<Component> Create(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second();
}
bool Has(const std::string& name) {
    return Table().count(name) != 0;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

}  // namespace rf::Registry
