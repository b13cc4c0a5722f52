/*
 * Builds the whole manual page as one string of roff source, section by section from top to
 * bottom. Fixed passages are written with their macros and escapes already in place, while text
 * from outside (version, date, flags, exit status) goes through Roff so that its characters cannot
 * act as markup. The options section follows the flag table, and nothing is written to disk here.
 */
#include "manpage/ManPage.h"

namespace rf::manpage {

std::string Roff(const std::string& text) {
    std::string out;
    // True at first, because the text's own first character may open a line of the page.
    bool lineStart = true;
    for (char c : text) {
        // roff reads a line that opens with a dot or a quote as a request. The zero-width \& in
        // front makes ".ppm" print as text.
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string ManPage(const std::vector<app::FlagInfo>& flags, const char* exitStatus,
                    const PageInfo& info) {
    std::string p;
    p += ".TH RINGFALL 6 \"" + Roff(info.date) + "\" \"Ringfall " + Roff(info.version) +
         "\" \"Games\"\n";
    p += ".nh\n";  // no hyphenation: flags and paths stay whole
    p += ".SH NAME\nringfall \\- one\\-touch arcade game: smash down a spinning tower of rings\n";
    p += ".SH SYNOPSIS\n.B ringfall\n[\\fIOPTION\\fR]...\n";
    p += ".SH DESCRIPTION\n"
         "A ball bounces on a spinning tower of ring platforms. Holding the left mouse button, "
         "the space bar, a finger or a gamepad's A button (or its right trigger) drives it "
         "down, smashing every ring it passes into; letting go bounces it again. Dark segments "
         "end the run, a streak of smashes sets the ball on fire, and the finish platform at "
         "the bottom wins the level. Escape or closing the window quits.\n"
         ".PP\n"
         "Without options the game opens in a window. With \\fB\\-\\-headless\\fR it runs "
         "without one, played by the bot or by a script of timed touches.\n";
    p += ".SH OPTIONS\n";
    std::string section;
    for (const app::FlagInfo& f : flags) {
        // A heading is written when the section changes from the flag before, so flags of one
        // section must stand together in the table or the heading appears twice.
        if (section != f.section) {
            section = f.section;
            p += ".SS " + Roff(section) + "\n";
        }
        p += ".TP\n\\fB" + Roff(f.name) + "\\fR";
        // Alias and value may be null, and then their part is left out.
        if (f.alias) p += ", \\fB" + Roff(f.alias) + "\\fR";
        if (f.value) p += " \\fI" + Roff(f.value) + "\\fR";
        p += "\n" + Roff(f.description) + "\n";
    }
    p += ".SH EXIT STATUS\n" + Roff(exitStatus) + "\n";
    p += ".SH FILES\n"
         ".TP\n\\fI/usr/share/ringfall/content\\fR\n"
         "The game's content (screens, levels, sounds), found from the program's folder as "
         "\\fI../share/ringfall/content\\fR; \\fB\\-\\-content\\fR names another.\n"
         ".TP\n\\fI$XDG_DATA_HOME/ringfall/prefs.db\\fR\n"
         "The saved progress and settings (\\fI~/.local/share/ringfall/prefs.db\\fR when "
         "XDG_DATA_HOME is not set); \\fB\\-\\-data\\-dir\\fR names another folder.\n";
    p += ".SH COPYRIGHT\n"
         "Copyright 2026\\-2027 The Ringfall authors, under the MIT licence. The licences of what "
         "the game is built on are on its Licences screen and in "
         "\\fI/usr/share/doc/ringfall/copyright\\fR.\n";
    return p;
}

}  // namespace rf::manpage
