// The widgets' entries of the draw list: what each widget gives the renderer, in pixels.
#include <gtest/gtest.h>

#include "platform/DrawList.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

using namespace rf;

namespace {

// A canvas with nothing on it. A test adds widgets with Add, calls Build to fill the list, and
// then reads the list by index, so the order in which widgets are added matters.
struct WidgetDrawTest : ::testing::Test {
    Scene scene;
    SceneObject* root = nullptr;
    DrawList list;

    void SetUp() override {
        root = scene.CreateObject("Canvas");
        root->Add<Canvas>();
    }
    SceneObject* Add(const char* name, Vec2 pos, Vec2 size) {
        SceneObject* o = scene.CreateObject(name, root);
        RectTransform* rt = o->Add<RectTransform>();
        // With both anchors and the pivot at zero, the position and size below give the rectangle
        // directly, with no share of the parent's size in it. At half scale {100, 200} and {600,
        // 40} become {50, 100, 300, 20}.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    void Build(int w = 540, int h = 960) {
        // Starts from an empty list, so that after a second Build the indices and counts speak of
        // that build alone.
        list = DrawList{};
        AppendWidgets(scene, w, h, list);
    }
    // The run is counted within the widget; firstRun turns it into an index of the list's shared
    // runs. Begin and length then cut the shared text: in "Level 7two" the second label's run
    // begins at 7 and is 3 long.
    std::string Text(const DrawWidget& d, uint32_t run) const {
        const TextRun& r = list.runs[d.firstRun + run];
        return list.text.substr(r.begin, r.length);
    }
};

}  // namespace

TEST_F(WidgetDrawTest, ImagesAndLabelsInPixelsOfTheScreen) {
    SceneObject* bar = Add("Bar", {100, 200}, {600, 40});
    UIImage* img = bar->Add<UIImage>();
    img->color = {0.2f, 0.4f, 0.6f, 0.8f};
    img->fillAmount = 0.25f;
    img->fillMethod = FillMethod::Horizontal;
    img->cornerRadius = 20;
    UIText* label = bar->Add<UIText>();  // on the same object: drawn after the image
    label->text = "Level <color=#8f4043>7</color>";
    label->fontSize = 60;
    label->alignment = TextAlign::Left;
    label->verticalAlignment = TextVAlign::Top;
    label->bold = true;
    UIText* second = Add("Second", {0, 0}, {10, 10})->Add<UIText>();
    second->text = "two";
    Add("Empty", {0, 0}, {10, 10})->Add<UIText>();  // nothing to draw

    Build();  // half the reference size: everything in reference pixels halves
    // The image and the two labels with text; the label without text adds no entry.
    ASSERT_EQ(list.widgets.size(), 3u);
    const DrawWidget& i = list.widgets[0];
    EXPECT_EQ(i.kind, DrawWidget::Image);
    EXPECT_EQ(i.rect, (Rect{50, 100, 300, 20}));
    EXPECT_EQ(i.color, img->color);
    EXPECT_FLOAT_EQ(i.cornerRadius, 10);
    EXPECT_FLOAT_EQ(i.fillAmount, 0.25f);
    EXPECT_EQ(i.fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(i.sprite, nullptr);

    const DrawWidget& t = list.widgets[1];
    EXPECT_EQ(t.kind, DrawWidget::Text);
    EXPECT_EQ(t.rect, i.rect);
    EXPECT_FLOAT_EQ(t.fontSize, 30);
    EXPECT_EQ(t.align, TextAlign::Left);
    EXPECT_EQ(t.valign, TextVAlign::Top);
    EXPECT_EQ(t.font, FontFace::Bold);
    // The colour tag splits the label in two and leaves no characters of its own in the text.
    ASSERT_EQ(t.runCount, 2u);
    EXPECT_EQ(Text(t, 0), "Level ");
    EXPECT_EQ(Text(t, 1), "7");
    // The tag's three hex pairs are divided by 255; with no fourth pair the alpha is 1.
    EXPECT_EQ(list.runs[t.firstRun + 1].color,
              (ColorRGBA{0x8f / 255.0f, 0x40 / 255.0f, 0x43 / 255.0f, 1}));

    const DrawWidget& t2 = list.widgets[2];
    EXPECT_EQ(t2.font, FontFace::Regular);
    ASSERT_EQ(t2.runCount, 1u);
    EXPECT_EQ(Text(t2, 0), "two") << "a later label's runs point past the earlier text";
    EXPECT_EQ(list.text, "Level 7two");

    label->text = "changed";
    Build();
    EXPECT_EQ(Text(list.widgets[1], 0), "changed") << "a changed text is parsed again";
}

TEST_F(WidgetDrawTest, ButtonsShowTheirStateToTheRenderer) {
    SceneObject* b = Add("Button", {0, 0}, {200, 100});
    b->Add<UIImage>();
    UIButton* button = b->Add<UIButton>();
    // A press handler that takes every press, as the UI does for a control under the finger.
    Input::SetPressHandler(scene.services(), [&](float, float) {
        button->held = true;
        return true;
    });
    Input::Pointer(scene.services(), true, 10, 10);
    Build();
    EXPECT_TRUE(list.widgets[0].pressed) << "held while the finger stays down";
    // Nothing in this test sets held back to false, so the checks below show that the release
    // itself ends the press.
    Input::Pointer(scene.services(), false, 10, 10);
    Build();
    EXPECT_FALSE(list.widgets[0].pressed);
    EXPECT_FALSE(button->held);

    button->interactable = false;
    Build();
    EXPECT_FLOAT_EQ(list.widgets[0].color.a, 0.5f)
        << "a button that takes no presses is drawn faded";
}

TEST_F(WidgetDrawTest, AGroupsOpacityReachesImagesTextRunsAndOutlines) {
    SceneObject* o = Add("Label", {0, 0}, {400, 100});
    o->Add<UIImage>()->color = {1, 1, 1, 0.8f};
    UIText* label = o->Add<UIText>();
    label->text = "a<color=#ff000080>b</color>";
    label->outlineColor = {1, 1, 1, 0.9f};
    label->outlineWidth = 8;
    CanvasGroup* g = o->Add<CanvasGroup>();
    g->alpha = 0.5f;
    g->scale = 2;
    Build();
    ASSERT_EQ(list.widgets.size(), 2u);
    // The group's alpha multiplies the widget's own: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(list.widgets[0].color.a, 0.4f);
    const DrawWidget& t = list.widgets[1];
    EXPECT_FLOAT_EQ(list.runs[t.firstRun].color.a, 0.5f);
    // The tag's fourth pair, 0x80, is 128 / 255 or about 0.502, so half of it is about 0.251,
    // hence the tolerance. The run before it takes the label's own colour, and the outline gives
    // 0.9 * 0.5 = 0.45.
    EXPECT_NEAR(list.runs[t.firstRun + 1].color.a, 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(t.outlineColor.a, 0.45f);
    // Glyphs at the canvas's size (a half-size screen), drawn twice as large.
    EXPECT_FLOAT_EQ(t.fontSize, 24);
    // The outline follows the screen's scale, 8 * 0.5 = 4. The group's scale of 2 is not
    // multiplied into the font size or the outline but handed on separately as textScale.
    EXPECT_FLOAT_EQ(t.outlineWidth, 4);
    EXPECT_FLOAT_EQ(t.textScale, 2);

    g->alpha = 0;
    Build();
    EXPECT_TRUE(list.widgets.empty()) << "a faded-out group draws nothing";
}
