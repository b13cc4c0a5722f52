// A dependency file that cannot be read: where (a byte offset in the binary form, a line
// number in the text form) and what is wrong. what() reads "byte 17: ..." or "line 5: ...".
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace rf {

struct BundleReadError : std::runtime_error {
    enum class Unit { Byte, Line };
    BundleReadError(Unit u, size_t at, const std::string& what)
        : std::runtime_error((u == Unit::Byte ? "byte " : "line ") + std::to_string(at) + ": " +
                             what),
          unit(u),
          position(at) {}
    Unit unit;
    size_t position;
};

}  // namespace rf
