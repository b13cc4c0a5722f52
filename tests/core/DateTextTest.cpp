/*
 * Reads dates out of text with ReadDate, which takes a strftime format and fills a std::tm. The
 * first test goes full circle: strftime writes a date, ReadDate reads it, and strftime writes the
 * result again. The second runs tables of accepted and refused texts, where the accepted rows also
 * fix the value of fields the format does not name.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/DateText.h"

using namespace rf;

namespace {
const char* kLong = "%A, %d %B %Y";
const char* kStamp = "%Y-%m-%d %H:%M:%S";
}  // namespace

TEST(DateTextTest, ReadsWhatStrftimeWrites) {
    std::tm want{};
    // tm counts years from 1900 and months from 0, so 131 and 11 mean December 2031. strftime
    // prints tm_wday as given, so 3 must be set by hand to get Wednesday.
    want.tm_year = 2031 - 1900;
    want.tm_mon = 11;
    want.tm_mday = 31;
    want.tm_hour = 23;
    want.tm_min = 59;
    want.tm_sec = 8;
    want.tm_wday = 3;
    for (const char* fmt : {kLong, kStamp}) {
        char text[64];
        ASSERT_GT(std::strftime(text, sizeof text, fmt, &want), 0u);
        std::tm got;
        ASSERT_TRUE(ReadDate(text, fmt, got)) << text;
        // The second half of the buffer takes the rewritten text. The longest first text,
        // "Wednesday, 31 December 2031", is 27 characters and a terminator, so it ends before byte
        // 32.
        EXPECT_EQ(std::strftime(text + 32, 32, fmt, &got), std::string(text).size()) << text;
        EXPECT_STREQ(text + 32, text);
    }
}

TEST(DateTextTest, FieldsAndRefusals) {
    // Fields the format lacks are expected as 0, such as the weekday with kStamp. A weekday that
    // is read is not checked against the date: 5 May 1999 was no Monday, yet that row passes.
    struct Case {
        const char* text;
        const char* fmt;
        int year, mon, mday, wday, hour, min, sec;
    } cases[] = {
        {"Wednesday, 31 December 2031", kLong, 131, 11, 31, 3, 0, 0, 0},
        {"wed, 1 dec 2031  ", kLong, 131, 11, 1, 3, 0, 0, 0},  // short names, any case
        {"Monday,   05   May 1999", kLong, 99, 4, 5, 1, 0, 0, 0},
        {"2024-05-14 18:03:27", kStamp, 124, 4, 14, 0, 18, 3, 27},
        {"2024-5-4 8:3:7", kStamp, 124, 4, 4, 0, 8, 3, 7},
        {"2024-12-31 23:59:60", kStamp, 124, 11, 31, 0, 23, 59, 60},
    };
    for (const Case& c : cases) {
        // Left uninitialised, so the zeros expected below must be written by ReadDate itself.
        std::tm tm;
        ASSERT_TRUE(ReadDate(c.text, c.fmt, tm)) << c.text;
        EXPECT_EQ(tm.tm_year, c.year) << c.text;
        EXPECT_EQ(tm.tm_mon, c.mon) << c.text;
        EXPECT_EQ(tm.tm_mday, c.mday) << c.text;
        EXPECT_EQ(tm.tm_wday, c.wday) << c.text;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.text;
        EXPECT_EQ(tm.tm_min, c.min) << c.text;
        EXPECT_EQ(tm.tm_sec, c.sec) << c.text;
    }
    struct Bad {
        // A std::string, not a char pointer, so that one row can carry a NUL: 19 characters of
        // valid stamp, the NUL and an x make 21. A reader that stopped at the NUL would accept it.
        std::string text;
        const char* fmt;
    } bad[] = {
        {"", kLong},
        {"31/12/2031", kLong},
        {"2031-12-31", kLong},
        {"Wednesday, 31 December 2031 extra", kLong},
        {"Wednesday 31 December 2031", kLong},
        {"Wodnesday, 31 December 2031", kLong},
        {"Wednesday, 32 December 2031", kLong},
        {"Wednesday, 00 December 2031", kLong},
        {"Wednesday, 31 Decimber 2031", kLong},
        {"2024-13-14 18:03:27", kStamp},
        {"2024-05-14 24:00:00", kStamp},
        {"2024-05-14 18:60:00", kStamp},
        {"2024-05-14 18:03", kStamp},
        {"2024-05-14 18:03:27x", kStamp},
        {"20245-05-14 18:03:27", kStamp},
        {"-2024-05-14 18:03:27", kStamp},
        {std::string("2024-05-14 18:03:27\0x", 21), kStamp},
        {"14", "%j"},  // a conversion it does not know
        {"14", "%d%"},
    };
    for (const Bad& b : bad) {
        std::tm tm;
        EXPECT_FALSE(ReadDate(b.text, b.fmt, tm)) << b.text << " as " << b.fmt;
    }
}
