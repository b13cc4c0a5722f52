// The GL renderer drawing hand-built draw lists: widgets (rounded rectangles, fills, pressed
// state, text runs, sprites), the background gradient, instanced meshes and the draw-call
// budget, and uploads that follow mesh revisions.
#include <algorithm>
#include <tuple>

#include "GlFixture.h"
#include "platform/Render.h"

namespace rf::test {
namespace {

constexpr ColorRGBA kBg{0.1f, 0.1f, 0.2f, 1};

// Builds a plain rectangle widget. The rect reads as x, y, width, height from the top-left of the
// frame, and fields not set here keep their defaults, so callers change just what they test.
DrawWidget Image(Rect r, ColorRGBA c) {
    DrawWidget w;
    w.kind = DrawWidget::Image;
    w.rect = r;
    w.color = c;
    return w;
}

// A text widget over the given runs of one text, appended to l.
void AddText(DrawList& l, Rect r, float size, TextAlign align, std::vector<std::pair<std::string, ColorRGBA>> runs) {
    // Runs point into the list's one shared text buffer by byte offset. Two runs "88" and "88" on
    // an empty list become offset 0 length 2 and offset 2 length 2.
    DrawWidget w;
    w.kind = DrawWidget::Text;
    w.rect = r;
    w.fontSize = size;
    w.align = align;
    // Taken before the loop pushes any run, so it is the index of this widget's first run even
    // when the list already holds text of other widgets.
    w.firstRun = static_cast<uint32_t>(l.runs.size());
    for (auto& [text, color] : runs) {
        // The offset is the buffer's size before the append on the next line; with the two lines
        // swapped the run would start past its own text.
        l.runs.push_back({static_cast<uint32_t>(l.text.size()), static_cast<uint32_t>(text.size()), color});
        l.text += text;
    }
    w.runCount = static_cast<uint32_t>(runs.size());
    l.widgets.push_back(w);
}

// The ink of the frame inside r: its bounding box (x0, y0, x1, y1) of pixels unlike kBg.
struct Ink {
    // The box starts inside out so that the first ink pixel sets all four sides. With no ink it
    // stays that way and its coordinates mean nothing, so check count before using them. x1 and y1
    // are inclusive.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};

class GlRendererTest : public GlFixture {
protected:
    // Scans the half-open rectangle of the last frame read back by Draw. A pixel is ink when at
    // least one channel is more than 40 away from kBg, so faint smoothed edges don't widen the
    // box. At checks no bounds, so the rectangle must lie inside the window.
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
    // Covers x 40 to 160 and y 60 to 140. A radius of 30 leaves the left edge straight from y 90
    // to 110, which is where the sample at (45, 100) sits.
    DrawWidget w = Image({40, 60, 120, 80}, {1, 0.5f, 0, 1});
    w.cornerRadius = 30;
    l.widgets.push_back(w);
    Draw(l);
    EXPECT_TRUE(Near(At(100, 100), {1, 0.5f, 0, 1})) << "centre";
    EXPECT_TRUE(Near(At(45, 100), {1, 0.5f, 0, 1})) << "left edge, between the corners";
    // The corner's circle has its centre at (70, 90), so this point is 28 away on both axes, about
    // 39.6 in a straight line, and beyond the radius of 30.
    EXPECT_TRUE(Near(At(42, 62), kBg)) << "top-left corner lies outside the rounding";
    EXPECT_TRUE(Near(At(30, 100), kBg)) << "left of the rect";
    EXPECT_TRUE(Near(At(100, 145), kBg)) << "below the rect";
}

TEST_F(GlRendererTest, FillsDrawTheirShareOfTheImage) {
    struct Case {
        const char* what;
        FillMethod method;
        float amount;
        std::vector<std::pair<int, int>> filled, empty;  // points in the 100 x 100 rect at (70, 110)
    } cases[] = {
        {"horizontal half", FillMethod::Horizontal, 0.5f, {{80, 160}, {115, 160}}, {{125, 160}, {165, 160}}},
        {"horizontal none", FillMethod::Horizontal, 0.0f, {}, {{80, 160}, {165, 160}}},
        // Radial: clockwise from the top, so a quarter is the top-right quadrant.
        {"radial quarter", FillMethod::Radial, 0.25f, {{140, 130}}, {{100, 130}, {140, 190}, {100, 190}}},
        {"radial three quarters", FillMethod::Radial, 0.75f, {{140, 130}, {140, 190}, {100, 190}}, {{100, 130}}},
        {"full", FillMethod::None, 0.3f, {{80, 120}, {160, 200}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList l = Empty();
        l.clearColor = kBg;
        // The rect spans x 70 to 170 and y 110 to 210. A horizontal half therefore ends at x =
        // 120, with samples 5 pixels to either side, and the radial cases turn about (120, 160).
        DrawWidget w = Image({70, 110, 100, 100}, {0, 1, 0, 1});
        w.fillMethod = c.method;
        // The "full" case passes 0.3 with FillMethod::None and still expects the whole rect, so
        // the amount must count for nothing without a method.
        w.fillAmount = c.amount;
        l.widgets.push_back(w);
        Draw(l);
        for (auto [x, y] : c.filled) EXPECT_TRUE(Near(At(x, y), {0, 1, 0, 1})) << x << "," << y;
        for (auto [x, y] : c.empty) EXPECT_TRUE(Near(At(x, y), kBg)) << x << "," << y;
    }
}

TEST_F(GlRendererTest, PressedButtonIsDarkerAndTintKeepsAlpha) {
    DrawList l = Empty();
    // Over black the blended value can be read straight from a channel: white at alpha 0.5 gives
    // 0.5 * 255, about 128. Over kBg the background's share would have to be worked in.
    l.clearColor = {0, 0, 0, 1};
    l.widgets.push_back(Image({10, 10, 100, 60}, {1, 1, 1, 1}));
    DrawWidget pressed = Image({130, 10, 100, 60}, {1, 1, 1, 1});
    pressed.pressed = true;
    l.widgets.push_back(pressed);
    l.widgets.push_back(Image({10, 100, 100, 60}, {1, 1, 1, 0.5f}));
    Draw(l);
    Pixel up = At(60, 40), down = At(180, 40), half = At(60, 130);
    // The margin of 20 asks for a visible darkening without fixing its exact factor.
    EXPECT_GT(up.r, down.r + 20);
    EXPECT_NEAR(half.r, 128, 6) << "half-transparent white over black";
}

TEST_F(GlRendererTest, TextRunsKeepTheirColoursAndGrowWithTheFontSize) {
    DrawList l = Empty();
    l.clearColor = kBg;
    // Both runs hold the same digits, so centring puts the seam between them at x = 120, the
    // middle of the window. That is what lets the loop below judge colours by half.
    AddText(l, {0, 20, kW, 60}, 40, TextAlign::Center, {{"88", {1, 1, 1, 1}}, {"88", {1, 0, 0, 1}}});
    Draw(l);
    Ink ink = InkIn(0, 0, kW, 100);
    ASSERT_GT(ink.count, 200);
    EXPECT_NEAR((ink.x0 + ink.x1) / 2, kW / 2, 6) << "centred";
    EXPECT_GE(ink.y0, 20);
    EXPECT_LE(ink.y1, 80);
    // The white run on the left, the red one on the right.
    int whiteLeft = 0, redRight = 0, redLeft = 0;
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x) {
            Pixel p = At(x, y);
            // The thresholds leave out smoothed edge pixels, which mix the text colour with the
            // background and belong clearly to neither run.
            bool white = p.r > 200 && p.g > 200 && p.b > 200, red = p.r > 200 && p.g < 60 && p.b < 60;
            if (x < kW / 2 && white) ++whiteLeft;
            if (x >= kW / 2 && red) ++redRight;
            if (x < kW / 2 && red) ++redLeft;
        }
    EXPECT_GT(whiteLeft, 50);
    EXPECT_GT(redRight, 50);
    EXPECT_EQ(redLeft, 0);

    DrawList big = Empty();
    big.clearColor = kBg;
    // Two sizes of the same text in one frame, 20 and 80. Their rects are 40 rows apart, so the
    // two InkIn areas below can't catch each other's glyphs.
    AddText(big, {0, 20, kW, 60}, 20, TextAlign::Left, {{"88", {1, 1, 1, 1}}});
    AddText(big, {0, 120, kW, 120}, 80, TextAlign::Left, {{"88", {1, 1, 1, 1}}});
    Draw(big);
    Ink small = InkIn(0, 0, kW, 100), large = InkIn(0, 110, kW, kH);
    // Checked before the box is used, since a box without ink has no width to divide by.
    ASSERT_GT(small.count, 20);
    EXPECT_LT(small.x0, 6) << "left aligned";
    // Widths are compared, not pixel counts, because the area would grow with the square of the
    // size. 80 / 20 gives the expected 4, with slack for whole-pixel edges.
    float ratio = static_cast<float>(large.x1 - large.x0) / static_cast<float>(small.x1 - small.x0);
    EXPECT_NEAR(ratio, 4.0f, 0.5f) << "glyphs drawn at their size";
}

TEST_F(GlRendererTest, TextSitsAtTheTopMiddleOrBottomOfItsRect) {
    // The rect runs from y = 40 to 300 with its middle at 170. The allowed bands are the top 70
    // rows, 40 rows to either side of the middle, and the bottom 70 rows.
    for (auto [valign, lo, hi] : {std::tuple{TextVAlign::Top, 40, 110}, {TextVAlign::Middle, 130, 210},
                                  {TextVAlign::Bottom, 230, 300}}) {
        SCOPED_TRACE(static_cast<int>(valign));
        DrawList l = Empty();
        l.clearColor = kBg;
        AddText(l, {0, 40, kW, 260}, 40, TextAlign::Center, {{"8", {1, 1, 1, 1}}});
        // AddText pushes its widget last, so back() is the one just added; another widget added in
        // between would get the alignment instead.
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
    // The line break is the first character of the third run, and the first line is made of two
    // runs, so lines and runs must be split independently of each other. The rect's halves meet at
    // y = 140, where the ink is divided.
    AddText(l, {0, 40, kW, 200}, 36, TextAlign::Center, {{"Level ", {1, 1, 1, 1}}, {"7", {1, 0, 0, 1}}, {"\nDONE", {1, 1, 1, 1}}});
    Draw(l);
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
    // The widget holds a plain pointer, so the sprite must stay alive until Draw has returned.
    w.sprite = &sprite;
    w.spriteTextureId = tex->id();
    w.spriteTextureRevision = tex->revision();
    l.widgets.push_back(w);
    Draw(l);
    // The rect covers y 20 to 220, so the two texture rows meet at y = 120. Both samples are 20
    // pixels from an outer edge, well away from that seam. Blue at the top shows that the
    // bottom-up rows are turned for the top-down frame.
    Pixel top = At(120, 40), bottom = At(120, 200);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 60);
    EXPECT_GT(bottom.r, 200);
    EXPECT_LT(bottom.b, 60);
}

TEST_F(GlRendererTest, SpritesOfDifferentTexturesKeepTheirOwn) {
    // Makes a 1 x 1 opaque texture, so that any sample inside the widget gives the texture's
    // colour whatever the filtering.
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
    // Without the id the renderer has to tell the textures apart through the sprite pointer;
    // colours and batch count must come out the same either way.
    for (bool ids : {true, false}) {  // with the entries' texture ids, and left out
        SCOPED_TRACE(ids);
        DrawList l = Empty();
        for (auto [sprite, x] : {std::pair{&a, 20.0f}, {&b, 130.0f}}) {
            DrawWidget w = Image({x, 20, 90, 90}, {1, 1, 1, 1});
            w.sprite = sprite;
            if (ids) w.spriteTextureId = sprite->texture->id();
            l.widgets.push_back(w);
        }
        Draw(l);
        // The rects are 90 wide from x = 20 and x = 130, so 65 and 175 are their centres. A
        // texture carried over from one batch to the next would show up as a wrong colour here.
        EXPECT_TRUE(Near(At(65, 65), {1, 0, 0, 1}));
        EXPECT_TRUE(Near(At(175, 65), {0, 0, 1, 1}));
        EXPECT_EQ(renderer_->stats().uiCalls, 2) << "one batch per texture";
    }
}

TEST_F(GlRendererTest, GradientRunsFromColor0AtTheBottomToColor1AtTheTop) {
    DrawList l = Empty();
    // No mesh is set: the gradient covers the window by itself. An even ramp over 320 rows changes
    // a channel by less than 1 in 255 per row, so the end rows are well within the tolerance of 8.
    DrawMesh bg;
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
    // The scene owns the meshes while the lists from List hold plain pointers to them, so a
    // RingScene must outlive the drawing of its lists.
    std::shared_ptr<Mesh> a = std::make_shared<Mesh>(), b = std::make_shared<Mesh>();
    RingScene() {
        for (auto* m : {a.get(), b.get()}) {
            // A flat unit square in the xz plane, cut into two triangles along the diagonal from
            // corner 0 to corner 2.
            m->SetVertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
            m->triangles = {0, 1, 2, 0, 2, 3};
            // Comes last because normals are worked out from the positions and the triangles
            // together.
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
        // The cotangent of half the vertical view angle: 1 / tan(30 degrees) is about 1.73, for a
        // view of 60 degrees. The x scale below multiplies it by h / w, 320 / 240, giving about
        // 2.31, so squares keep their shape in the tall window.
        float f = 1 / std::tan(30 * kDeg2Rad);
        Mat4 p;
        p.m[0][0] = f * h / w;
        p.m[1][1] = f;
        // Indexed column first. These depth terms put the near plane at about 0.1 and the far
        // plane at about 100. The -1 makes w equal to -z for the perspective divide, and the zero
        // at [3][3] keeps it free of a constant.
        p.m[2][2] = -1.002f;
        p.m[2][3] = -1;
        p.m[3][2] = -0.2f;
        p.m[3][3] = 0;
        l.camera.projection = p;
        // The view matrix takes world to camera space, so its inverse applied to the camera's
        // origin gives the camera's place in the world.
        l.camera.position = view.Inverse().MultiplyPoint3x4({});
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < 10; ++s) {
                DrawMesh m;
                // In a ring, s = 0, 3, 6 and 9 use mesh b and the dark colour, and the other six
                // use mesh a and yellow. The meshes alternate along the list, so few draw calls
                // are possible only if the renderer groups instances by mesh.
                const Mesh* mesh = (s % 3 == 0) ? b.get() : a.get();
                m.mesh = mesh;
                m.meshId = mesh->id();
                // The revision is copied now. A list built before a mesh changes keeps the old
                // number, so build a new list after changing a mesh.
                m.meshRevision = mesh->revision();
                m.world = Mat4::TRS({static_cast<float>(s) - 4.5f, -0.2f * r, 0}, Quat{}, {0.8f, 0.8f, 0.8f});
                m.color = s % 3 == 0 ? ColorRGBA{0.05f, 0.05f, 0.08f, 1} : ColorRGBA{1, 0.8f, 0.1f, 1};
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
    bg.color0 = bg.color1 = kBg;
    l.meshes.insert(l.meshes.begin(), bg);
    for (int i = 0; i < 20; ++i) l.particles.push_back({{0, 0, static_cast<float>(i) * 0.1f}, 0.2f, {1, 1, 1, 1}});
    l.shadows.push_back({{0, 0.01f, 0}, 0.3f, 0.4f});
    for (int i = 0; i < 12; ++i) l.widgets.push_back(Image({10.0f * i, 10, 8, 8}, {1, 1, 1, 1}));
    AddText(l, {0, 40, kW, 40}, 30, TextAlign::Center, {{"123", {1, 1, 1, 1}}});
    Draw(l);
    const gl::FrameStats& st = renderer_->stats();
    // 60 rings of 10 segments. The gradient, the particles and the shadow are not counted as
    // instances.
    EXPECT_EQ(st.instances, 600);
    EXPECT_LE(st.sceneCalls, 20);
    // 1 gradient + 2 meshes + 1 batch holding the 20 particles and the shadow. The looser limit
    // above is the budget; this exact count catches lost batching long before the budget is used
    // up.
    EXPECT_EQ(st.sceneCalls, 4) << "gradient, one call per mesh, one effects batch";
    EXPECT_LE(st.uiCalls, 10);
    // The twelve plain images and the glyphs share one call, so changing from solid widgets to
    // text must not break the batch.
    EXPECT_EQ(st.uiCalls, 1);
    // The lit segments show their colour (yellow), the dark ones stay dark.
    EXPECT_GT(CountNot(kBg, 0, 0, kW, kH), 1000);
}

TEST_F(GlRendererTest, MeshesUploadOnceAndAgainWhenTheirRevisionMoves) {
    RingScene scene;
    // The first draw fills the renderer's mesh cache. The second builds new list entries, but with
    // the same ids and revisions, so nothing is uploaded.
    Draw(scene.List(kW, kH, 2));
    Draw(scene.List(kW, kH, 2));
    EXPECT_EQ(renderer_->stats().uploads, 0) << "cached";
    scene.a->SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    Draw(scene.List(kW, kH, 2));
    // Only mesh a changed. Its 12 instances in two rings cost one upload, and b stays cached.
    EXPECT_EQ(renderer_->stats().uploads, 1);
}

// The browser build compiles the same shaders as GLSL ES 3.00; desktop OpenGL 4.3 and later
// (Mesa's here) accepts that dialect too, so the ES sources are checked on the same context.
TEST_F(GlRendererTest, ShadersAlsoBuildAsGlslEs300AndDrawTheSame) {
    RingScene scene;
    DrawList l = scene.List(kW, kH, 3);
    l.clearColor = kBg;
    AddText(l, {0, 20, kW, 60}, 40, TextAlign::Center, {{"12", {1, 1, 1, 1}}});
    // A radius of 40 on an 80 x 80 rect makes a circle. Together with the rings and the text, the
    // list puts instancing, glyphs, rounding and radial fill through the ES shaders.
    DrawWidget meter = Image({80, 200, 80, 80}, {1, 0, 0, 1});
    meter.fillMethod = FillMethod::Radial;
    meter.fillAmount = 0.6f;
    meter.cornerRadius = 40;
    l.widgets.push_back(meter);
    Draw(l);
    // Counted before the second renderer draws, because its ReadPixels overwrites the same
    // pixels_.
    int desktop = CountNot(kBg, 0, 0, kW, kH);
    {
        gl::GlRenderer es(TestFonts(), true);
        ASSERT_EQ(es.error(), "");
        es.Draw(l);
        int w = 0, h = 0;
        ASSERT_TRUE(es.ReadPixels(pixels_, w, h));
        window_->Swap();
    }
    // Compares how many pixels were inked, not their colours. The slack is 2 percent plus 10: 5000
    // pixels would allow a difference of 110.
    EXPECT_NEAR(CountNot(kBg, 0, 0, kW, kH), desktop, desktop / 50 + 10);
}

TEST_F(GlRendererTest, QualityLevelsAllDrawTheSameScene) {
    RingScene scene;
    // The level is shared by the whole process, so it is put back before the final checks. A
    // failed ASSERT inside Draw leaves Draw alone, and the loop still gets to the restore.
    int saved = Quality::level();
    std::vector<int> inked;
    for (int level = 0; level < Quality::levelCount(); ++level) {
        SCOPED_TRACE(gl::DescribeQuality(level));
        Quality::SetLevel(level);
        DrawList l = scene.List(kW, kH, 3);
        l.clearColor = kBg;
        Draw(l);
        inked.push_back(CountNot(kBg, 0, 0, kW, kH));
    }
    Quality::SetLevel(saved);
    // The last level is the yardstick, with 10 percent plus 20 pixels of slack for smoother or
    // coarser edges. The check after this keeps equally blank frames from passing.
    for (int n : inked) EXPECT_NEAR(n, inked.back(), inked.back() / 10 + 20);
    EXPECT_GT(inked.back(), 500);
}

}  // namespace
}  // namespace rf::test
