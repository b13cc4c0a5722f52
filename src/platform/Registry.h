// Component types by name, so content files can name them. Register each type once with
// RF_COMPONENT(Type) in its .cpp file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace rf::Registry {

using Factory = std::unique_ptr<Component> (*)();
void Add(const std::string& name, Factory f);
// nullptr when no type of that name is registered.
std::unique_ptr<Component> Create(const std::string& name);
bool Has(const std::string& name);
std::vector<std::string> Names();

template <class T>
struct Registrar {
    explicit Registrar(const char* name) {
        Add(name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
    }
};

}  // namespace rf::Registry

#define RF_COMPONENT(Type) static const ::rf::Registry::Registrar<Type> rf_registrar_##Type(#Type)
