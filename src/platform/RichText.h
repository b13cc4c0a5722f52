// Rich-text colour tags in labels: <color=#rrggbb> or <color=#rrggbbaa> ... </color>,
// nested, turned into coloured runs of plain text for the renderer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawList.h"

namespace rf {

// Appends the visible text of text to out and its colour runs to runs (offsets into out,
// covering what was appended, one run per stretch of one colour; base outside tags). A tag
// that is malformed or has no partner (an opening tag never closed, a closing tag with none
// open) is not a tag: it stays in the text as written. Lowercase "color" only, as written.
void ParseRichText(std::string_view text, ColorRGBA base, std::string& out,
                   std::vector<TextRun>& runs);

}  // namespace rf
