// Helpers for component types: ComponentOf gives a type its Clone and the hooks it has;
// IsExactly and ComponentCast tell a component's type cheaply.
#pragma once

#include <cstddef>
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
    // Answers by dynamic type, in a table keyed by the type record's address (mixed, so that
    // records laid out a multiple of the table apart do not share a slot), a type's answer in
    // the first free one of its next few slots: the types asked about are a few dozen at most,
    // so each finds its own answer whatever the link made of the addresses. Only a type whose
    // slots are all taken by others asks dynamic_cast again.
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    constexpr size_t kSlots = 64, kProbes = 8;
    thread_local Slot slots[kSlots];
    const std::type_info* type = &typeid(*c);
    const size_t home =
        static_cast<size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >>
                            58);  // the top 6 bits: one of the 64 slots
    Slot* s = &slots[home];
    for (size_t k = 0; k < kProbes; ++k) {
        Slot& probe = slots[(home + k) % kSlots];
        if (probe.type == type) return probe.is ? static_cast<T*>(c) : nullptr;
        if (!probe.type) {
            s = &probe;
            break;
        }
    }
    s->type = type;
    s->is = dynamic_cast<T*>(c) != nullptr;
    return s->is ? static_cast<T*>(c) : nullptr;
}

}  // namespace rf
