// The licences screen the settings panel opens: the game's licence and those of the code and
// fonts it ships (the "licences" text resource, wrapped to the screen's width), a page at a
// time.
#pragma once

#include <string>
#include <vector>

#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIText;

class UILicencesView : public ComponentOf<UILicencesView, UIFramework>, public UIHandlerHost {
public:
    Ref<UIText> m_txtBody;    // the page's text
    Ref<UIText> m_txtPage;    // "2 / 9"
    Ref<SceneObject> m_prev;  // shown unless on the first page
    Ref<SceneObject> m_next;  // shown unless on the last page
    int m_linesPerPage = 28;  // what the body's rectangle holds at its font size

    // Reads the text (once) and shows its first page.
    void onShowWnd() override;
    void onClickPrev() { ShowPage(page_ - 1); }
    void onClickNext() { ShowPage(page_ + 1); }
    void onClickClose() { Hide(); }

    // Shows page i (clamped to the pages there are).
    void ShowPage(int i);
    int page() const { return page_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // The text cut into pages of at most linesPerPage lines, between paragraphs (runs of
    // non-blank lines) where a paragraph fits on a page, else within it; no page starts or
    // ends with a blank line. Always at least one page.
    static std::vector<std::string> Paginate(const std::string& text, int linesPerPage);

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;
    void Fields(FieldVisitor& v) override;

private:
    std::vector<std::string> pages_;
    int page_ = 0;
};

}  // namespace rf
