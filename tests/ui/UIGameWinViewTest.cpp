// The win screen: its social-page button from level 5, until used once; the score counted up
// once the card is in, the best, and the mark of a new best.
#include <gtest/gtest.h>

#include "effects/ParticleController.h"
#include "ui/UIFixture.h"
#include "ui/UIGameWinView.h"

using namespace rf;

namespace {

// Tests the win view alone, with no controller or canvas. Its object is switched off before the
// view is added, so it opens only through Show. Only the title and the social button are wired
// here; the tests that count a score add the other labels themselves.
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

// The cases sit on both sides of the limit: level 4 hides the button and level 5 shows it. The
// last one has the right level but a press already recorded, which must win.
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

// A served value of the wrong type counts as not served, so the default page opens. A string that
// is not a web address opens nothing at all, yet the press is still recorded and the button still
// goes away.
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
        // Every case ends with a recorded press, so each needs a fresh store; with the old one the
        // button would be hidden from the second case on.
        Prefs::Install(run, Prefs::CreateMemoryStore());
        // The recording browser adds to this list and never empties it, so addresses from the case
        // before would otherwise still be in it.
        opened.clear();
        RemoteSettings::SetValues(run, c.remote);
        data->level(5);
        win->Show(5);
        ASSERT_TRUE(win->m_instagram->activeSelf());
        EXPECT_TRUE(win->RunHandler("onClickInstagram", 0));
        EXPECT_EQ(opened, c.opened);
        EXPECT_FALSE(win->m_instagram->activeSelf());
        EXPECT_EQ(data->GetParamInt("instagram_pressed", 0), 1);
        // Level 6 would normally show the button, so its absence can only come from the recorded
        // press.
        win->Show(6);
        EXPECT_FALSE(win->m_instagram->activeSelf()) << "used once: gone for good";
    }
}

// The timeline is a wait of 0.5 s and then a count of 0.8 s, looked at after 0.5, 1.0 and 2.0 s of
// frames: still "0", somewhere in between, and finished.
TEST_F(UIGameWinViewTest, TheCardCountsTheScoreUpAfterItsBeatAndMarksANewBest) {
    SceneObject* w = win->sceneObject();
    win->m_txtScore = scene.CreateObject("Score", w)->Add<UIText>();
    win->m_txtScore->sceneObject()->Add<ParticleController>();
    win->m_txtBest = scene.CreateObject("Best", w)->Add<UIText>();
    win->m_newBest = scene.CreateObject("NewBest", w);
    CanvasGroup* mark = win->m_newBest->Add<CanvasGroup>();
    win->m_showDelay = 0.5f;
    win->m_countTime = 0.8f;
    // The best label shows the higher of the stored best and the score, so 25 against 40 reads
    // "BEST 40" and 41 against 40 reads "BEST 41". A stored best of 0 is beaten by 30.
    const struct {
        int best, scores;
        bool newBest;
        const char* bestText;
    } cases[] = {{40, 25, false, "BEST 40"}, {40, 41, true, "BEST 41"}, {0, 30, true, "BEST 30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scores);
        Prefs::Install(run, Prefs::CreateMemoryStore());
        data->bestScores(c.best);
        data->scores(c.scores);
        win->Show(3);
        EXPECT_EQ(win->m_txtBest->text, c.bestText);
        EXPECT_EQ(win->newBest(), c.newBest);
        EXPECT_EQ(win->m_newBest->activeSelf(), c.newBest);
        // The view works out the new best for display only; the stored value must still be the old
        // one after Show.
        EXPECT_EQ(data->bestScores(), c.best) << "the store takes the best in at the run's end";
        Frames(30, 1.0f / 60);
        EXPECT_EQ(win->m_txtScore->text, "0") << "the card is not in yet";
        Frames(30, 1.0f / 60);
        // Half a second into the count the number must lie strictly between 0 and the score, which
        // shows that it climbs and does not jump.
        int mid = std::stoi(win->m_txtScore->text);
        EXPECT_GT(mid, 0);
        EXPECT_LT(mid, c.scores);
        EXPECT_FLOAT_EQ(mark->alpha, 0) << "the mark waits for the count";
        Frames(60, 1.0f / 60);
        EXPECT_EQ(win->m_txtScore->text, std::to_string(c.scores));
        if (c.newBest) {
            EXPECT_GT(mark->alpha, 0.9f);
        }
        // Closes the card so that the next case opens it afresh and the count starts over.
        win->Hide();
    }
}

// The count time is left at its default here. 52 frames are about 0.87 s: 0.6 s for the wait with
// its margin, then about 0.27 s in which a score of 3 must be fully counted.
TEST_F(UIGameWinViewTest, ASmallScoreCountsUpQuickly) {
    SceneObject* w = win->sceneObject();
    win->m_txtScore = scene.CreateObject("Score", w)->Add<UIText>();
    win->m_txtScore->sceneObject()->Add<ParticleController>();
    win->m_showDelay = 0.5f;
    data->scores(3);
    win->Show(2);
    Frames(36 + 16, 1.0f / 60);  // the beat and a tenth, then a quarter of a second
    EXPECT_EQ(win->m_txtScore->text, "3");
}
