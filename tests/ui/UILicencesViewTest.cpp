// The licences screen: its text cut into pages between paragraphs, paged through from the
// settings panel, and a clear line when the content has no licences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "platform/Content.h"
#include "platform/Layout.h"
#include "platform/Resources.h"
#include "ui/UIController.h"
#include "ui/UIFixture.h"
#include "ui/UILicencesView.h"
#include "ui/UIStartMenuView.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

using Pages = std::vector<std::string>;

// Splits at each newline and always returns at least one entry, because the loop still runs once
// when b equals the size. For "a\n" it gives "a" and then "", so a page that ends in a newline
// shows up as an empty last line.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    size_t b = 0;
    while (b <= s.size()) {
        size_t e = s.find('\n', b);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

// Drops empty lines only. A line holding just spaces or a carriage return has a length and is
// kept.
std::vector<std::string> NonBlank(const std::string& s) {
    std::vector<std::string> out;
    for (std::string& l : Lines(s))
        if (!l.empty()) out.push_back(l);
    return out;
}

}  // namespace

// The blank line between two paragraphs uses up one of the page's lines: "a\nb\n\nc" just fills a
// limit of 4, while a second paragraph of two lines would need 5 and moves to the next page whole.
// Only a paragraph longer than the limit is split, and it starts on the current page if the gap
// and its first line still fit. A limit of 0 pages like a limit of 1, and empty text gives one
// empty page.
TEST(UILicencesPaginate, PagesBreakBetweenParagraphsAndSplitOnlyWhatIsLongerThanAPage) {
    const struct {
        const char* what;
        std::string text;
        int lines;
        Pages pages;
    } cases[] = {
        {"nothing: one empty page", "", 4, {""}},
        {"blank lines only", "\n  \n\n", 4, {""}},
        {"what fits stays on one page", "a\nb\n\nc\n", 4, {"a\nb\n\nc"}},
        {"a paragraph that would not fit starts the next page",
         "a\nb\n\nc\nd\n",
         4,
         {"a\nb", "c\nd"}},
        {"runs of blank lines and CRLF count as one break", "a\r\n\r\n \t\n\nb\r\n", 4, {"a\n\nb"}},
        {"a paragraph longer than a page fills it and goes on",
         "a\nb\nc\nd\ne\nf",
         4,
         {"a\nb\nc\nd", "e\nf"}},
        {"a long paragraph starts where there is room for its first line",
         "a\n\nb\nc\nd\ne\nf",
         4,
         {"a\n\nb\nc", "d\ne\nf"}},
        {"no room for the gap and a line: the long one starts a page",
         "a\nb\nc\n\nd\ne\nf\ng\nh",
         4,
         {"a\nb\nc", "d\ne\nf\ng", "h"}},
        {"a page of one line each", "a\n\nb", 1, {"a", "b"}},
        {"no limit below one line", "a\nb", 0, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UILicencesView::Paginate(c.text, c.lines), c.pages);
    }
}

// Checks the rules on the real text instead of fixed expected pages, so the wording of the file
// can change without touching this test.
TEST(UILicencesPaginate, TheShippedTextLosesNothingAndEveryPageHoldsItsLines) {
    std::optional<std::string> text =
        Resources::ReadTextFile(std::string(RINGFALL_CONTENT_DIR) + "/licences.txt");
    ASSERT_TRUE(text);
    const int limit = 28;
    Pages pages = UILicencesView::Paginate(*text, limit);
    // With a single page no break would have been made, and the checks below would prove little.
    ASSERT_GT(pages.size(), 1u);
    std::vector<std::string> all;
    for (const std::string& p : pages) {
        // Lines never returns an empty vector, so front() and back() are valid even for an empty
        // page.
        std::vector<std::string> lines = Lines(p);
        EXPECT_LE(lines.size(), static_cast<size_t>(limit)) << p;
        EXPECT_FALSE(lines.front().empty()) << "a page starts with text: " << p;
        EXPECT_FALSE(lines.back().empty()) << "a page ends with text: " << p;
        for (std::string& l : NonBlank(p)) all.push_back(l);
    }
    // Blank lines are left out on both sides because a page break swallows the gap between
    // paragraphs. What remains must match in content, count and order.
    EXPECT_EQ(all, NonBlank(*text)) << "every line, in order";
}

namespace {

// The menu with its settings panel and the licences screen as the content lays them out.
struct UILicencesContentTest : test::UIFixture {
    UIController* ui = nullptr;
    UIStartMenuView* menu = nullptr;
    UILicencesView* view = nullptr;
    // The scene is loaded first, then one frame runs so that the controller and menu have started
    // before their pointers are taken. A failed ASSERT here makes gtest skip the test body, so the
    // tests can use menu and view without a null check.
    void SetUp() override {
        UIFixture::SetUp();
        Content::LoadScene(scene, RINGFALL_CONTENT_DIR "/scene.json");
        ui = UIController::Instance();
        Frames(1, 0.02f);
        menu = ui->MMainMenuView.get();
        ASSERT_TRUE(menu);
        view = menu->m_licences.get();
        ASSERT_TRUE(view) << "the menu is wired to the licences screen";
    }
    std::string Body() const { return view->m_txtBody->text; }
    // Lays the scene out at 1080 by 1920 and returns the middle of the first widget with that
    // path: x 100 and width 50 give 125. A path that isn't laid out fails the test but doesn't
    // stop it.
    Vec2 CentreOf(const std::string& path) {
        std::vector<LaidOutWidget> laid;
        LayOutWidgets(scene, 1080, 1920, laid);
        for (const LaidOutWidget& w : laid)
            if (w.object->Path() == path)
                return {w.rect.x + w.rect.width / 2, w.rect.y + w.rect.height / 2};
        ADD_FAILURE() << "no widget " << path;
        return {};
    }
    std::string PageLabel() const { return view->m_txtPage->text; }
};

}  // namespace

TEST_F(UILicencesContentTest, TheSettingsPanelOpensItAndItPagesToTheEndAndCloses) {
    EXPECT_FALSE(ui->ClickControl("Licences")) << "inside the closed panel: not shown";
    menu->onClickSettings();
    ASSERT_TRUE(ui->ClickControl("Licences"));
    ASSERT_TRUE(view->IsVisible());
    const int n = view->pageCount();
    ASSERT_GT(n, 1);
    EXPECT_EQ(PageLabel(), "1 / " + std::to_string(n));
    EXPECT_NE(Body().find("The Ringfall authors"), std::string::npos) << Body();
    EXPECT_FALSE(view->m_prev->activeSelf()) << "nothing before the first page";
    // The press goes to a position, not to a named control, so it tests what lies on top. It is
    // taken, yet the mute setting stays off, so the switch underneath did not get it.
    Vec2 sw = CentreOf("UI/Menu/SettingsPanel/MuteSound");
    EXPECT_TRUE(ui->PressAt(sw.x, sw.y));
    EXPECT_FALSE(data->muteSFX()) << "the screen covers the panel's switches";

    std::string first = Body();
    // The screen opens on page 1, so n - 1 presses reach the last page: with n = 3, i runs over 1
    // and 2.
    for (int i = 1; i < n; ++i) ASSERT_TRUE(ui->ClickControl("Next")) << "page " << i;
    EXPECT_EQ(PageLabel(), std::to_string(n) + " / " + std::to_string(n));
    EXPECT_FALSE(view->m_next->activeSelf()) << "nothing after the last page";
    EXPECT_FALSE(ui->ClickControl("Next"));
    EXPECT_NE(Body().find("Bitstream"), std::string::npos) << "the font licence comes last";
    ASSERT_TRUE(ui->ClickControl("Previous"));
    // page() counts from 0 while the label counts from 1. The last page is n - 1, so one step back
    // is n - 2.
    EXPECT_EQ(view->page(), n - 2);
    EXPECT_TRUE(view->m_next->activeSelf());

    ASSERT_TRUE(ui->ClickControl("Close"));
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(menu->IsVisible()) << "back on the menu, the panel as it was";
    EXPECT_TRUE(menu->m_settings->activeSelf());
    // The panel was left open, so the button is reachable at once. Another onClickSettings here
    // would flip the panel shut.
    ASSERT_TRUE(ui->ClickControl("Licences"));
    EXPECT_EQ(Body(), first) << "it opens on the first page again";
}

// The licences screen is never closed by its own button here; hiding and showing the menu has to
// do it.
TEST_F(UILicencesContentTest, ShowingTheMenuAgainClosesIt) {
    menu->onClickSettings();
    menu->onClickLicences();
    ASSERT_TRUE(view->IsVisible());
    ui->ShowMainMenu(false);
    ui->ShowMainMenu(true);
    EXPECT_FALSE(view->IsVisible());
}

namespace {

// A screen of three widgets over a content folder of the test's own.
struct UILicencesViewTest : test::UIFixture {
    fs::path dir;
    UILicencesView* view = nullptr;
    // Messages logged at error level since SetUp subscribed, oldest first.
    std::vector<std::string> errors;
    // Handle returned by Log::Subscribe, needed to unsubscribe in TearDown.
    int listener = 0;

    void SetUp() override {
        UIFixture::SetUp();
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string and not a literal.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-lic-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        Resources::SetContentDir(scene.services(), dir.string());
        // The callback captures this fixture, so it must be removed before the fixture is
        // destroyed.
        listener = Log::Subscribe([this](Log::Level l, const std::string& m) {
            if (l == Log::Level::Error) errors.push_back(m);
        });
        SceneObject* o = scene.CreateObject("Licences");
        // The object stays inactive while the view is added and its fields are wired, so the
        // screen is hidden until a test calls Show.
        o->SetActive(false);
        view = o->Add<UILicencesView>();
        view->m_txtBody = scene.CreateObject("Body", o)->Add<UIText>();
        view->m_txtPage = scene.CreateObject("Page", o)->Add<UIText>();
        view->m_prev = scene.CreateObject("Previous", o);
        view->m_next = scene.CreateObject("Next", o);
        // Two lines a page keep the sample text small: a paragraph of two lines fills a page and
        // the next one has to start another.
        view->m_linesPerPage = 2;
    }
    // Unsubscribes first so that nothing logged during the clean-up reaches errors. The error_code
    // overload of remove_all doesn't throw, so a folder that can't be deleted doesn't fail the
    // test.
    void TearDown() override {
        Log::Unsubscribe(listener);
        std::error_code ec;
        fs::remove_all(dir, ec);
        UIFixture::TearDown();
    }
};

}  // namespace

TEST_F(UILicencesViewTest, ReadsTheContentsLicencesTextOnceAndPagesIt) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Show reads it.
    std::ofstream(dir / "licences.txt") << "one\ntwo\n\nthree\n";
    view->Show(true);
    EXPECT_EQ(view->m_txtBody->text, "one\ntwo");
    EXPECT_EQ(view->m_txtPage->text, "1 / 2");
    EXPECT_FALSE(view->m_prev->activeSelf());
    EXPECT_TRUE(view->m_next->activeSelf());
    view->onClickNext();
    view->onClickNext();  // past the end: stays on the last page
    EXPECT_EQ(view->m_txtBody->text, "three");
    EXPECT_EQ(view->m_txtPage->text, "2 / 2");
    EXPECT_TRUE(view->m_prev->activeSelf());
    EXPECT_FALSE(view->m_next->activeSelf());
    view->onClickClose();
    EXPECT_FALSE(view->IsVisible());
    // With the file gone, a second read would find nothing and log an error. The same text and an
    // empty error list show that the view kept what it read, and the second Show also returns from
    // page 2 to page 1.
    fs::remove(dir / "licences.txt");
    view->Show(true);
    EXPECT_EQ(view->m_txtBody->text, "one\ntwo") << "read when first shown";
    EXPECT_TRUE(errors.empty());
}

TEST_F(UILicencesViewTest, WithoutALicencesFileItSaysSoOnScreenAndInTheLog) {
    view->Show(true);
    EXPECT_NE(view->m_txtBody->text.find("licences.txt"), std::string::npos)
        << view->m_txtBody->text;
    EXPECT_EQ(view->m_txtPage->text, "1 / 1");
    // ASSERT rather than EXPECT, because errors[0] below needs an entry to exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("licences.txt"), std::string::npos) << errors[0];
}
