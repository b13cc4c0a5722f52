/*
 * Walks the format once while a view of the text shrinks from the front, each reader removing what
 * it consumed. Names and numbers come back as an index or value, with -1 for a failure, and the
 * first failure or mismatch ends the read. The result is true only if the format is used up and
 * nothing but blanks remains of the text. Fields are stored as they are read, so after a false
 * return tm may be partly filled.
 */
#include "core/DateText.h"

#include <cctype>

namespace rf {
namespace {

const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

bool Blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One of names, in full or its first three letters, in any case: its index, else -1.
int ReadName(std::string_view& s, const char* const* names, int count) {
    // Full names go first: with three letters first, "Monday" would match as "Mon" and leave "day"
    // behind to fail the next step.
    for (bool full : {true, false}) {
        for (int i = 0; i < count; ++i) {
            std::string_view name = full ? names[i] : std::string_view(names[i], 3);
            if (s.size() < name.size()) continue;
            size_t k = 0;
            while (k < name.size() && std::tolower(static_cast<unsigned char>(s[k])) ==
                                          std::tolower(static_cast<unsigned char>(name[k])))
                ++k;
            if (k < name.size()) continue;
            s.remove_prefix(k);
            return i;
        }
    }
    return -1;
}

// Up to digits decimal digits, one at least, within lo..hi: the number, else -1.
int ReadNumber(std::string_view& s, size_t digits, int lo, int hi) {
    int v = 0;
    size_t n = 0;
    // Stopping at digits lets fields stand without a separator: "%Y%m%d" splits "20240315" into
    // 2024, 3 and 15.
    for (; n < digits && n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])); ++n)
        v = v * 10 + (s[n] - '0');
    s.remove_prefix(n);
    return n > 0 && v >= lo && v <= hi ? v : -1;
}

}  // namespace

bool ReadDate(std::string_view text, const char* fmt, std::tm& tm) {
    tm = std::tm{};
    std::string_view s = text;
    auto skipBlanks = [&s] {
        while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    };
    for (const char* f = fmt; *f; ++f) {
        if (Blank(*f)) {
            skipBlanks();
            continue;
        }
        if (*f != '%') {
            if (s.empty() || s.front() != *f) return false;
            s.remove_prefix(1);
            continue;
        }
        int v = -1;
        switch (*++f) {
            case 'A':
                v = tm.tm_wday = ReadName(s, kDays, 7);
                break;
            case 'B':
                v = tm.tm_mon = ReadName(s, kMonths, 12);
                break;
            case 'd':
                v = tm.tm_mday = ReadNumber(s, 2, 1, 31);
                break;
            case 'm':
                v = ReadNumber(s, 2, 1, 12);
                // tm counts months from 0, so "03" gives 2; a failed read stores -2, but v is
                // still -1 and ends the read below.
                tm.tm_mon = v - 1;
                break;
            case 'Y':
                v = ReadNumber(s, 4, 0, 9999);
                tm.tm_year = v - 1900;
                break;
            case 'H':
                v = tm.tm_hour = ReadNumber(s, 2, 0, 23);
                break;
            case 'M':
                v = tm.tm_min = ReadNumber(s, 2, 0, 59);
                break;
            case 'S':
                v = tm.tm_sec = ReadNumber(s, 2, 0, 60);  // a leap second
                break;
            default:
                return false;  // also a '%' that ends fmt
        }
        // 0 is a good value here (Sunday, January, midnight), so only a negative one means
        // failure.
        if (v < 0) return false;
    }
    skipBlanks();
    return s.empty();
}

}  // namespace rf
