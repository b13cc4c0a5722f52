/*
 * Turns a label with colour tags into plain text plus runs that give a colour to stretches of it.
 * ParseRichText first lists the tags that ReadTag recognises and pairs them with a stack, since
 * whether an opening tag counts is known only once its partner turns up. It then walks the paired
 * tags in text order, copying what lies between them and keeping a second stack of colours whose
 * top applies to the text being copied.
 */
#include "platform/RichText.h"

namespace rf {

namespace {

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";

// Gives -1 for a character that is not a hex digit, which ReadTag uses to find where the digits
// end.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Tag {
    size_t pos = 0, length = 0;
    bool open = false;
    bool matched = false;
    ColorRGBA color;
};

// The tag starting at text[pos] ('<'), if it is one.
bool ReadTag(std::string_view text, size_t pos, Tag& tag) {
    std::string_view rest = text.substr(pos);
    if (rest.substr(0, kClose.size()) == kClose) {
        tag = {pos, kClose.size(), false, false, {}};
        return true;
    }
    if (rest.substr(0, kOpen.size()) != kOpen) return false;
    // Counts the whole row of hex digits, so seven or nine of them make the tag malformed instead
    // of being cut to a valid length.
    size_t digits = 0;
    while (kOpen.size() + digits < rest.size() && Hex(rest[kOpen.size() + digits]) >= 0) ++digits;
    if ((digits != 6 && digits != 8) || kOpen.size() + digits >= rest.size() ||
        rest[kOpen.size() + digits] != '>')
        return false;
    // Six digits leave alpha at 1. "<color=#ff8000>" has length 8 + 6 + 1 = 15 and gives 1,
    // 128/255 (about 0.502), 0 and 1.
    float ch[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < digits; i += 2)
        ch[i / 2] =
            static_cast<float>(Hex(rest[kOpen.size() + i]) * 16 + Hex(rest[kOpen.size() + i + 1])) /
            255.0f;
    tag = {pos, kOpen.size() + digits + 1, true, false, {ch[0], ch[1], ch[2], ch[3]}};
    return true;
}

}  // namespace

void ParseRichText(std::string_view text, ColorRGBA base, std::string& out,
                   std::vector<TextRun>& runs) {
    // out may already hold other text, and run offsets count from its start, not from the start of
    // this label.
    const size_t outStart = out.size();
    // Plain text (the usual case) is one run, without the tag pass.
    if (text.find('<') == std::string_view::npos) {
        out.append(text);
        if (!text.empty())
            runs.push_back(
                {static_cast<uint32_t>(outStart), static_cast<uint32_t>(text.size()), base});
        return;
    }

    // Pass 1: find the tags and pair them like brackets; unpaired ones are text.
    std::vector<Tag> tags;
    std::vector<size_t> open;  // indices into tags
    for (size_t p = text.find('<'); p != std::string_view::npos; p = text.find('<', p + 1)) {
        Tag t;
        if (!ReadTag(text, p, t)) continue;
        if (t.open) {
            open.push_back(tags.size());
        } else if (!open.empty()) {
            // A closing tag takes the innermost open one. In
            // "<color=#ff0000>a<color=#00ff00>b</color>" the second opening tag is paired, and the
            // first stays visible as text.
            t.matched = true;
            tags[open.back()].matched = true;
            open.pop_back();
        }
        tags.push_back(t);
        // Puts p on the tag's last character, so the search resumes right behind it. After a '<'
        // that starts no tag it resumes one character on.
        p += t.length - 1;
    }

    // Pass 2: copy the text between paired tags, one run per change of colour.
    std::vector<ColorRGBA> colors{base};
    size_t runStart = out.size();
    // Must run before the colour stack changes, because it gives the text added since runStart the
    // colour on top. Neighbouring stretches of equal colour are joined: with a white base,
    // "a<color=#ffffff>b</color>c" is one run of length 3. The test against outStart keeps this
    // label from growing a run that was there before the call.
    auto closeRun = [&] {
        size_t len = out.size() - runStart;
        if (len == 0) return;
        if (!runs.empty() && runs.back().color == colors.back() &&
            runs.back().begin + runs.back().length == runStart && runStart > outStart)
            runs.back().length += static_cast<uint32_t>(len);
        else
            runs.push_back(
                {static_cast<uint32_t>(runStart), static_cast<uint32_t>(len), colors.back()});
        runStart = out.size();
    };
    size_t cursor = 0;
    for (const Tag& t : tags) {
        // The cursor stays put for an unpaired tag, so its characters are copied along with the
        // text around it.
        if (!t.matched) continue;
        out.append(text.substr(cursor, t.pos - cursor));
        closeRun();
        // Paired tags nest properly, so a pop removes the colour its partner pushed and base stays
        // at the bottom.
        if (t.open)
            colors.push_back(t.color);
        else
            colors.pop_back();
        cursor = t.pos + t.length;
    }
    out.append(text.substr(cursor));
    closeRun();
}

}  // namespace rf
