// The GL renderer drawing hand-built draw lists: widgets (rounded rectangles, fills, pressed
// state, text runs, sprites), the background gradient, instanced meshes and the draw-call
// budget, and uploads that follow mesh revisions.
#include <algorithm>
#include <tuple>

#include "drivers/gl/GlApi.h"
#include "fixtures/GlFixture.h"
#include "platform/Render.h"

namespace rf::test {
namespace {

// Builds draw lists in memory, renders them through the fixture's renderer and judges each frame
// by the pixels read back and by the renderer's counters. Small builders make the input (widgets,
// text runs, a camera over rows of quads, boxes), and ink measurements turn a frame into boxes and
// counts that can be compared with a tolerance. A list points at meshes and sprites without owning
// them, so their owners have to stay alive until the draw is over. The renderer and its last
// pixels are shared state within a test: a frame is measured or copied before the next draw
// replaces it, and changed settings are put back.
constexpr ColorRGBA kBg{0.1f, 0.1f, 0.2f, 1};

// Rects are x, y, width, height in pixels with y growing downwards: {40, 60, 120, 80} covers x 40
// to 160 and y 60 to 140, centred on (100, 100). With no sprite set the widget is a plain fill of
// c.
DrawWidget Image(Rect r, ColorRGBA c) {
    DrawWidget w;
    w.kind = DrawWidget::Image;
    w.rect = r;
    w.color = c;
    return w;
}

// A text widget over the given runs of one text, appended to l.
void AddText(DrawList& l, Rect r, float size, TextAlign align,
             std::vector<std::pair<std::string, ColorRGBA>> runs) {
    DrawWidget w;
    w.kind = DrawWidget::Text;
    w.rect = r;
    w.fontSize = size;
    w.align = align;
    // Taken before the loop appends anything, so it is the index of this widget's own first run
    // even when the list already holds the runs of other texts.
    w.firstRun = static_cast<uint32_t>(l.runs.size());
    for (auto& [text, color] : runs) {
        // A run is a start and a length in bytes into the list's shared text. Added to an empty
        // list, "Level ", "7" and "\nDONE" get starts 0, 6 and 7 and lengths 6, 1 and 5.
        l.runs.push_back(
            {static_cast<uint32_t>(l.text.size()), static_cast<uint32_t>(text.size()), color});
        // Appended only after the run is stored, because the run's start is the length of the text
        // before it.
        l.text += text;
    }
    w.runCount = static_cast<uint32_t>(runs.size());
    l.widgets.push_back(w);
}

// The ink of the frame inside r: its bounding box (x0, y0, x1, y1) of pixels unlike kBg.
struct Ink {
    // The box starts inside out, so the first inked pixel sets all four sides. Without ink it
    // stays that way and its widths mean nothing; count 0 tells that case.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};

class GlRendererTest : public GlFixture {
protected:
    // Scans a half-open region, rx1 and ry1 excluded, while the x1 and y1 of the result are the
    // last inked pixels themselves. The tolerance of 40 keeps faint edge pixels that are nearly
    // background from widening the box.
    Ink InkIn(int rx0, int ry0, int rx1, int ry1) const {
        Ink ink;
        for (int y = ry0; y < ry1; ++y)
            for (int x = rx0; x < rx1; ++x)
                if (!Near(At(x, y), kBg, 40)) {
                    ink.x0 = std::min(ink.x0, x);
                    ink.y0 = std::min(ink.y0, y);
                    ink.x1 = std::max(ink.x1, x);
                    ink.y1 = std::max(ink.y1, y);
                    ++ink.count;
                }
        return ink;
    }
};

TEST_F(GlRendererTest, RoundedRectangleFillsItsRectWithTheTintAndCutsItsCorners) {
    DrawList l = Empty();
    l.clearColor = kBg;
    DrawWidget w = Image({40, 60, 120, 80}, {1, 0.5f, 0, 1});
    // The top-left arc is centred on (70, 90). The sample at (42, 62) is about 39 pixels from
    // there, beyond the radius of 30 though inside the rect, while x 45 at y 100 lies on the
    // straight stretch between y 90 and 110.
    w.cornerRadius = 30;
    l.widgets.push_back(w);
    Draw(l);
    EXPECT_TRUE(Near(At(100, 100), {1, 0.5f, 0, 1})) << "centre";
    EXPECT_TRUE(Near(At(45, 100), {1, 0.5f, 0, 1})) << "left edge, between the corners";
    EXPECT_TRUE(Near(At(42, 62), kBg)) << "top-left corner lies outside the rounding";
    EXPECT_TRUE(Near(At(30, 100), kBg)) << "left of the rect";
    EXPECT_TRUE(Near(At(100, 145), kBg)) << "below the rect";
}

TEST_F(GlRendererTest, FillsDrawTheirShareOfTheImage) {
    // The rect's centre is (120, 160). Half a horizontal fill ends at x 120, which the samples at
    // 115 and 125 bracket. The radial samples lie 20 pixels sideways and 30 up or down from the
    // centre, one in each quadrant.
    struct Case {
        const char* what;
        FillMethod method;
        // The last case gives 0.3 together with FillMethod::None and still expects the whole rect
        // filled: the amount counts only when there is a fill method.
        float amount;
        std::vector<std::pair<int, int>> filled,
            empty;  // points in the 100 x 100 rect at (70, 110)
    } cases[] = {
        {"horizontal half",
         FillMethod::Horizontal,
         0.5f,
         {{80, 160}, {115, 160}},
         {{125, 160}, {165, 160}}},
        {"horizontal none", FillMethod::Horizontal, 0.0f, {}, {{80, 160}, {165, 160}}},
        // Radial: clockwise from the top, so a quarter is the top-right quadrant.
        {"radial quarter",
         FillMethod::Radial,
         0.25f,
         {{140, 130}},
         {{100, 130}, {140, 190}, {100, 190}}},
        {"radial three quarters",
         FillMethod::Radial,
         0.75f,
         {{140, 130}, {140, 190}, {100, 190}},
         {{100, 130}}},
        {"full", FillMethod::None, 0.3f, {{80, 120}, {160, 200}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList l = Empty();
        l.clearColor = kBg;
        DrawWidget w = Image({70, 110, 100, 100}, {0, 1, 0, 1});
        w.fillMethod = c.method;
        w.fillAmount = c.amount;
        l.widgets.push_back(w);
        Draw(l);
        for (auto [x, y] : c.filled) EXPECT_TRUE(Near(At(x, y), {0, 1, 0, 1})) << x << "," << y;
        for (auto [x, y] : c.empty) EXPECT_TRUE(Near(At(x, y), kBg)) << x << "," << y;
    }
}

TEST_F(GlRendererTest, PressedButtonIsDarkerAndTintKeepsAlpha) {
    DrawList l = Empty();
    // Opaque black makes the blend easy to predict: white at alpha 0.5 over it gives 255 * 0.5,
    // about 128.
    l.clearColor = {0, 0, 0, 1};
    l.widgets.push_back(Image({10, 10, 100, 60}, {1, 1, 1, 1}));
    DrawWidget pressed = Image({130, 10, 100, 60}, {1, 1, 1, 1});
    pressed.pressed = true;
    l.widgets.push_back(pressed);
    l.widgets.push_back(Image({10, 100, 100, 60}, {1, 1, 1, 0.5f}));
    Draw(l);
    Pixel up = At(60, 40), down = At(180, 40), half = At(60, 130);
    // Only a clear darkening is asked for, more than 20 of 255, so the exact shade of a pressed
    // button can change without breaking this.
    EXPECT_GT(up.r, down.r + 20);
    EXPECT_NEAR(half.r, 128, 6) << "half-transparent white over black";
}

TEST_F(GlRendererTest, TextRunsKeepTheirColoursAndGrowWithTheFontSize) {
    DrawList l = Empty();
    l.clearColor = kBg;
    AddText(l, {0, 20, kW, 60}, 40, TextAlign::Center,
            {{"88", {1, 1, 1, 1}}, {"88", {1, 0, 0, 1}}});
    Draw(l);
    Ink ink = InkIn(0, 0, kW, 100);
    // Ends the test when hardly anything was drawn, since the loops and midpoints below rely on a
    // real ink box.
    ASSERT_GT(ink.count, 200);
    EXPECT_NEAR((ink.x0 + ink.x1) / 2, kW / 2, 6) << "centred";
    EXPECT_GE(ink.y0, 20);
    EXPECT_LE(ink.y1, 80);
    // The white run on the left, the red one on the right.
    int whiteLeft = 0, redRight = 0, redLeft = 0;
    // Both runs spell the same glyphs in the same size, so centred text puts the border between
    // them at kW / 2. The strict colour limits count only fully covered pixels and skip blended
    // edges, which is why the number of red pixels on the left can be exactly zero.
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x) {
            Pixel p = At(x, y);
            bool white = p.r > 200 && p.g > 200 && p.b > 200,
                 red = p.r > 200 && p.g < 60 && p.b < 60;
            if (x < kW / 2 && white) ++whiteLeft;
            if (x >= kW / 2 && red) ++redRight;
            if (x < kW / 2 && red) ++redLeft;
        }
    EXPECT_GT(whiteLeft, 50);
    EXPECT_GT(redRight, 50);
    EXPECT_EQ(redLeft, 0);

    DrawList big = Empty();
    big.clearColor = kBg;
    AddText(big, {0, 20, kW, 60}, 20, TextAlign::Left, {{"88", {1, 1, 1, 1}}});
    // This text's rect begins at y 120 and the small one's ends at y 80, so the two regions
    // measured below cannot pick up each other's ink.
    AddText(big, {0, 120, kW, 120}, 80, TextAlign::Left, {{"88", {1, 1, 1, 1}}});
    Draw(big);
    Ink small = InkIn(0, 0, kW, 100), large = InkIn(0, 110, kW, kH);
    ASSERT_GT(small.count, 20);
    EXPECT_LT(small.x0, 6) << "left aligned";
    // Font size 80 against 20 should give four times the width. The tolerance of 0.5 leaves room
    // for whole-pixel edges, which weigh most on the small text.
    float ratio = static_cast<float>(large.x1 - large.x0) / static_cast<float>(small.x1 - small.x0);
    EXPECT_NEAR(ratio, 4.0f, 0.5f) << "glyphs drawn at their size";
}

TEST_F(GlRendererTest, AnOutlineIsAnEvenBandOfItsColourRoundTheGlyphsUnderThem) {
    DrawList plain = Empty();
    plain.clearColor = kBg;
    AddText(plain, {0, 60, kW, 120}, 60, TextAlign::Center, {{"08", {1, 0, 0, 1}}});
    Draw(plain);
    Ink bare = InkIn(0, 0, kW, kH);
    // The number of solid red pixels without an outline is the reference for the outlined frame: a
    // band painted over the glyphs instead of under them would lower it.
    int redBare = 0;
    for (int y = bare.y0; y <= bare.y1; ++y)
        for (int x = bare.x0; x <= bare.x1; ++x) redBare += At(x, y).r > 200 && At(x, y).g < 60;

    // A copy of the same list, so that placement is identical and the outline is the only
    // difference between the two frames.
    DrawList l = plain;
    l.widgets.back().outlineColor = {1, 1, 1, 1};
    l.widgets.back().outlineWidth = 5;
    Draw(l);
    Ink ink = InkIn(0, 0, kW, kH);
    EXPECT_NEAR(bare.x0 - ink.x0, 5, 1.5f) << "5 pixels out on every side";
    EXPECT_NEAR(ink.x1 - bare.x1, 5, 1.5f);
    EXPECT_NEAR(bare.y0 - ink.y0, 5, 1.5f);
    EXPECT_NEAR(ink.y1 - bare.y1, 5, 1.5f);
    int red = 0, white = 0;
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x) {
            Pixel p = At(x, y);
            red += p.r > 200 && p.g < 60;
            white += p.r > 230 && p.g > 230 && p.b > 230;
        }
    EXPECT_NEAR(red, redBare, redBare / 20) << "the glyphs lie on top, whole";
    EXPECT_GT(white, red) << "a band round them";
    // Three pixels in from the band's outer edge, level with the glyphs' middle: white.
    int mid = (bare.y0 + bare.y1) / 2;
    // The band is 5 pixels wide, so 3 pixels in is still inside it; this works at mid height
    // because the first glyph, a 0, reaches furthest left there. Red is high on the glyphs too, so
    // it is the blue check on the next line that tells the band from a glyph.
    EXPECT_GT(At(ink.x0 + 3, mid).r, 230);
    EXPECT_GT(At(ink.x0 + 3, mid).b, 230);
}

TEST_F(GlRendererTest, ScaledTextKeepsItsShapeAndGrowsAboutItsCentre) {
    DrawList l = Empty();
    l.clearColor = kBg;
    AddText(l, {0, 100, kW, 100}, 40, TextAlign::Center, {{"88", {1, 1, 1, 1}}});
    Draw(l);
    Ink one = InkIn(0, 0, kW, kH);
    // The font size stays at 40 and only the scale changes. Growth moves every edge of the ink, so
    // the checks compare the ratio of the widths and the midpoints of the two boxes.
    l.widgets.back().textScale = 1.5f;
    Draw(l);
    Ink big = InkIn(0, 0, kW, kH);
    EXPECT_NEAR(static_cast<float>(big.x1 - big.x0) / static_cast<float>(one.x1 - one.x0), 1.5f,
                0.1f);
    EXPECT_NEAR((big.y0 + big.y1) / 2, (one.y0 + one.y1) / 2, 2) << "about the rect's centre";
    EXPECT_NEAR((big.x0 + big.x1) / 2, (one.x0 + one.x1) / 2, 2);
}

TEST_F(GlRendererTest, TextSitsAtTheTopMiddleOrBottomOfItsRect) {
    // The rect runs from y 40 to 300. The three bands do not overlap, so a glyph drawn with the
    // wrong alignment cannot pass: the top band starts at the rect's top, the middle one surrounds
    // its centre at 170 and the bottom one ends at its lower edge.
    for (auto [valign, lo, hi] : {std::tuple{TextVAlign::Top, 40, 110},
                                  {TextVAlign::Middle, 130, 210},
                                  {TextVAlign::Bottom, 230, 300}}) {
        SCOPED_TRACE(static_cast<int>(valign));
        DrawList l = Empty();
        l.clearColor = kBg;
        AddText(l, {0, 40, kW, 260}, 40, TextAlign::Center, {{"8", {1, 1, 1, 1}}});
        l.widgets.back().valign = valign;
        Draw(l);
        Ink ink = InkIn(0, 0, kW, kH);
        ASSERT_GT(ink.count, 50);
        EXPECT_GE(ink.y0, lo);
        EXPECT_LE(ink.y1, hi);
    }
}

TEST_F(GlRendererTest, MultiLineTextStacksItsLines) {
    DrawList l = Empty();
    l.clearColor = kBg;
    // The first line is made of two runs and the line break is the first character of the third,
    // so the layout has to carry on across run borders and break inside a run.
    AddText(l, {0, 40, kW, 200}, 36, TextAlign::Center,
            {{"Level ", {1, 1, 1, 1}}, {"7", {1, 0, 0, 1}}, {"\nDONE", {1, 1, 1, 1}}});
    Draw(l);
    // The rect covers y 40 to 240, so 140 is its middle and the two regions are its upper and
    // lower halves.
    Ink top = InkIn(0, 40, kW, 140), bottom = InkIn(0, 140, kW, 240);
    EXPECT_GT(top.count, 100);
    EXPECT_GT(bottom.count, 100);
}

TEST_F(GlRendererTest, SpriteImageIsTintedTexture) {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 2;
    // Row 0 is the bottom: bottom row red, top row blue.
    tex->pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Sprite sprite;
    sprite.texture = tex;
    sprite.rect = {0, 0, 2, 2};
    DrawList l = Empty();
    l.clearColor = {0, 0, 0, 1};
    DrawWidget w = Image({20, 20, 200, 200}, {1, 1, 1, 1});
    // The widget keeps the address of a local sprite, which must outlive the draw. The texture's
    // id and revision are filled in beside it, as the list carries them separately from the
    // pointer.
    w.sprite = &sprite;
    w.spriteTextureId = tex->id();
    w.spriteTextureRevision = tex->revision();
    l.widgets.push_back(w);
    Draw(l);
    // The image covers y 20 to 220. Both samples keep 80 pixels away from the seam at y 120, where
    // filtering can mix the two rows.
    Pixel top = At(120, 40), bottom = At(120, 200);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 60);
    EXPECT_GT(bottom.r, 200);
    EXPECT_LT(bottom.b, 60);
}

TEST_F(GlRendererTest, SpritesOfDifferentTexturesKeepTheirOwn) {
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 1;
        t->pixels = {r, g, b, 255};
        return t;
    };
    auto red = solid(255, 0, 0), blue = solid(0, 0, 255);
    Sprite a, b;
    a.texture = red;
    b.texture = blue;
    a.rect = b.rect = {0, 0, 1, 1};
    for (bool ids : {true, false}) {  // with the entries' texture ids, and left out
        SCOPED_TRACE(ids);
        DrawList l = Empty();
        for (auto [sprite, x] : {std::pair{&a, 20.0f}, {&b, 130.0f}}) {
            DrawWidget w = Image({x, 20, 90, 90}, {1, 1, 1, 1});
            w.sprite = sprite;
            // In the second pass the id keeps its default, the same for both widgets. The renderer
            // must then still tell the textures apart by the sprites, or both squares would share
            // one batch and one colour.
            if (ids) w.spriteTextureId = sprite->texture->id();
            l.widgets.push_back(w);
        }
        Draw(l);
        EXPECT_TRUE(Near(At(65, 65), {1, 0, 0, 1}));
        EXPECT_TRUE(Near(At(175, 65), {0, 0, 1, 1}));
        EXPECT_EQ(renderer_->stats().uiCalls, 2) << "one batch per texture";
    }
}

TEST_F(GlRendererTest, GradientRunsFromColor0AtTheBottomToColor1AtTheTop) {
    DrawList l = Empty();
    DrawMesh bg;
    // No mesh is attached: this shading needs only its two colours and covers the whole picture.
    // The outermost rows are sampled with a small tolerance because pixel centres lie just inside
    // the ends of the gradient.
    bg.shading = Shading::Gradient;
    bg.color0 = {1, 0, 0, 1};
    bg.color1 = {0, 0, 1, 1};
    l.meshes.push_back(bg);
    Draw(l);
    EXPECT_TRUE(Near(At(kW / 2, kH - 1), {1, 0, 0, 1}, 8));
    EXPECT_TRUE(Near(At(kW / 2, 0), {0, 0, 1, 1}, 8));
}

// A ring-like scene: n segments of two meshes under a camera, with a lit colour each.
struct RingScene {
    // Two meshes of the same shape but separate objects with their own ids, so instances of a and
    // of b end up in separate draw calls. Lists made here hold plain pointers to them, so the
    // scene must outlive its lists.
    std::shared_ptr<Mesh> a = std::make_shared<Mesh>(), b = std::make_shared<Mesh>();
    RingScene() {
        for (auto* m : {a.get(), b.get()}) {
            m->SetVertices(
                {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
            m->triangles = {0, 1, 2, 0, 2, 3};
            // Normals are worked out from the vertices and triangles, so both have to be set
            // first.
            m->RecalculateNormals();
        }
    }
    DrawList List(int w, int h, int rings) const {
        DrawList l;
        l.width = w;
        l.height = h;
        // Looking down at the origin from above and in front.
        Mat4 view = Mat4::TRS({0, 0, -12}, FromEulerDeg({-60, 0, 0}), {1, 1, 1});
        l.camera.view = view;
        // Half the vertical view angle is 30 degrees, so f is about 1.73 and the full angle 60.
        // The depth entries below put the near plane at about 0.1 and the far plane at about 100;
        // m[2][3] = -1 with m[3][3] = 0 makes w the distance in front of the camera.
        float f = 1 / std::tan(30 * kDeg2Rad);
        Mat4 p;
        p.m[0][0] = f * h / w;
        p.m[1][1] = f;
        p.m[2][2] = -1.002f;
        p.m[2][3] = -1;
        p.m[3][2] = -0.2f;
        p.m[3][3] = 0;
        l.camera.projection = p;
        // The camera's place in the world is the point the view matrix takes to the origin, hence
        // the inverse applied to zero. Deriving it keeps the position in step with the view.
        l.camera.position = view.Inverse().MultiplyPoint3x4({});
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < 10; ++s) {
                DrawMesh m;
                // Segments 0, 3, 6 and 9 of each ring use b and the dark colour, the other six use
                // a and yellow. Neighbours in the list therefore often differ in mesh, and few
                // draw calls are possible only if instances are grouped by mesh.
                const Mesh* mesh = (s % 3 == 0) ? b.get() : a.get();
                m.mesh = mesh;
                m.meshId = mesh->id();
                // Id and revision are copied when the list is built. After a mesh changes, a new
                // list has to be made for the renderer to see the new revision.
                m.meshRevision = mesh->revision();
                m.world = Mat4::TRS({static_cast<float>(s) - 4.5f, -0.2f * r, 0}, Quat{},
                                    {0.8f, 0.8f, 0.8f});
                m.color =
                    s % 3 == 0 ? ColorRGBA{0.05f, 0.05f, 0.08f, 1} : ColorRGBA{1, 0.8f, 0.1f, 1};
                l.meshes.push_back(m);
            }
        return l;
    }
};

TEST_F(GlRendererTest, SixtyRingsAndAHudStayWithinTheDrawCallBudget) {
    RingScene scene;
    DrawList l = scene.List(kW, kH, 60);
    DrawMesh bg;
    bg.shading = Shading::Gradient;
    // Both ends have the background colour, so the count of pixels unlike kBg at the end of the
    // test measures the scene and the widgets but not the gradient.
    bg.color0 = bg.color1 = kBg;
    l.meshes.insert(l.meshes.begin(), bg);
    for (int i = 0; i < 20; ++i)
        l.particles.push_back({{0, 0, static_cast<float>(i) * 0.1f}, 0.2f, {1, 1, 1, 1}});
    l.shadows.push_back({{0, 0.01f, 0}, 0.3f, 0.4f});
    for (int i = 0; i < 12; ++i) l.widgets.push_back(Image({10.0f * i, 10, 8, 8}, {1, 1, 1, 1}));
    AddText(l, {0, 40, kW, 40}, 30, TextAlign::Center, {{"123", {1, 1, 1, 1}}});
    Draw(l);
    const gl::FrameStats& st = renderer_->stats();
    // 60 rings of 10 segments make 600. The gradient, shadows and particles are not part of this
    // sum.
    EXPECT_EQ(st.instances + st.culled, 600)
        << "every mesh drawn or, wholly outside the view, left out";
    EXPECT_GT(st.instances, 200);
    // The limit of 20 is the budget itself; the exact count after it notices a batch splitting
    // long before the budget is used up.
    EXPECT_LE(st.sceneCalls, 20);
    EXPECT_EQ(st.sceneCalls, 5)
        << "gradient, one call per mesh, a batch for the shadows and one for the particles";
    EXPECT_LE(st.uiCalls, 10);
    EXPECT_EQ(st.uiCalls, 2) << "the images, then the text";
    // The lit segments show their colour (yellow), the dark ones stay dark.
    EXPECT_GT(CountNot(kBg, 0, 0, kW, kH), 1000);
}

TEST_F(GlRendererTest, MeshesUploadOnceAndAgainWhenTheirRevisionMoves) {
    RingScene scene;
    Draw(scene.List(kW, kH, 2));
    Draw(scene.List(kW, kH, 2));
    // The upload counter covers the last frame only. The second list is a new object with the same
    // mesh ids and revisions, so a cache that goes by those has nothing to send.
    EXPECT_EQ(renderer_->stats().uploads, 0) << "cached";
    // Four vertices again, so the triangle indices stay valid. Only a gets a new revision while b
    // remains cached, hence exactly one upload.
    scene.a->SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    Draw(scene.List(kW, kH, 2));
    EXPECT_EQ(renderer_->stats().uploads, 1);
}

// The browser build compiles the same shaders as GLSL ES 3.00; desktop OpenGL 4.3 and later
// (Mesa's here) accepts that dialect too, so the ES sources are checked on the same context.
TEST_F(GlRendererTest, ShadersAlsoBuildAsGlslEs300AndDrawTheSame) {
    RingScene scene;
    DrawList l = scene.List(kW, kH, 3);
    l.clearColor = kBg;
    AddText(l, {0, 20, kW, 60}, 40, TextAlign::Center, {{"12", {1, 1, 1, 1}}});
    // A radius of 40 on an 80 x 80 rect makes a full disc, of which the radial fill shows 60 %.
    // One widget thus takes the rounding and the fill through the ES shaders together.
    DrawWidget meter = Image({80, 200, 80, 80}, {1, 0, 0, 1});
    meter.fillMethod = FillMethod::Radial;
    meter.fillAmount = 0.6f;
    meter.cornerRadius = 40;
    l.widgets.push_back(meter);
    Draw(l);
    // Counted now because the ES renderer's picture is read into the same pixel buffer below.
    int desktop = CountNot(kBg, 0, 0, kW, kH);
    {
        // A second renderer on the fixture's context, with the flag that selects the ES sources.
        // The inner scope destroys it while that context still exists.
        gl::GlRenderer es(TestFonts(), true);
        ASSERT_EQ(es.error(), "");
        es.Draw(l);
        int w = 0, h = 0;
        ASSERT_TRUE(es.ReadPixels(pixels_, w, h));
        window_->Swap();
    }
    EXPECT_NEAR(CountNot(kBg, 0, 0, kW, kH), desktop, desktop / 50 + 10);
}

TEST_F(GlRendererTest, QualityLevelsAllDrawTheSameScene) {
    RingScene scene;
    std::vector<int> inked;
    for (int level = 0; level < Quality::levelCount(); ++level) {
        SCOPED_TRACE(gl::DescribeQuality(level));
        DrawList l = scene.List(kW, kH, 3);
        l.qualityLevel = level;
        l.clearColor = kBg;
        Draw(l);
        inked.push_back(CountNot(kBg, 0, 0, kW, kH));
    }
    // The last level is the reference. Lower levels render the 3D part at a smaller resolution,
    // which shifts edges, so a tenth of the count plus 20 pixels is allowed.
    for (int n : inked) EXPECT_NEAR(n, inked.back(), inked.back() / 10 + 20);
    EXPECT_GT(inked.back(), 500);
}

// A unit box, six faces of their own four corners (so the faces meet at copies of the corners),
// wound counter-clockwise seen from outside, or from inside when inward.
std::shared_ptr<Mesh> Box(bool inward) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    // Each row is a face's normal followed by two directions along the face, ordered so that their
    // cross product is the normal. Swapping the two would turn that face's winding round and leave
    // the box inconsistent.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& [n, u, w] : faces) {  // u x w = n
        int base = static_cast<int>(v.size());
        Vec3 c = n * 0.5f, hu = u * 0.5f, hw = w * 0.5f;
        // For the first row the corners are (0.5, -0.5, -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5)
        // and (0.5, -0.5, 0.5); the triangle 0, 1, 2 then faces +x, outwards.
        v.insert(v.end(), {c - hu - hw, c + hu - hw, c + hu + hw, c - hu + hw});
        // Swapping the last two indices of each triangle reverses the winding while the corners
        // stay the same.
        if (inward)
            m->triangles.insert(m->triangles.end(),
                                {base, base + 2, base + 1, base, base + 3, base + 2});
        else
            m->triangles.insert(m->triangles.end(),
                                {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->SetVertices(v);
    m->RecalculateNormals();
    return m;
}

// One opaque copy of mesh.
DrawMesh Instance(const Mesh& mesh, const Mat4& world, ColorRGBA color) {
    DrawMesh m;
    // Only the address is stored, so the caller keeps the mesh alive until the list has been
    // drawn.
    m.mesh = &mesh;
    m.meshId = mesh.id();
    m.meshRevision = mesh.revision();
    m.world = world;
    m.color = color;
    return m;
}

// Closed meshes lose their insides, never their outsides: a grey box, wound either way and
// mirrored or not, hides a green quad inside it (seen through the box's culled front, the quad
// would show in front of the far walls).
TEST_F(GlRendererTest, ClosedMeshesShowOnlyTheirOutsideHoweverTheyWindOrAreMirrored) {
    RingScene scene;
    // A negative scale on one axis reverses the winding on screen just as inward triangles do, and
    // the two together cancel out. All four combinations are needed to show that both are taken
    // into account.
    struct Case {
        bool inward, mirrored;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inward ? "wound inward" : "wound outward") +
                     (c.mirrored ? ", mirrored" : ""));
        std::shared_ptr<Mesh> box = Box(c.inward);
        DrawList l = scene.List(kW, kH, 0);
        l.clearColor = kBg;
        // The box reaches 1.5 from the centre on each axis and the quad's corners lie about 1.41
        // from it, so the quad stays inside even with the box turned by 30 degrees.
        l.meshes = {Instance(*box,
                             Mat4::TRS({0, 0, 0}, FromEulerDeg({0, 30, 0}),
                                       {c.mirrored ? -3.0f : 3.0f, 3, 3}),
                             {0.5f, 0.5f, 0.5f, 1}),
                    Instance(*scene.a, Mat4::TRS({0, 0, 0}, Quat{}, {2, 1, 2}), {0, 1, 0, 1})};
        Draw(l);
        int grey = 0, green = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Pixel p = At(x, y);
                // Green is recognised by its lead over the other two channels, not by its
                // brightness, so a shaded quad still counts.
                if (p.g > p.r + 60 && p.g > p.b + 60)
                    ++green;
                else if (!Near(p, kBg, 24))
                    ++grey;
            }
        EXPECT_GT(grey, 1000) << "the box";
        EXPECT_EQ(green, 0) << "the quad inside";
    }
    // Without the box the quad shows, from above and from below.
    for (float flip : {1.0f, -1.0f}) {
        DrawList l = scene.List(kW, kH, 0);
        l.clearColor = kBg;
        // The quad lies in the plane y = 0, so a y scale of -1 leaves its corners in place but
        // makes the transform a mirrored one. An open mesh must show either way, unlike the far
        // side of a closed one.
        l.meshes = {Instance(*scene.a, Mat4::TRS({0, 0, 0}, Quat{}, {2, flip, 2}), {0, 1, 0, 1})};
        Draw(l);
        int green = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Pixel p = At(x, y);
                if (p.g > p.r + 60 && p.g > p.b + 60) ++green;
            }
        EXPECT_GT(green, 500) << (flip > 0 ? "from above" : "from below");
    }
}

// Meshes wholly outside the view are left out, and only those: a box moved in small steps
// across the screen's edges (left and right, top and bottom) and past the camera is left out
// only where, drawn as a decal (which is never left out), it leaves no ink.
TEST_F(GlRendererTest, MeshesOutsideTheViewAreLeftOutAndOnlyThose) {
    RingScene scene;
    std::shared_ptr<Mesh> box = Box(false);
    std::vector<Vec3> places;
    for (float x = 3; x <= 9; x += 0.15f) places.insert(places.end(), {{x, 0, 0}, {-x, 0, 0}});
    // Steps far smaller than the box make some positions fall just inside and just outside an
    // edge, where a wrong bound would show.
    for (float z = 4; z <= 14; z += 0.2f) places.insert(places.end(), {{0, 0, z}, {0, 0, -z}});
    for (float y = -4; y <= 14; y += 2)
        places.push_back({0, y, -14});  // towards and past the camera
    int culled = 0, drawn = 0;
    for (Vec3 at : places) {
        DrawList l = scene.List(kW, kH, 0);
        l.clearColor = kBg;
        DrawMesh m = Instance(*box, Mat4::TRS(at, FromEulerDeg({20, 35, 0}), {1.5f, 1.5f, 1.5f}),
                              {1, 1, 1, 1});
        // Each place is drawn twice: first with the shading that is never left out, to learn
        // whether the box would be visible, then lit, to learn whether the renderer left it out.
        m.shading = Shading::Transparent;
        l.meshes = {m};
        Draw(l);
        // Counted before the second draw replaces the pixels. The tolerance of 8 is tighter than
        // usual, so that even a faint sliver of the box counts as visible.
        int ink = CountNot(kBg, 0, 0, kW, kH, 8);
        l.meshes[0].shading = Shading::Lit;
        Draw(l);
        // The list holds a single mesh, so the counter is 0 or 1. A box that is drawn without
        // leaving ink is accepted, since the bounds may be generous; the minimum counts at the end
        // make sure that both outcomes really occur.
        if (renderer_->stats().culled == 1) {
            ++culled;
            EXPECT_EQ(ink, 0) << "left out at " << at.x << ", " << at.y << ", " << at.z;
        } else {
            ++drawn;
        }
    }
    EXPECT_GT(culled, 40);
    EXPECT_GT(drawn, 40);
}

// Pixels per layout pixel: above two (a phone's screen) the 3D part renders at two per layout
// pixel, without multisampling, times the level's share; at two and below the level alone counts.
TEST(GlQualityTest, DenseScreensRenderTheSceneAtTwoPixelsPerLayoutPixel) {
    // At ratio 2.5 level 2 gets 2 / 2.5 = 0.8 and loses its multisampling; at ratio 3 level 1 gets
    // 0.85 * 2 / 3, about 0.57. Ratio 2 itself is not above the limit and keeps the level's own
    // scale and samples.
    struct Case {
        int level;
        float ratio;
        float scale;
        int samples;
    } cases[] =
        {
            {2, 1, 1.0f, 4},     {1, 1, 0.85f, 2},         {0, 1, 0.7f, 0},
            {2, 2, 1.0f, 4},     {1, 2, 0.85f, 2},         {2, 2.5f, 0.8f, 0},
            {2, 3, 2.0f / 3, 0}, {1, 3, 0.85f * 2 / 3, 0}, {0, 3, 0.7f * 2 / 3, 0},
            {2, 4, 0.5f, 0},     {2, 0, 1.0f, 4},  // an unknown ratio counts as the desktop's
        };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", ratio " + std::to_string(c.ratio));
        gl::QualitySettings q = gl::QualityFor(c.level, c.ratio);
        EXPECT_NEAR(q.resolutionScale, c.scale, 1e-5);
        EXPECT_EQ(q.samples, c.samples);
        EXPECT_EQ(q.particleShare, gl::QualityFor(c.level).particleShare)
            << "particles follow the level only";
    }
    EXPECT_EQ(gl::DescribeQuality(2, 3),
              "level 2 (3D at 67 % resolution, no multisampling, 100 % of the particles)");
}

// On a phone's screen, or when frames come too slowly (the scene scale), the scene renders
// smaller and is scaled up: the same picture but for the edges, while the widgets keep every
// pixel.
TEST_F(GlRendererTest, ASceneRenderedSmallerIsScaledUpAndWidgetsStaySharp) {
    RingScene scene;
    auto list = [&] {
        DrawList l = scene.List(kW, kH, 3);
        DrawMesh bg;
        bg.shading = Shading::Gradient;
        bg.color0 = {0.3f, 0.1f, 0.1f, 1};
        bg.color1 = {0.1f, 0.1f, 0.3f, 1};
        l.meshes.push_back(bg);
        // The odd left and top edges matter: at half resolution columns 40 and 41 would share one
        // pixel, so a clean edge between them shows that the widget was not drawn at the scene's
        // reduced size.
        l.widgets.push_back(Image({41, 61, 120, 80}, {0, 1, 0, 1}));
        return l;
    };
    Draw(list());
    // A copy, because later draws overwrite the fixture's pixels.
    const std::vector<uint8_t> dense = pixels_;
    struct Case {
        float pixelRatio, sceneScale;
    } cases[] = {{3, 1}, {1, 0.5f}, {3, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pixel ratio " + std::to_string(c.pixelRatio) + ", scene scale " +
                     std::to_string(c.sceneScale));
        renderer_->SetPixelRatio(c.pixelRatio);
        renderer_->SetSceneScale(c.sceneScale);
        Draw(list());
        // The settings outlast a draw, so they are put back to 1 at once and the next case starts
        // from the same state.
        renderer_->SetPixelRatio(1);
        renderer_->SetSceneScale(1);
        int differ = 0;
        for (size_t i = 0; i < dense.size(); i += 4) {
            int d = 0;
            // A pixel's difference is the largest of its red, green and blue differences; alpha,
            // the fourth byte, is left out.
            for (int k = 0; k < 3; ++k)
                d = std::max(d, std::abs(int(dense[i + k]) - int(pixels_[i + k])));
            if (d > 48) ++differ;
        }
        EXPECT_LT(differ, kW * kH / 50) << "only edges may move";
        // The gradient's ends differ by at most 0.2, or 51 of 255, in a channel, hence the
        // tolerance of 60: the background should not pass for the scene.
        EXPECT_GT(CountNot({0.3f, 0.1f, 0.1f, 1}, 0, 0, kW, kH, 60), kW * kH / 20)
            << "the scene is there";
        EXPECT_TRUE(Near(At(41, 100), {0, 1, 0, 1})) << "the widget's first column";
        EXPECT_FALSE(Near(At(40, 100), {0, 1, 0, 1}, 100)) << "and nothing left of it";
        EXPECT_TRUE(Near(At(100, 61), {0, 1, 0, 1}));
        EXPECT_FALSE(Near(At(100, 60), {0, 1, 0, 1}, 100));
    }
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

TEST(GlDrawableTest, AWindowBeyondTheLimitGetsTheLargestDrawingOfItsShape) {
    // The longer side is cut to the limit and the other follows in proportion: 1000 x 30000
    // becomes 1000 * 8192 / 30000, about 273, by 8192. A side never shrinks to zero: 100000 x 1
    // keeps a height of 1.
    struct Case {
        int w, h, max, fitW, fitH;
    } cases[] = {
        {540, 960, 8192, 540, 960},       {8192, 8192, 8192, 8192, 8192},
        {20000, 20000, 8192, 8192, 8192}, {16384, 8000, 8192, 8192, 4000},
        {1000, 30000, 8192, 273, 8192},   {100000, 1, 8192, 8192, 1},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        gl::FitDrawable(c.w, c.h, c.max, w, h);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
}

// A window larger than the drawing: the game draws at its own size (what a screenshot reads),
// and the picture is scaled over the whole window.
TEST_F(GlRendererTest, ADrawingSmallerThanTheWindowIsScaledOverIt) {
    constexpr int w = kW / 2, h = kH / 2;
    DrawList l;
    l.width = w;
    l.height = h;
    l.widgets.push_back(Image({0, 0, w, h}, {0, 0, 1, 1}));              // blue everywhere
    l.widgets.push_back(Image({w / 2, 0, w / 2, h / 2}, {1, 0, 0, 1}));  // red top right
    // From here the window is twice the drawing in each direction. The setting stays with the
    // renderer, so it is reset to 0, 0 once the pixels have been read.
    renderer_->SetWindowSize(kW, kH);
    renderer_->Draw(l);
    std::vector<uint8_t> drawing;
    int dw = 0, dh = 0;
    ASSERT_TRUE(renderer_->ReadPixels(drawing, dw, dh));
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    std::vector<uint8_t> window(static_cast<size_t>(kW) * kH * 4);
    // Framebuffer 0 is the window itself, not the drawing that ReadPixels returned. It has to be
    // read before the swap, after which the back buffer's contents are undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    window_->Swap();
    renderer_->SetWindowSize(0, 0);
    // GL's rows run bottom up: the window's top right quarter is red, the rest blue.
    auto at = [&](int x, int y) {
        // Turns a row counted from the top into GL's row counted from the bottom: y = 0 reads row
        // kH - 1.
        const uint8_t* p = &window[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(Near(at(kW * 3 / 4, kH / 4), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(at(kW / 4, kH / 4), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(at(kW * 3 / 4, kH * 3 / 4), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(at(kW - 1, 0), {1, 0, 0, 1})) << "the scaled picture reaches the corner";
    // No flip here, as ReadPixels delivers the top row first: row h / 4, column w * 3 / 4 is the
    // middle of the red quarter.
    const uint8_t* p = &drawing[(static_cast<size_t>(h / 4) * w + w * 3 / 4) * 4];
    EXPECT_TRUE(Near(Pixel{p[0], p[1], p[2]}, {1, 0, 0, 1})) << "the drawing itself";
}

}  // namespace
}  // namespace rf::test
