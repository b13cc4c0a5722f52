// Decimal numbers as text, the same on every build (emscripten's C++ library has no
// floating-point from_chars or to_chars).
#pragma once

#include <string>
#include <string_view>

namespace rf::NumberText {

// Reads a finite decimal number that fills the whole text: an optional '-', digits with an
// optional fraction, an optional exponent ("12", "-0.5", ".5", "1e-3"). No blanks, no '+'
// in front, no hexadecimal, no infinity or NaN; false leaves out as it was.
bool ParseReal(std::string_view text, double& out);

// v with six digits after the point, correctly rounded ("0.100000", "-2.500000").
std::string Fixed6(double v);

}  // namespace rf::NumberText
