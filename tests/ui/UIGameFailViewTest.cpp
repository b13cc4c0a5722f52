// The fail screen: the score counting up, the best score as stored, and the continue offer's
// countdown with its decline control.
#include <gtest/gtest.h>

#include "effects/ParticleController.h"
#include "ui/UIFixture.h"
#include "ui/UIGameFailView.h"

using namespace rf;

namespace {

struct UIGameFailViewTest : test::UIFixture {
    UIGameFailView* fail = nullptr;

    void SetUp() override {
        UIFixture::SetUp();
        SceneObject* f = scene.CreateObject("Fail");
        // Closed before the component is added, so the screen first opens when a test calls Show.
        f->SetActive(false);
        fail = f->Add<UIGameFailView>();
        fail->m_continue = scene.CreateObject("Continue", f);
        fail->m_restart = scene.CreateObject("Restart", f);
        fail->m_noThanks = scene.CreateObject("NoThanks", f);
        fail->m_txtTimer = scene.CreateObject("Timer", fail->m_continue)->Add<UIText>();
        SceneObject* scores = scene.CreateObject("Scores", f);
        fail->m_txtScores = scores->Add<UIText>();
        scores->Add<ParticleController>();
        fail->m_txtBest = scene.CreateObject("Best", f)->Add<UIText>();
    }
    bool Continue() const { return fail->m_continue->activeSelf(); }
    bool Restart() const { return fail->m_restart->activeSelf(); }
    bool NoThanks() const { return fail->m_noThanks->activeSelf(); }
};

}  // namespace

TEST_F(UIGameFailViewTest, TheCountdownShowsSixToOneThenWithdrawsTheOffer) {
    fail->Show(true, 25, 0);
    // At 30 frames a second: the digit, and for how many frames it shows.
    std::vector<std::pair<std::string, int>> shown;
    int withdrawnAt = -1;
    // 240 frames are 8 s, well past the end of the offer, so a digit 0 appearing late would be
    // caught.
    for (int frame = 1; frame <= 240; ++frame) {
        Frames(1, 1 / 30.0f);
        const std::string& d = fail->m_txtTimer->text;
        // A new entry starts when the text differs from the last one, and the count then grows by
        // one per frame, so each entry is an unbroken run of one digit.
        if (shown.empty() || shown.back().first != d) shown.emplace_back(d, 0);
        ++shown.back().second;
        if (withdrawnAt < 0 && !Continue()) withdrawnAt = frame;
    }
    ASSERT_EQ(shown.size(), 6u) << "the digit 0 is never shown";
    EXPECT_EQ(shown[0].first, "6");
    EXPECT_NEAR(shown[0].second, 15, 1) << "the first half second";
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(shown[i].first, std::to_string(6 - i));
        EXPECT_NEAR(shown[i].second, 30, 1);
    }
    // Its frame count is not checked: the label keeps the 1 after the offer is withdrawn, so this
    // run lasts until the loop ends.
    EXPECT_EQ(shown[5].first, "1");
    // Half a second of 6 and one second each for 5 to 1 make 5.5 s, which is frame 165 at 30 a
    // second.
    EXPECT_NEAR(withdrawnAt, 165, 1) << "about 5.5 s after the screen opened";
    EXPECT_TRUE(Restart());
    EXPECT_LT(fail->m_timeShow, 0);
}

TEST_F(UIGameFailViewTest, WithoutAnOfferTheRestartShowsAtOnceAndTheCountdownChangesNothing) {
    fail->Show(false, 3, 0);
    EXPECT_TRUE(Restart());
    EXPECT_FALSE(Continue());
    // 10 s, longer than the whole countdown, so its end is included.
    Frames(200, 0.05f);
    EXPECT_TRUE(Restart());
    EXPECT_FALSE(Continue());
    EXPECT_LT(fail->m_timeShow, 0) << "it ran, out of sight";
}

TEST_F(UIGameFailViewTest, TheDeclineControlShowsAfterOnePointFourSecondsAndSwapsTheControls) {
    fail->Show(true, 30, 0);
    Frames(27, 0.05f);  // 1.35 s
    EXPECT_FALSE(NoThanks());
    Frames(2, 0.05f);  // 1.45 s
    EXPECT_TRUE(NoThanks());
    Frames(11, 0.05f);  // 2 s: declined
    // Runs the handler by name, the way a button action does, with 0 as its number.
    EXPECT_TRUE(fail->RunHandler("onClickContinueCancel", 0));
    EXPECT_TRUE(Restart());
    EXPECT_FALSE(Continue());
    EXPECT_GT(fail->m_timeShow, 0) << "the countdown goes on";
    // Another 6 s take the countdown past its end, which must not bring the offer back.
    Frames(120, 0.05f);
    EXPECT_TRUE(Restart());
    EXPECT_FALSE(Continue());
}

TEST_F(UIGameFailViewTest, AReopenedScreenWaitsItsOwnOnePointFourSeconds) {
    fail->Show(true, 30, 0);
    Frames(20, 0.05f);  // 1 s: continued, crashed again, shown anew
    fail->Hide();
    fail->Show(false, 2, 0);
    // The first opening's call would have come at 1.4 s, 0.4 s into this opening. Stopping at 0.5
    // s therefore catches it if Hide or the new Show left it running.
    Frames(10, 0.05f);  // 1.5 s after the first opening, 0.5 s after this one
    EXPECT_FALSE(NoThanks()) << "the first opening's call is cancelled";
    Frames(17, 0.05f);  // 1.35 s after this opening
    EXPECT_FALSE(NoThanks());
    Frames(2, 0.05f);
    EXPECT_TRUE(NoThanks());
}

TEST_F(UIGameFailViewTest, TheScoreCountsUpAndTheBestIsAsStoredWhenTheScreenOpens) {
    data->bestScores(57);
    fail->Show(false, 80, 0);
    // The label must still read 57 after this, so it was filled when the screen opened.
    data->bestScores(80);  // folded in after the screen opened, as the game does
    EXPECT_EQ(fail->m_txtBest->text, "57");
    Frames(1, 0.02f);
    EXPECT_EQ(fail->m_txtScores->text, "0") << "the first frame";
    Frames(10, 0.02f);
    // Ten frames in, the number must lie strictly between 0 and 80, which rules out a jump
    // straight to the end.
    int mid = std::stoi(fail->m_txtScores->text);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 80);
    Frames(10, 0.02f);  // 0.42 s
    EXPECT_EQ(fail->m_txtScores->text, "80");
}
