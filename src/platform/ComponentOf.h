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
// one per type (it is one executable; the modules it loads, src/app/Parts.h, hold drivers
// that ask this of no component), so their addresses tell, where the standard comparison
// compares the types' names character by character.
template <class T>
bool IsExactly(const Component& c) {
    return &typeid(c) == &typeid(T);
}

namespace detail {

// One answer of ComponentCast: the dynamic type's record (its address) with the answer in the
// lowest bit, which the record's alignment leaves free; 0 for a free slot.
using CastSlot = std::uintptr_t;
static_assert(alignof(std::type_info) >= 2);
inline constexpr size_t kCastSlots = 128, kCastProbes = 8;

// Where a type's answer is looked for first, in a table of kCastSlots: the record's address
// mixed, its top seven bits, so that records the link lays out a multiple of the table apart
// do not share a place. The slot beside it (home ^ 1) is the second place.
inline size_t CastHome(std::uintptr_t record) {
    return static_cast<size_t>((record * 0x9E3779B97F4A7C15ull) >> 57);
}

// The answer for a type in neither of its first two places: looked for in the slots after
// them, else worked out and kept in the first free place (its home when all are taken).
template <class T, class C>
T* CastBeyondHome(C* c, CastSlot* slots, size_t home, std::uintptr_t record) {
    CastSlot* keep = &slots[home];
    for (size_t k = 0; k < kCastProbes; ++k) {
        CastSlot& slot = slots[k < 2 ? home ^ k : (home + k) % kCastSlots];
        if ((slot & ~CastSlot{1}) == record) return (slot & 1) ? static_cast<T*>(c) : nullptr;
        if (!slot) {
            keep = &slot;
            break;
        }
    }
    bool is = dynamic_cast<T*>(c) != nullptr;
    *keep = record | (is ? 1 : 0);
    return is ? static_cast<T*>(c) : nullptr;
}

}  // namespace detail

// c as a T (T itself or a type derived from it), or null; T is const when c is. The same
// answer as dynamic_cast, which compares type names character by character (the type records
// are not merged in this build) and cost long runs a tenth of their time: here the answer
// for each dynamic type is worked out once per thread and kept in a table by type, where it is
// found in one of its first two places (a few dozen types are asked about, in 128 slots).
// c must not be null.
template <class T, class C>
T* ComponentCast(C* c) {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<C>>);
    static_assert(std::is_base_of_v<Component, std::remove_const_t<T>>);
    thread_local detail::CastSlot slots[detail::kCastSlots];
    const auto record = reinterpret_cast<std::uintptr_t>(&typeid(*c));
    const size_t home = detail::CastHome(record);
    for (size_t at : {home, home ^ 1})
        if ((slots[at] & ~detail::CastSlot{1}) == record)
            return (slots[at] & 1) ? static_cast<T*>(c) : nullptr;
    return detail::CastBeyondHome<T>(c, slots, home, record);
}

}  // namespace rf
