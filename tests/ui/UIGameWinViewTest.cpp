// The win screen's social-page button: from level 5, until used once.
#include <gtest/gtest.h>

#include "ui/UIFixture.h"
#include "ui/UIGameWinView.h"

using namespace rf;

namespace {

struct UIGameWinViewTest : test::UIFixture {
    UIGameWinView* win = nullptr;
    void SetUp() override {
        UIFixture::SetUp();
        SceneObject* w = scene.CreateObject("Win");
        w->SetActive(false);
        win = w->Add<UIGameWinView>();
        win->m_txtComplete = scene.CreateObject("Complete", w)->Add<UIText>();
        win->m_instagram = scene.CreateObject("Instagram", w);
    }
};

}  // namespace

TEST_F(UIGameWinViewTest, TheSocialButtonShowsFromLevelFiveUntilPressed) {
    const struct {
        int level;
        bool pressedBefore;
        bool shown;
    } cases[] = {{1, false, false},
                 {4, false, false},
                 {5, false, true},
                 {40, false, true},
                 {5, true, false}};
    for (const auto& c : cases) {
        Prefs::Install(run, Prefs::CreateMemoryStore());
        data->level(c.level);
        if (c.pressedBefore) data->SetParam("instagram_pressed", 1);
        win->Show(c.level);
        EXPECT_EQ(win->m_instagram->activeSelf(), c.shown) << "level " << c.level;
        EXPECT_EQ(win->m_txtComplete->text,
                  "Level <color=#8f4043>" + std::to_string(c.level) + "</color>\nCOMPLETED!");
    }
}

TEST_F(UIGameWinViewTest, TheSocialButtonOpensTheServedAddressOrTheDefaultOnce) {
    const struct {
        const char* what;
        RemoteSettings::Values remote;
        std::vector<std::string> opened;
    } cases[] = {
        {"nothing served", {}, {test::kSocialPage}},
        {"served",
         {{"url_instargam", std::string("https://social.example/other")}},
         {"https://social.example/other"}},
        {"served, not a string", {{"url_instargam", 5}}, {test::kSocialPage}},
        {"served, not a web address", {{"url_instargam", std::string("javascript:alert(1)")}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Install(run, Prefs::CreateMemoryStore());
        opened.clear();
        RemoteSettings::SetValues(run, c.remote);
        data->level(5);
        win->Show(5);
        ASSERT_TRUE(win->m_instagram->activeSelf());
        EXPECT_TRUE(win->RunHandler("onClickInstagram", 0));
        EXPECT_EQ(opened, c.opened);
        EXPECT_FALSE(win->m_instagram->activeSelf());
        EXPECT_EQ(data->GetParamInt("instagram_pressed", 0), 1);
        win->Show(6);
        EXPECT_FALSE(win->m_instagram->activeSelf()) << "used once: gone for good";
    }
}
