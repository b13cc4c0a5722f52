/*
 * Turns an input script into a list of timed events, at most one per line, stopping at the first
 * bad line with a ScriptError. LoadScript reads the file and passes its text to ParseScript, which
 * splits each line into words and checks them from left to right. Events keep the order of the
 * file.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "core/Excerpt.h"
#include "core/NumberText.h"
#include "platform/Resources.h"

namespace rf::app {
namespace {

// A word of the line as the message quotes it: a line may be megabytes long.
std::string Quote(const std::string& word) {
    return Excerpt(word, 32, '\'');
}

// The words of the line, split at blanks (C's isspace).
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    // isspace is undefined for negative values other than EOF, which a plain char may hold for
    // non-ASCII bytes, hence the cast.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < line.size();) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !blank(line[end])) ++end;
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

}  // namespace

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& label) {
    std::vector<ScriptEvent> events;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        // Without a final newline find gives npos; min brings that back to the text's size, so the
        // last line is still read and the loop then ends.
        size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& what) {
            throw ScriptError(label + ":" + std::to_string(number) + ": " + what);
        };
        std::vector<std::string> w = Words(line);
        // Words never yields an empty word, so w[0][0] exists. Skipped lines are already counted,
        // which keeps the numbers in messages true to the file.
        if (w.empty() || w[0][0] == '#') continue;

        ScriptEvent ev;
        ev.line = number;
        const std::string& t = w[0];
        if (!NumberText::ParseReal(t, ev.time) || ev.time < 0)
            fail("expected a time in seconds (0 or more) first, got " + Quote(t));
        if (!events.empty() && ev.time < events.back().time)
            fail("time " + PrintableLine(t, 32) + " is before the previous line's");
        if (w.size() < 2) fail("expected press, release or click after the time");

        const std::string& cmd = w[1];
        if (cmd == "press" || cmd == "release") {
            // At least two words are certain here, so a count other than two means w[2] exists to
            // be quoted.
            if (w.size() != 2) fail(cmd + " takes nothing after it, got " + Quote(w[2]));
            ev.kind = cmd == "press" ? ScriptEvent::Press : ScriptEvent::Release;
        } else if (cmd == "click") {
            if (w.size() != 3) fail("click takes one control name");
            ev.kind = ScriptEvent::Click;
            ev.control = w[2];
        } else {
            fail("unknown event " + Quote(cmd) + " (expected press, release or click)");
        }
        events.push_back(std::move(ev));
    }
    return events;
}

std::vector<ScriptEvent> LoadScript(const std::string& path) {
    std::string text;
    try {
        text = Resources::ReadFile(path);
    } catch (const Resources::FileError& e) {
        // Rethrown so that an unreadable file and a bad line reach the caller as the same
        // exception type.
        throw ScriptError(e.what());
    }
    return ParseScript(text, PrintableLine(path, 512));
}

}  // namespace rf::app
