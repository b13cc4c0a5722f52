// Colour tags in labels turned into runs of plain text; what is not a well-formed pair of
// tags stays in the text as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RichText.h"

using namespace rf;

namespace {

constexpr ColorRGBA kBase{0.1f, 0.2f, 0.3f, 1};
constexpr ColorRGBA kRed{1, 0, 0, 1};
// Each pair of hex digits is divided by 255, which the exact comparison of floats relies on: 8f is
// 143 and gives about 0.561. Six digits mean alpha 1; in kHalfBlue a fourth pair sets it, 80 being
// 128 / 255.
constexpr ColorRGBA kScore{0x8f / 255.0f, 0x40 / 255.0f, 0x43 / 255.0f, 1};
constexpr ColorRGBA kHalfBlue{0, 0, 1, 0x80 / 255.0f};

struct Piece {
    std::string text;
    ColorRGBA color;
    bool operator==(const Piece&) const = default;
};

// GoogleTest prints a failed comparison through this; without it a Piece would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Piece& r) {
    return os << "{\"" << r.text << "\" " << r.color.r << "," << r.color.g << "," << r.color.b
              << "," << r.color.a << "}";
}

// Turns the runs' offsets into pieces of text that the tables can spell out. On the way it checks
// that the runs start at 0, touch one another and stop at the end of the text, so no byte is
// without a colour or has two.
std::vector<Piece> Parse(const std::string& in, std::string* plain = nullptr) {
    std::string out;
    std::vector<TextRun> runs;
    ParseRichText(in, kBase, out, runs);
    std::vector<Piece> r;
    size_t covered = 0;
    for (const TextRun& t : runs) {
        EXPECT_EQ(t.begin, covered) << "runs follow each other without gaps";
        covered = t.begin + t.length;
        r.push_back({out.substr(t.begin, t.length), t.color});
    }
    EXPECT_EQ(covered, out.size()) << "runs cover the whole text";
    if (plain) *plain = out;
    return r;
}

}  // namespace

// Nested tags go back to the outer colour when the inner one closes: d is red again after the half
// blue c. A pair with nothing between leaves no run, and neighbours of one colour join, so two red
// pairs around a and b give the single run ab.
TEST(RichText, TagsBecomeColouredRuns) {
    const struct {
        const char* in;
        std::vector<Piece> runs;
    } cases[] = {
        {"", {}},
        {"plain", {{"plain", kBase}}},
        {"<color=#8f4043>42</color>", {{"42", kScore}}},
        {"Level <color=#8f4043>12</color>\nCOMPLETED!",
         {{"Level ", kBase}, {"12", kScore}, {"\nCOMPLETED!", kBase}}},
        {"<color=#0000FF80>half</color>", {{"half", kHalfBlue}}},
        {"a<color=#ff0000>b<color=#0000ff80>c</color>d</color>e",
         {{"a", kBase}, {"b", kRed}, {"c", kHalfBlue}, {"d", kRed}, {"e", kBase}}},
        {"<color=#ff0000></color>x", {{"x", kBase}}},
        {"<color=#ff0000>a</color><color=#ff0000>b</color>", {{"ab", kRed}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", kBase}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.in), c.runs) << c.in;
}

// Tags are matched exactly: five or seven digits, a missing #, a colour name, capitals or a space
// before > each turn the opening tag into text, and the closing tag, left without a partner, stays
// as text too.
TEST(RichText, MalformedOrUnpairedTagsStayAsText) {
    const struct {
        const char* in;
        std::vector<Piece> runs;
    } cases[] = {
        {"<color=#8f4043>42", {{"<color=#8f4043>42", kBase}}},
        {"42</color>", {{"42</color>", kBase}}},
        {"<color=#8f404>x</color>", {{"<color=#8f404>x</color>", kBase}}},
        {"<color=#8f40433>x</color>", {{"<color=#8f40433>x</color>", kBase}}},
        {"<color=#8g4043>x</color>", {{"<color=#8g4043>x</color>", kBase}}},
        {"<color=8f4043>x</color>", {{"<color=8f4043>x</color>", kBase}}},
        {"<color=red>x</color>", {{"<color=red>x</color>", kBase}}},
        {"<COLOR=#ff0000>x</COLOR>", {{"<COLOR=#ff0000>x</COLOR>", kBase}}},
        {"<color=#ff0000 >x</color>", {{"<color=#ff0000 >x</color>", kBase}}},
        {"<color=#ff0000", {{"<color=#ff0000", kBase}}},
        {"<", {{"<", kBase}}},
        // An opening tag left open is text; the pair inside it still colours.
        {"<color=#0000ff80>a<color=#ff0000>b</color>",
         {{"<color=#0000ff80>a", kBase}, {"b", kRed}}},
        // A closing tag with nothing open is text; the pair after it still colours.
        {"</color><color=#ff0000>b</color>", {{"</color>", kBase}, {"b", kRed}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.in), c.runs) << c.in;
}

TEST(RichText, AppendsAfterWhatIsThereWithoutJoiningRuns) {
    std::string out = "first";
    std::vector<TextRun> runs{{0, 5, kBase}};
    ParseRichText("second", kBase, out, runs);
    ParseRichText("<color=#ff0000>x</color>", kBase, out, runs);
    EXPECT_EQ(out, "firstsecondx");
    // The first two touch and share the base colour, which within one call would make a single
    // run. The offsets count from the start of out: 5 for the second, and 5 + 6 = 11 for the x.
    ASSERT_EQ(runs.size(), 3u) << "each label keeps its own runs";
    EXPECT_EQ(runs[1].begin, 5u);
    EXPECT_EQ(runs[1].length, 6u);
    EXPECT_EQ(runs[2].begin, 11u);
    EXPECT_EQ(runs[2].color, kRed);
}
