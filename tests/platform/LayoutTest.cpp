// Widget rectangles from anchors, pivots and offsets scaled to the screen, the drawing
// order, and the hit test on them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

using namespace rf;

namespace {

// Anchors and pivot are fractions, of the parent and of the widget itself, with y growing
// downwards. Position and size are in reference pixels, before the canvas scale is applied.
RectTransform Rt(Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
    RectTransform r;
    r.anchorMin = amin;
    r.anchorMax = amax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

struct LayoutTest : ::testing::Test {
    Scene scene;
    SceneObject* root = nullptr;
    // LayOutWidgets replaces the contents on each call, so a test can pass the same vector again
    // after changing the scene.
    std::vector<LaidOutWidget> laid;

    void SetUp() override {
        root = scene.CreateObject("Canvas");
        // The canvas object gets no RectTransform. Its rectangle is the whole screen, which is
        // what the children's anchors are measured against.
        root->Add<Canvas>();
    }
    SceneObject* Add(const char* name, SceneObject* parent, RectTransform rt) {
        SceneObject* o = scene.CreateObject(name, parent);
        *o->Add<RectTransform>() = rt;
        return o;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const LaidOutWidget& w : laid) n.push_back(w.object->name);
        return n;
    }
};

}  // namespace

TEST(RectTransformTest, PlacesTheRectangleInItsParent) {
    // The non-zero origin and unequal sides expose a mixed-up axis or a forgotten parent offset.
    // In "offsets scale" the anchor point is (600, 1200), the doubled offset moves the pivot to
    // (620, 1160), and half of the 400 x 200 size is taken off to give (420, 1060).
    const Rect parent{100, 200, 1000, 2000};
    const struct {
        const char* what;
        RectTransform rt;
        float scale;
        Rect expected;
    } cases[] = {
        {"centred, fixed size",
         Rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}),
         1,
         {500, 1150, 200, 100}},
        {"offsets scale",
         Rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100}),
         2,
         {420, 1060, 400, 200}},
        {"top centre, pivot at its top",
         Rt({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {200, 100}),
         1,
         {500, 230, 200, 100}},
        {"bottom right corner",
         Rt({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}),
         1,
         {1040, 2140, 50, 50}},
        {"stretched", Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), 3, {100, 200, 1000, 2000}},
        {"stretched with a margin",
         Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}),
         1,
         {120, 230, 960, 1940}},
        {"stretched across, fixed height",
         Rt({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150}),
         1,
         {100, 2050, 1000, 150}},
    };
    // When the anchors are apart, the size is added to the span between them. With a margin of
    // (-40, -60) the width is 1000 - 40 = 960 and the height 2000 - 60 = 1940, and the central
    // pivot splits the margin evenly, giving an origin of (120, 230).
    for (const auto& c : cases) EXPECT_EQ(c.rt.Place(parent, c.scale), c.expected) << c.what;
}

TEST_F(LayoutTest, OneLayoutScalesWithTheScreenWidthOnPhonesAndFitsOthers) {
    // The expected scale is the smaller of w / 1080 and h / 1920, so the reference layout fits on
    // both axes. At 1536 x 2048 the ratios are about 1.42 and 1.07, and the height's is used.
    const struct {
        int w, h;
        float scale;
    } cases[] = {
        {1080, 1920, 1},
        {720, 1280, 720 / 1080.0f},
        {720, 1600, 720 / 1080.0f},
        {1440, 3360, 1440 / 1080.0f},
        {1536, 2048, 2048 / 1920.0f},  // a tablet: the height limits
        {1920, 1080, 1080 / 1920.0f},  // a landscape window
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CanvasScale(*root->Get<Canvas>(), c.w, c.h), c.scale) << c.w << "x" << c.h;

    SceneObject* bar =
        Add("Bar", root, Rt({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 170}, {600, 34}));
    bar->Add<UIImage>();
    LayOutWidgets(scene, 720, 1600, laid);
    ASSERT_EQ(laid.size(), 1u);
    // The scale is 2/3, so the bar is 400 wide and about 22.7 high. Its centre lies at x = 360 and
    // y = 170 * 2/3, about 113.3; taking off half the size gives (160, 102).
    EXPECT_EQ(laid[0].rect, (Rect{160, 102, 400, 34 * (720 / 1080.0f)}));
    EXPECT_EQ(WidgetRect(*bar, 720, 1600), laid[0].rect)
        << "the same rectangle, walking up from the widget";
}

TEST_F(LayoutTest, DrawingOrderIsParentsFirstSiblingsInOrderAndSkipsInactive) {
    SceneObject* panel = Add("Panel", root, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    panel->Add<UIImage>();
    SceneObject* group =
        scene.CreateObject("Group", panel);  // no widget, no rect: passes its parent's on
    // The offset is measured from Panel's corner because Group has no rectangle of its own. Panel
    // fills the screen, so the label ends up at (10, 10).
    Add("Label", group, Rt({0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 50}))->Add<UIText>();
    Add("Button", panel, Rt({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 150}))
        ->Add<UIButton>();
    SceneObject* hidden = Add("Hidden", panel, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    hidden->Add<UIImage>();
    // This object is active itself, so its absence from the list shows that an inactive parent
    // drops what lies below it.
    Add("UnderHidden", hidden, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}))->Add<UIImage>();
    hidden->SetActive(false);
    Add("Disabled", panel, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}))
        ->Add<UIImage>()
        ->SetEnabled(false);

    LayOutWidgets(scene, 1080, 1920, laid);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Panel", "Label", "Button"}));
    EXPECT_EQ(laid[1].rect, (Rect{10, 10, 100, 50}));
    // The button is centred on (540, 960); taking off half of 300 x 150 gives (390, 885).
    EXPECT_EQ(laid[2].rect, (Rect{390, 885, 300, 150}));

    // A second canvas with a lower sort order draws first; one in another scene not at all.
    scene.BeginDeferredWake();
    // Waking is held back until sortOrder is set, because a value assigned after the canvas had
    // woken would come too late for that read.
    SceneObject* back = scene.CreateObject("Back");
    back->Add<Canvas>()->sortOrder = -1;  // read when it wakes
    back->Add<UIImage>();
    scene.EndDeferredWake();
    scene.WakeTree(back);
    Scene other;
    SceneObject* elsewhere = other.CreateObject("Elsewhere");
    elsewhere->Add<Canvas>();
    elsewhere->Add<UIImage>();
    LayOutWidgets(scene, 1080, 1920, laid);
    // Back was created last, so its place at the front comes from the sort order and not from
    // creation order. Its image sits on the canvas object itself, which also counts as a widget.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Back", "Panel", "Label", "Button"}));
}

TEST_F(LayoutTest, APressGoesToTheTopmostControlOrBackdropUnderIt) {
    SceneObject* backdrop = Add("Backdrop", root, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    UIImage* dim = backdrop->Add<UIImage>();
    SceneObject* under = Add("Under", root, Rt({0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}));
    under->Add<UIButton>();
    SceneObject* over = Add("Over", root, Rt({0, 0}, {0, 0}, {0, 0}, {150, 150}, {200, 200}));
    over->Add<UIToggle>();
    // The caption covers the whole toggle and is drawn after it, so the hits on "Over" below also
    // show that text is passed over.
    Add("Caption", over, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}))
        ->Add<UIText>();  // labels take no presses
    LayOutWidgets(scene, 1080, 1920, laid);

    auto hit = [&](float x, float y) {
        const LaidOutWidget* w = HitTest(laid, {x, y});
        return w ? w->object->name : std::string("game");
    };
    // Under spans 100 to 300 on both axes and Over 150 to 350, so this point lies in Under alone,
    // while (200, 200) lies in both.
    EXPECT_EQ(hit(120, 120), "Under");
    EXPECT_EQ(hit(200, 200), "Over") << "the later sibling lies on top";
    EXPECT_EQ(hit(350, 350), "Over") << "edges count";
    EXPECT_EQ(hit(351, 351), "game") << "a plain image lets the press through";
    // No layout runs between this write and the next hit, so HitTest has to see the flag's current
    // value, not one saved when the list was built.
    dim->raycastTarget = true;
    EXPECT_EQ(hit(351, 351), "Backdrop") << "a backdrop holds it back";
    EXPECT_EQ(hit(120, 120), "Under");
    over->SetActive(false);
    // Hiding an object takes it out of the list only when the layout is run again.
    LayOutWidgets(scene, 1080, 1920, laid);
    EXPECT_EQ(hit(200, 200), "Under") << "hidden controls take nothing";
}

TEST_F(LayoutTest, OutsideACanvasThereIsNoRectangle) {
    SceneObject* loose = scene.CreateObject("Loose");
    loose->Add<UIImage>();
    EXPECT_FALSE(WidgetRect(*loose, 1080, 1920));
    LayOutWidgets(scene, 1080, 1920, laid);
    // The fixture's canvas carries no widget, so an empty list means that Loose was left out.
    EXPECT_TRUE(laid.empty());
}

TEST_F(LayoutTest, AGroupFadesScalesAndMovesEverythingUnderIt) {
    SceneObject* panel = Add("Panel", root, Rt({0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}));
    panel->Add<UIImage>();
    CanvasGroup* g = panel->Add<CanvasGroup>();
    g->alpha = 0.5f;
    g->scale = 0.5f;
    g->offset = {20, 0};  // reference pixels: 10 on this half-size screen
    SceneObject* inner = Add("Inner", panel, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    inner->Add<UIText>();
    // Only alpha is set on this nested group, so its scale and offset leave the rectangles below
    // it as the outer group placed them.
    inner->Add<CanvasGroup>()->alpha = 0.5f;
    Add("Corner", inner, Rt({0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40}))->Add<UIImage>();

    LayOutWidgets(scene, 540, 960, laid);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Panel", "Inner", "Corner"}));
    // Laid out at (50, 50, 200, 100), halved about its centre (150, 100), moved 10 right.
    EXPECT_EQ(laid[0].rect, (Rect{110, 75, 100, 50}));
    EXPECT_FLOAT_EQ(laid[0].alpha, 0.5f);
    // The canvas scale of 0.5 for this screen is multiplied by the group's 0.5.
    EXPECT_FLOAT_EQ(laid[0].scale, 0.25f) << "labels below draw at the group's scale";
    EXPECT_EQ(laid[1].rect, laid[0].rect);
    EXPECT_FLOAT_EQ(laid[1].alpha, 0.25f) << "nested groups multiply";
    // The corner is 20 x 20 at (50, 50) before the group acts. It is halved about the panel's
    // centre (150, 100), not its own, which gives (100, 75), and then moves 10 to the right.
    EXPECT_EQ(laid[2].rect, (Rect{110, 75, 10, 10})) << "children follow the move";
    EXPECT_EQ(WidgetRect(*panel, 540, 960), (Rect{50, 50, 200, 100}))
        << "the rectangle the anchors give, before the group's move";
}

TEST_F(LayoutTest, AGroupCanHoldItsControlsBackOrStayDrawnWhileItFadesOut) {
    SceneObject* window = Add("Window", root, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    CanvasGroup* g = window->Add<CanvasGroup>();
    SceneObject* backdrop = Add("Backdrop", window, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    backdrop->Add<UIImage>()->raycastTarget = true;
    SceneObject* button = Add("Button", window, Rt({0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}));
    button->Add<UIButton>();
    SceneObject* off = Add("Off", window, Rt({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}));
    off->Add<UIImage>();
    off->SetActive(false);
    auto hit = [&] {
        // The layout is redone on each call, so the changes to the group and to the window's
        // active state take effect. The tested point lies inside both the button and the backdrop.
        LayOutWidgets(scene, 1080, 1920, laid);
        const LaidOutWidget* w = HitTest(laid, {50, 50});
        return w ? w->object->name : std::string("game");
    };
    EXPECT_EQ(hit(), "Button");
    g->interactable = false;
    EXPECT_EQ(hit(), "Backdrop") << "the control takes nothing; the backdrop still holds presses";

    g->interactable = true;
    window->SetActive(false);
    EXPECT_EQ(hit(), "game");
    EXPECT_TRUE(laid.empty());
    // The flag overrides only the inactive state of the group's own object. Drawing and pressing
    // part ways here: the widgets return to the list, yet HitTest must still refuse them.
    g->drawnWhileInactive = true;
    EXPECT_EQ(hit(), "game") << "drawn while it fades out, it takes no presses";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Backdrop", "Button"}))
        << "its own inactive children stay out";
}
