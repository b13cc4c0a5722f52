// A component whose handlers the content names for its buttons and toggles (UIButtonAction),
// and the table each such type lists its handlers in.
#pragma once

#include <cstddef>
#include <string_view>

namespace rf {

class UIHandlerHost {
public:
    virtual ~UIHandlerHost() = default;
    // Runs the handler called name; arg reaches the handlers that take a number (the rate
    // prompt's stars). False when there is no handler of that name.
    virtual bool RunHandler(std::string_view name, int arg) = 0;
    virtual bool HasHandler(std::string_view name) const = 0;
};

// One entry of a host type's handler table.
template <class T>
struct UIHandler {
    const char* name;
    void (*run)(T& host, int arg);
};

template <class T, size_t N>
bool RunHandlerIn(const UIHandler<T> (&table)[N], T& host, std::string_view name, int arg) {
    for (const UIHandler<T>& h : table)
        if (name == h.name) {
            h.run(host, arg);
            return true;
        }
    return false;
}

template <class T, size_t N>
bool HasHandlerIn(const UIHandler<T> (&table)[N], std::string_view name) {
    for (const UIHandler<T>& h : table)
        if (name == h.name) return true;
    return false;
}

}  // namespace rf
