/*
 * Checks how untrusted text is quoted in messages and how JSON is read with limits. Excerpt gives
 * a short quoted piece and PrintableLine an unquoted line, both with control characters escaped.
 * ParseJson turns malformed or too deeply nested text into a JsonError whose message stays short,
 * and JsonFloat and JsonInt report whether a parsed value fits their type.
 */
#include <gtest/gtest.h>

#include "core/Excerpt.h"
#include "core/Json.h"

using namespace rf;

TEST(ExcerptTest, QuotesShortEscapedPieces) {
    // max counts bytes of input, not of escaped output. Two é are four bytes, so a limit of 3
    // falls inside the second and only the first is kept. Some literals are split because a hex
    // escape would otherwise swallow the digits or letters a to f that follow it.
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"plain name", 64, "\"plain name\""},
        {"", 64, "\"\""},
        {"abcdef", 3, "\"abc...\""},
        {"say \"hi\" \\o/", 64, "\"say \\\"hi\\\" \\\\o/\""},
        {"\x1b[2J\x1b]0;title\x07", 64, "\"\\x1b[2J\\x1b]0;title\\x07\""},
        {"a\nb\tc\rd\x7f", 64, "\"a\\nb\\tc\\rd\\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac", 64, "\"caf\xc3\xa9 \xe2\x82\xac\""},  // UTF-8 is kept
        {"\xc3\xa9\xc3\xa9", 3, "\"\xc3\xa9...\""},  // never cut inside a character
        {"bad \xff\xc3", 64, "\"bad \\xff\\xc3\""},
        {"\xc2\x9b"
         "31m",
         64, "\"\\u009b31m\""},  // C1 control sequence introducer
        {"abc\xe2\x80\xae"
         "fed",
         64, "\"abc\\u202efed\""},                    // right-to-left override
        {"\xed\xa0\x80", 64, "\"\\xed\\xa0\\x80\""},  // a surrogate is not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(Excerpt(c.in, c.max), c.out) << PrintableLine(c.in);
    // The quote character passed in is also the one that gets escaped inside.
    EXPECT_EQ(Excerpt("it's", 64, '\''), "'it\\'s'");
}

TEST(ExcerptTest, PrintableLinesAreCutAndSayHowLongTheyWere) {
    EXPECT_EQ(PrintableLine("file \"x\": bad\x1b[0m"), "file \"x\": bad\\x1b[0m");
    // The count is the length of the whole input, not of the part shown.
    EXPECT_EQ(PrintableLine(std::string(5000, 'x'), 10), "xxxxxxxxxx... (5000 bytes)");
    EXPECT_EQ(PrintableLine("two\nlines"), "two\\nlines");
}

TEST(ExcerptTest, JsonReadsNumbersOnlyWhenTheyFit) {
    // Fitting a float is a matter of range, not of exactness: 2147483648 is one too many for an
    // int but fine as a float, while 1e39 is beyond the largest float, about 3.4e38. Strings and
    // booleans are not converted.
    struct Case {
        const char* text;
        bool isFloat, isInt;
    } cases[] = {
        {"1.5", true, false},
        {"3.4e38", true, false},
        {"1e39", false, false},
        {"-1e308", false, false},
        {"7", true, true},
        {"2147483647", true, true},
        {"2147483648", true, false},
        {"-2147483648", true, true},
        {"-2147483649", true, false},
        {"18446744073709551615", true, false},
        {"\"7\"", false, false},
        {"true", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json j = ParseJson(c.text);
        float f = 0;
        int i = 0;
        EXPECT_EQ(JsonFloat(j, f), c.isFloat);
        EXPECT_EQ(JsonInt(j, i), c.isInt);
        if (c.isInt) {
            // Works because the rows that fit an int are written in plain decimal, just as
            // to_string prints them.
            EXPECT_EQ(std::to_string(i), c.text);
        }
    }
}

TEST(ExcerptTest, JsonErrorsGivePositionAndNoRawInput) {
    struct Case {
        // message is a piece the error must contain; an empty one means the text must parse. The
        // nesting limit is met from both sides: 129 open brackets fail at column 129, while one
        // outer list around 127 more is exactly 128 deep and passes.
        std::string text, message;
    } cases[] = {
        {"{\"a\": 1,\n  \"b\": x}",
         "malformed JSON: line 2, column 8: syntax error while parsing value - invalid literal"},
        {"",
         "malformed JSON: line 1, column 1: syntax error while parsing value - unexpected end of "
         "input"},
        {std::string(129, '[') + std::string(129, ']'),
         "line 1, column 129: arrays and objects nested deeper than 128"},
        {"[\"]]]]\", " + std::string(127, '[') + std::string(127, ']') + "]",
         ""},  // brackets in strings do not count
        {"\"" + std::string(100000, 'q'), "last read: \"\\\"qqqqqqq"},
        {"[1, 1e3080]", "malformed JSON: number overflow parsing \"1e3080\""},
        {"[1e3" + std::string(100000, '0') + "]",
         "malformed JSON: number overflow parsing \"1e30000000000000000000000000000000000000..."},
        {"[\x1b[31m]",
         "malformed JSON: line 1, column 2: syntax error while parsing value - invalid literal; "
         "last read: \"[<U+001B>\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ParseJson(c.text);
            // Reached only when nothing was thrown, so a row that names an error fails here.
            EXPECT_EQ(c.message, "") << "parsed";
        } catch (const JsonError& e) {
            std::string msg = e.what();
            EXPECT_NE(c.message, "");
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            // Holds even for the inputs of 100,000 characters, so a message cannot grow with the
            // text it complains about.
            EXPECT_LT(msg.size(), 200u);
        }
    }
}
