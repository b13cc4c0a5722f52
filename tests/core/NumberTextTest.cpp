/*
 * Checks number text in both directions: ParseReal must take the whole text as a plain decimal or
 * refuse it, and Fixed6 must write a double with six digits after the point.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/NumberText.h"

using namespace rf;

namespace {

TEST(NumberText, ParseRealTakesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},     {"-0.5", true, -0.5}, {".5", true, 0.5},   {"5.", true, 5},
        {"1e-3", true, 1e-3}, {"2E+2", true, 200},  {"0", true, 0},      {"", false, 0},
        {"-", false, 0},      {".", false, 0},      {"+1", false, 0},    {" 1", false, 0},
        {"1 ", false, 0},     {"0x10", false, 0},   {"inf", false, 0},   {"nan", false, 0},
        {"1e", false, 0},     {"1e+", false, 0},    {"1e400", false, 0}, {"1.2.3", false, 0},
        {"--1", false, 0},    {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // A value no row expects, so the check below also proves that a refused text leaves out
        // untouched. 1e400 is among the refused because it overflows a double.
        double out = -99;
        EXPECT_EQ(NumberText::ParseReal(c.text, out), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(out, c.ok ? c.value : -99) << "'" << c.text << "'";
    }
}

TEST(NumberText, Fixed6RoundsToSixDigits) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "0.000000"},
        {0.1, "0.100000"},
        {-2.5, "-2.500000"},
        {1.0000006, "1.000001"},
        {2.0000004, "2.000000"},
        {1e-7, "0.000000"},
        {123456.75, "123456.750000"},
        {0.0000016, "0.000002"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText::Fixed6(c.v), c.text) << c.v;
    // The largest double, about 1.8e308, has 309 digits before the point; the point and six
    // decimals add 7. A small fixed buffer would not hold it.
    EXPECT_EQ(NumberText::Fixed6(std::numeric_limits<double>::max()).size(), 309u + 7u);
}

}  // namespace
