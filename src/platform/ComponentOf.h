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

namespace detail {

// A ComponentCast answer per dynamic type, cached per thread and per T.
struct CastSlot {
    const std::type_info* type = nullptr;
    bool is = false;
};
inline constexpr size_t kCastSlots = 64, kCastProbes = 8;

// The slot of type's answer in a table of kCastSlots: the type record's address mixed, its top
// six bits, so that records the link lays out a multiple of the table apart do not share one.
inline size_t CastHome(const std::type_info* type) {
    return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >>
                               58);
}

// The answer for a type not in its home slot: looked for in the next slots, else worked out
// and kept in the first free one (in the home slot when all are taken by other types).
template <class T, class C>
T* CastBeyondHome(C* c, CastSlot* slots, size_t home, const std::type_info* type) {
    CastSlot* s = &slots[home];
    for (size_t k = 1; k < kCastProbes; ++k) {
        CastSlot& probe = slots[(home + k) % kCastSlots];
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

}  // namespace detail

// c as a T (T itself or a type derived from it), or null; T is const when c is. The same
// answer as dynamic_cast, which compares type names character by character (the type records
// are not merged in this build) and cost long runs a tenth of their time: here the answer
// for each dynamic type is worked out once per thread and kept in a table by type (a few
// dozen types are asked about, so each finds its own slot near its home). c must not be null.
template <class T, class C>
T* ComponentCast(C* c) {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<C>>);
    static_assert(std::is_base_of_v<Component, std::remove_const_t<T>>);
    thread_local detail::CastSlot slots[detail::kCastSlots];
    const std::type_info* type = &typeid(*c);
    const size_t home = detail::CastHome(type);
    if (slots[home].type == type) return slots[home].is ? static_cast<T*>(c) : nullptr;
    return detail::CastBeyondHome<T>(c, slots, home, type);
}

}  // namespace rf
