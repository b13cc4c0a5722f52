/*
 * Cuts one text resource into pages and shows them one at a time in a label. The first onShowWnd
 * loads the text and has Paginate split it; pages_ keeps the result, so later shows only return to
 * the first page. Page changes go through ShowPage, which sets the body, the counter and the two
 * arrows together.
 */
#include "ui/UILicencesView.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

namespace rf {

RF_COMPONENT(UILicencesView);

namespace {
constexpr const char* kResource = "licences";

constexpr UIHandler<UILicencesView> kHandlers[] = {
    {"onClickPrev", [](UILicencesView& v, int) { v.onClickPrev(); }},
    {"onClickNext", [](UILicencesView& v, int) { v.onClickNext(); }},
    {"onClickClose", [](UILicencesView& v, int) { v.onClickClose(); }},
};

// Blank lines only separate, so runs of them add no empty paragraph: "a\nb\n\n\nc" gives {a, b}
// and {c}.
std::vector<std::vector<std::string>> Paragraphs(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    bool inParagraph = false;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        // A '\r' left by a CRLF line end would make an empty line count as text and join two
        // paragraphs.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (blank) {
            inParagraph = false;
        } else {
            if (!inParagraph) out.emplace_back();
            out.back().push_back(std::move(line));
            inParagraph = true;
        }
        begin = end + 1;
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

}  // namespace

// With 5 lines a page, paragraphs of 3, 2 and 7 lines give three pages. The second would need 3 +
// 1 + 2 = 6 lines, so it opens page two; the third is longer than a page and starts there after a
// blank line, with 2 lines, leaving 5 for page three.
std::vector<std::string> UILicencesView::Paginate(const std::string& text, int linesPerPage) {
    const size_t limit = static_cast<size_t>(std::max(1, linesPerPage));
    // Starting with one empty page keeps back() valid and gives an empty text its single page.
    std::vector<std::vector<std::string>> pages(1);
    for (const std::vector<std::string>& para : Paragraphs(text)) {
        std::vector<std::string>* page = &pages.back();
        size_t gap = page->empty() ? 0 : 1;  // the blank line before the paragraph
        // A paragraph that fits on a page is not split; a longer one starts where it is,
        // when there is room for its first line.
        bool fits = page->size() + gap + para.size() <= limit;
        bool longer = para.size() > limit;
        if (!fits && (!longer || page->size() + gap + 1 > limit)) {
            // Adding a page may move the vector's storage, so the pointer is taken anew here and
            // in the loop below.
            page = &pages.emplace_back();
            gap = 0;
        }
        if (gap) page->emplace_back();
        for (const std::string& line : para) {
            if (page->size() >= limit) page = &pages.emplace_back();
            page->push_back(line);
        }
    }
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(Join(p));
    return out;
}

void UILicencesView::onShowWnd() {
    // Paginate returns at least one page, so this is true only before the first load; the message
    // for a failed read is kept the same way.
    if (pages_.empty()) {
        std::optional<std::string> text = Resources::LoadText(services(), kResource);
        if (!text) {
            Log::Error(std::string("no licences to show: the content has no readable ") +
                       kResource + ".txt");
            text = "The licences could not be read (" + std::string(kResource) +
                   ".txt in the content folder).";
        }
        pages_ = Paginate(*text, m_linesPerPage);
    }
    ShowPage(0);
}

void UILicencesView::ShowPage(int i) {
    // The inner max keeps the upper bound from falling below 0 when there are no pages, as
    // std::clamp requires.
    page_ = std::clamp(i, 0, std::max(0, pageCount() - 1));
    if (m_txtBody) m_txtBody->text = pages_.empty() ? std::string() : pages_[page_];
    if (m_txtPage)
        m_txtPage->text = std::to_string(page_ + 1) + " / " + std::to_string(pageCount());
    if (m_prev) m_prev->SetActive(page_ > 0);
    if (m_next) m_next->SetActive(page_ + 1 < pageCount());
}

bool UILicencesView::RunHandler(std::string_view name, int arg) {
    return RunHandlerIn(kHandlers, *this, name, arg);
}
bool UILicencesView::HasHandler(std::string_view name) const {
    return HasHandlerIn(kHandlers, name);
}

void UILicencesView::Fields(FieldVisitor& v) {
    TweenFields(v);
    Field(v, "m_txtBody", m_txtBody);
    Field(v, "m_txtPage", m_txtPage);
    Field(v, "m_prev", m_prev);
    Field(v, "m_next", m_next);
    // Read when the text is first cut; a later change does not cut it again.
    Field(v, "m_linesPerPage", m_linesPerPage);
}

}  // namespace rf
