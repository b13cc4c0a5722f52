// The manual page comes from the table of flags the parser and --help use: every flag is there
// with its spelling and value under its section, text reaches roff as text, and groff reads
// the page without a warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Flags.h"
#include "fixtures/Shell.h"
#include "manpage/ManPage.h"

using rf::app::FlagInfo;
using rf::manpage::ManPage;
using rf::manpage::Roff;

namespace {

// A fixed version and date let the test compare the title line whole; the date's hyphens come back
// there as \-.
const rf::manpage::PageInfo kInfo{"1.2.3", "2027-01-03"};

}  // namespace

// The position at only moves forward through the page, so a heading or flag that stands before its
// predecessor is not found and the test fails.
TEST(ManPage, EveryFlagOfTheTableIsListedUnderItsSectionInTheTablesOrder) {
    const std::vector<FlagInfo>& table = rf::app::FlagTable();
    ASSERT_FALSE(table.empty());
    std::string page = ManPage(table, rf::app::kExitStatus, kInfo);
    // rfind with position 0 can match nowhere but at the very start, so a result of 0 means the
    // page begins with this title line.
    EXPECT_EQ(page.rfind(".TH RINGFALL 6 \"2027\\-01\\-03\" \"Ringfall 1.2.3\"", 0), 0u) << page;
    size_t at = page.find(".SH OPTIONS");
    ASSERT_NE(at, std::string::npos);
    std::string section;
    for (const FlagInfo& f : table) {
        SCOPED_TRACE(f.name);
        // A heading is looked for when the section changes from one row to the next, so the table
        // has to keep the flags of a section together: a section taken up again later would need a
        // second heading.
        if (section != f.section) {
            section = f.section;
            size_t heading = page.find(".SS " + Roff(section) + "\n", at);
            ASSERT_NE(heading, std::string::npos) << "the section's heading follows the last flag";
            at = heading;
        }
        // The expected entry is a .TP paragraph: bold name, bold alias after a comma, value in
        // italics, then the description on its own line. The alias and value may be null and are
        // then left out with their separators.
        std::string entry = ".TP\n\\fB" + Roff(f.name) + "\\fR";
        if (f.alias) entry += ", \\fB" + Roff(f.alias) + "\\fR";
        if (f.value) entry += " \\fI" + Roff(f.value) + "\\fR";
        entry += "\n" + Roff(f.description) + "\n";
        size_t found = page.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry;
        at = found;
    }
    EXPECT_NE(page.find(".SH EXIT STATUS\n" + Roff(rf::app::kExitStatus)), std::string::npos);
}

TEST(ManPage, TextReachesRoffAsText) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"--data-dir", "\\-\\-data\\-dir"},
        {"C:\\dir", "C:\\edir"},
        {".hidden at the start of a line", "\\&.hidden at the start of a line"},
        {"'quoted at the start", "\\&'quoted at the start"},
        {"a line\n.next line", "a line\n\\&.next line"},
        {"a dot. in the middle, 'a quote'", "a dot. in the middle, 'a quote'"},
    };
    // Roff turns a hyphen into \- and a backslash into \e. A dot or quote that opens a line, the
    // first or a later one, gets \& in front, which prints nothing but stops roff from reading the
    // line as a request.
    for (const auto& c : cases) EXPECT_EQ(Roff(c.text), c.roff) << c.text;

    // Section and description both start with a dot, to show that ManPage passes both through the
    // escaping.
    std::vector<FlagInfo> table = {
        {"--odd", nullptr, "X", ".Section", ".TH a request in a description", false, nullptr}};
    std::string page = ManPage(table, "Exit status: 0.", kInfo);
    EXPECT_NE(page.find("\n.SS \\&.Section\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\n\\&.TH a request"), std::string::npos) << page;
}

TEST(ManPage, GroffReadsThePageWithoutAWarning) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("ringfall-" + std::to_string(getpid()) + ".6"))
            .string();
    // The unnamed stream closes at the end of this statement, so the page is fully written before
    // groff opens it.
    std::ofstream(path) << ManPage(rf::app::FlagTable(), rf::app::kExitStatus, kInfo);
    // -ww turns on all warnings and -z suppresses the typeset page, so a good page leaves the
    // output empty. Warnings do not change groff's exit code, hence both checks.
    rf::test::ShellResult groff =
        rf::test::RunShell("groff -man -ww -z -Tutf8 " + rf::test::ShellQuoted(path));
    std::filesystem::remove(path);
    EXPECT_EQ(groff.code, 0) << groff.out;
    EXPECT_EQ(groff.out, "");
}
