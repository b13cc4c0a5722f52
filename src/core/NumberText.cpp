#include "core/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rf::NumberText {

namespace {

bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether text has the form strtod is then asked to read, so strtod's wider syntax (blanks,
// '+', hexadecimal, "inf") never gets through.
bool DecimalForm(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && Digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && Digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && Digit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

}  // namespace

bool ParseReal(std::string_view text, double& out) {
    if (!DecimalForm(text)) return false;
    std::string copy(text);  // strtod needs the terminating zero
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string Fixed6(double v) {
    char buf[400];  // the largest double has 309 digits before the point
    int n = std::snprintf(buf, sizeof buf, "%.6f", v);
    return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace rf::NumberText
