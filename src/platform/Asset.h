// Shared, named resources (meshes, materials, textures, sounds, text) and the asset library
// that content files fill and components look up by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace rf {

class Asset : public Object {
public:
    std::string name;
};

namespace Assets {

void Add(std::shared_ptr<Asset> a);  // replaces an asset of the same name
std::shared_ptr<Asset> FindAny(const std::string& name);
template <class T>
std::shared_ptr<T> Find(const std::string& name) {
    return std::dynamic_pointer_cast<T>(FindAny(name));
}
void Remove(const std::string& name);
void Clear();
std::vector<std::string> Names();

}  // namespace Assets
}  // namespace rf
