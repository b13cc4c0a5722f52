// Helpers for component types: ComponentOf gives a type its Clone and the hooks it has;
// IsExactly and ComponentCast tell a component's type cheaply.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "platform/Component.h"

namespace rf {

// CRTP helper: gives a component type its Clone.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A hook is overridden when its member pointer no longer names Component's own.
    unsigned Hooks() const override {
        unsigned h = 0;
        if constexpr (!std::is_same_v<decltype(&Derived::Start), void (Component::*)()>)
            h |= Component::kHookStart;
        if constexpr (!std::is_same_v<decltype(&Derived::Update), void (Component::*)()>)
            h |= Component::kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&Derived::FixedUpdate), void (Component::*)()>)
            h |= Component::kHookFixedUpdate;
        return h;
    }
};

// Whether c is a T and not of a type derived from it. The type records of this program are
// one per type (it is one executable and loads no libraries), so their addresses tell, where
// the standard comparison compares the types' names character by character.
template <class T>
bool IsExactly(const Component& c) {
    return &typeid(c) == &typeid(T);
}

// c as a T (T itself or a type derived from it), or null; T is const when c is. The same
// answer as dynamic_cast, which compares type names character by character (the type records
// are not merged in this build) and cost long runs a tenth of their time: here the answer
// for each dynamic type is worked out once per thread. c must not be null.
template <class T, class C>
T* ComponentCast(C* c) {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<C>>);
    static_assert(std::is_base_of_v<Component, std::remove_const_t<T>>);
    // Answers by dynamic type, in slots chosen by the type record's address; a slot that
    // holds another type asks dynamic_cast again.
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    thread_local Slot slots[64];
    const std::type_info* type = &typeid(*c);
    Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (s.type != type) {
        s.type = type;
        s.is = dynamic_cast<T*>(c) != nullptr;
    }
    return s.is ? static_cast<T*>(c) : nullptr;
}

}  // namespace rf
