// Shared, named resources (meshes, materials, textures, sounds, text) and the run's asset
// library that content files fill and components look up by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"

namespace rf {

class Services;

class Asset : public Object {
public:
    std::string name;

    // Makes the data of an asset whose generator was put off (MakeLater); nothing otherwise.
    void Realize();
    bool madeLater() const { return static_cast<bool>(make_); }

protected:
    // The data (sound samples, texture pixels) is made by make on the first Realize; what the
    // game reads of the asset without its data (a clip's length, a texture's size) is set now.
    void MakeLater(std::function<void(Asset&)> make) { make_ = std::move(make); }

private:
    std::function<void(Asset&)> make_;
};

namespace Assets {

// Adds a, replacing an asset of the same name; its data is made now unless OnDemand is on.
void Add(Services& run, std::shared_ptr<Asset> a);
std::shared_ptr<Asset> FindAny(Services& run, const std::string& name);
template <class T>
std::shared_ptr<T> Find(Services& run, const std::string& name) {
    return std::dynamic_pointer_cast<T>(FindAny(run, name));
}
void Remove(Services& run, const std::string& name);
void Clear(Services& run);
std::vector<std::string> Names(Services& run);
// On: generated data stays unmade until asked for. For runs whose backends never read samples
// or pixels (the headless ones); off (the default), nothing is made during play.
void SetOnDemand(Services& run, bool on);

}  // namespace Assets
}  // namespace rf
