// The rate prompt: when it may show, the stars, and where five stars lead.
#include <gtest/gtest.h>

#include "ui/UIFixture.h"
#include "ui/UIMaskView.h"

using namespace rf;

namespace {

struct UIMaskViewTest : test::UIFixture {
    UIMaskView* mask = nullptr;
    // Filled in creation order, so stars[0] is the star that a pick of 1 lights.
    std::vector<UIImage*> stars;
    UIButton* rate = nullptr;

    void SetUp() override {
        UIFixture::SetUp();
        SceneObject* m = scene.CreateObject("Rate");
        m->SetActive(false);
        mask = m->Add<UIMaskView>();
        mask->m_stars = scene.CreateObject("Stars", m);
        for (int i = 0; i < 5; ++i)
            stars.push_back(scene.CreateObject("Star", mask->m_stars)->Add<UIImage>());
        rate = scene.CreateObject("RateNow", m)->Add<UIButton>();
        // Starts disabled so that a test can tell that picking a star is what enables it.
        rate->interactable = false;
        mask->m_btnRateUs = rate;
    }
    std::vector<float> Alphas() const {
        std::vector<float> a;
        for (UIImage* s : stars) a.push_back(s->color.a);
        return a;
    }
};

}  // namespace

// An earlier showing outweighs everything, even force. Otherwise force is enough, or the level
// must have reached the served one: with 3 served, level 3 may show and level 2 may not. With
// nothing served the threshold is 99, so 98 is refused and 99 passes.
TEST_F(UIMaskViewTest, MayShowOncePerInstallForcedOrFromTheServedLevel) {
    const struct {
        bool shownBefore;
        bool force;
        int level;
        std::optional<int> served;
        bool may;
    } cases[] = {
        {false, true, 1, std::nullopt, true},
        {true, true, 1, std::nullopt, false},
        {false, false, 98, std::nullopt, false},
        {false, false, 99, std::nullopt, true},
        {false, false, 3, 3, true},
        {false, false, 2, 3, false},
        {true, false, 50, 3, false},
    };
    for (const auto& c : cases) {
        // Each case gets an empty store, so that the shown flag set by one case can't decide the
        // next. It has to be installed before the flag is written.
        Prefs::Install(run, Prefs::CreateMemoryStore());
        if (c.shownBefore) data->SetParam("rateus_is_showed", 1);
        data->level(c.level);
        RemoteSettings::SetValues(
            run, c.served ? RemoteSettings::Values{{"inapp_rate_level_android", *c.served}}
                          : RemoteSettings::Values{});
        EXPECT_EQ(mask->CanShow(c.force), c.may)
            << "level " << c.level << (c.force ? " forced" : "");
    }
    Prefs::Install(run, Prefs::CreateMemoryStore());
    // Show itself writes the flag, so from here on even a forced request is refused.
    mask->Show(true);
    EXPECT_EQ(data->GetParamInt("rateus_is_showed", 0), 1) << "written when first shown";
    EXPECT_FALSE(mask->CanShow(true));
}

// EnableStars takes a count, not an index: the first n stars get full alpha and the rest 0.36. A
// pick of 2 therefore lights stars[0] and stars[1] and dims the other three that the call with 5
// had lit.
TEST_F(UIMaskViewTest, StarsLightUpToThePickedOne) {
    mask->EnableStars(0);
    EXPECT_EQ(Alphas(), (std::vector<float>{0.36f, 0.36f, 0.36f, 0.36f, 0.36f}));
    mask->EnableStars(5);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 1, 1, 1, 1}));
    mask->onClickRate(2);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 1, 0.36f, 0.36f, 0.36f}));
    EXPECT_EQ(stars[0]->color, ColorRGBA::white());
    EXPECT_TRUE(rate->interactable) << "a star picked: the rate button takes presses";
}

// The last pick counts, not the highest: 5 then 3 opens nothing, 1 then 5 opens the page. The
// prompt hides after the rate button in each case.
TEST_F(UIMaskViewTest, OnlyFiveStarsLeadToTheStorePage) {
    const struct {
        std::vector<int> picks;
        std::vector<std::string> opened;
    } cases[] = {
        {{4}, {}},
        {{5}, {test::kStorePage}},
        {{5, 3}, {}},
        {{1, 5}, {test::kStorePage}},
    };
    for (const auto& c : cases) {
        // The fixture's list would otherwise carry the page opened by {5} into the {5, 3} case,
        // which expects none.
        opened.clear();
        mask->Show(true);
        for (int n : c.picks) mask->RunHandler("onClickRate", n);
        EXPECT_TRUE(mask->RunHandler("onClickRateUS", 0));
        EXPECT_FALSE(mask->IsVisible());
        EXPECT_EQ(opened, c.opened) << c.picks.back();
    }
    mask->Show(true);
    EXPECT_TRUE(mask->RunHandler("onClickClose", 0));
    EXPECT_FALSE(mask->IsVisible());
}
