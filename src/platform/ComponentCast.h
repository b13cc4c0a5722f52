// dynamic_cast between component types for loops that test many components: the answer for
// each dynamic type is worked out once. A dynamic_cast compares type names character by
// character (the type records are not merged in this build), which cost a long run a tenth
// of its time. Game thread only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/Scene.h"

namespace rf {

// c as a T (T itself or a type derived from it), or null; T is const when c is.
template <class T, class C>
T* ComponentCast(C* c) {
    static_assert(std::is_base_of_v<Component, std::remove_const_t<C>>);
    // Answers by dynamic type, in slots chosen by the type record's address; a slot that
    // holds another type asks dynamic_cast again.
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    static Slot slots[64];
    const std::type_info* type = &typeid(*c);
    Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (s.type != type) {
        s.type = type;
        s.is = dynamic_cast<T*>(c) != nullptr;
    }
    return s.is ? static_cast<T*>(c) : nullptr;
}

}  // namespace rf
