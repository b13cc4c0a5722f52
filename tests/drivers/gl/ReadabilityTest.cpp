// The HUD reads on every palette: the real game played by the bot on each of the content's
// palettes, a frame of its start menu and one during play drawn by the GL renderer (Mesa's
// software one), and on those pixels the contrast (as the web's accessibility guidelines
// measure it; large text and parts of controls want 3:1) of the score against what surrounds
// its glyphs, of the level numbers against their badges, of the badges' and the bar's edges
// against what lies behind them, and of the bar's fill against its track. Each element is
// found by drawing the frame again without it. The figures are printed, one row a palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "bot/Autoplay.h"
#include "core/Contrast.h"
#include "core/TextOut.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/headless/HeadlessRender.h"
#include "fixtures/GlFixture.h"
#include "platform/Asset.h"
#include "platform/DrawList.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 432, kH = 768;  // 0.4 of the reference screen
constexpr float kWanted = 3;
constexpr int kPalettes = 31;  // content/tower.json; level L takes palette L mod 31

struct Frame {
    std::vector<uint8_t> rgba;
    ColorRGBA At(size_t i) const {
        return {rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, 1};
    }
};
using Mask = std::vector<char>;

// Where a and b differ: the pixels an element covers.
Mask Diff(const Frame& a, const Frame& b) {
    Mask m(static_cast<size_t>(kW) * kH, 0);
    for (size_t i = 0; i < m.size(); ++i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
        m[i] = d > 12;
    }
    return m;
}

// The mask grown by r pixels (a square).
Mask Grow(const Mask& in, int r) {
    Mask rows(in.size(), 0), out(in.size(), 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int k = std::max(0, x - r); k <= std::min(kW - 1, x + r) && !rows[y * kW + x]; ++k)
                rows[y * kW + x] = in[y * kW + k];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int k = std::max(0, y - r); k <= std::min(kH - 1, y + r) && !out[y * kW + x]; ++k)
                out[y * kW + x] = rows[k * kW + x];
    return out;
}

// The pixels of a that are in the ring from `from` to `to` pixels outside m.
Mask Ring(const Mask& m, int from, int to) {
    Mask outer = Grow(m, to), inner = Grow(m, from - 1), r(m.size(), 0);
    for (size_t i = 0; i < m.size(); ++i) r[i] = outer[i] && !inner[i];
    return r;
}

ColorRGBA Mean(const Frame& f, const Mask& m, int* count = nullptr) {
    double s[3] = {};
    int n = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            ColorRGBA c = f.At(i);
            s[0] += c.r, s[1] += c.g, s[2] += c.b;
            ++n;
        }
    if (count) *count = n;
    if (!n) return {};
    return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n),
            static_cast<float>(s[2] / n), 1};
}

// The contrast of colour c against the pixels of f under m: the ratio that 95 % of them
// reach (a few pixels of antialiasing do not decide it). 0 when m is empty.
float Against(ColorRGBA c, const Frame& f, const Mask& m) {
    std::vector<float> r;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) r.push_back(ContrastRatio(c, f.At(i)));
    if (r.empty()) return 0;
    std::sort(r.begin(), r.end());
    return r[r.size() / 20];
}

// The draw list without the widgets at the given indices.
DrawList Without(const DrawList& l, const std::vector<size_t>& drop) {
    DrawList out = l;
    out.widgets.clear();
    for (size_t i = 0; i < l.widgets.size(); ++i)
        if (std::find(drop.begin(), drop.end(), i) == drop.end())
            out.widgets.push_back(l.widgets[i]);
    return out;
}

class ReadabilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = OpenOffscreenWindow(kW, kH).release();
        ASSERT_NE(window_, nullptr);
        renderer_ = new gl::GlRenderer(TestFonts(), window_->es());
        ASSERT_EQ(renderer_->error(), "");
    }
    static void TearDownTestSuite() {
        delete renderer_;
        delete window_;
    }

    Frame Render(const DrawList& l) {
        Frame f;
        int w = 0, h = 0;
        renderer_->Draw(l);
        EXPECT_TRUE(renderer_->ReadPixels(f.rgba, w, h));
        EXPECT_EQ(w, kW);
        window_->Swap();
        return f;
    }

    // The indices of the draw list's entries of the object at path (image, text or both).
    std::vector<size_t> EntriesOf(Scene& scene, const DrawList& l, const std::string& path,
                                  bool images = true, bool texts = true) {
        std::vector<size_t> out;
        SceneObject* o = scene.Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return out;
        LayOutWidgets(scene, kW, kH, laid_);
        for (const LaidOutWidget& w : laid_) {
            if (w.object != o) continue;
            // Same place, and for images the same sprite and fill (a track and its fill
            // share their rectangle).
            for (size_t i = 0; i < l.widgets.size(); ++i) {
                const DrawWidget& d = l.widgets[i];
                if (d.rect != w.rect) continue;
                if (d.kind == DrawWidget::Image && images && w.image &&
                    d.sprite == w.image->sprite.get() && d.fillMethod == w.image->fillMethod)
                    out.push_back(i);
                if (d.kind == DrawWidget::Text && texts && w.text) out.push_back(i);
            }
        }
        return out;
    }

    // A label's glyphs against what surrounds them (the pixels 2 to 3 out of every pixel of
    // the label that reads as text, past its antialiased edge: its outline, its badge, or the
    // scene), in the frame full; without: the frame drawn without the label.
    static float TextContrast(const Frame& full, const Frame& without, ColorRGBA colour,
                              int* glyphPixels) {
        Mask covered = Diff(full, without), core(covered.size(), 0), inked(covered.size(), 0);
        for (size_t i = 0; i < core.size(); ++i) {
            ColorRGBA p = full.At(i);
            core[i] = covered[i] && std::fabs(p.r - colour.r) + std::fabs(p.g - colour.g) +
                                            std::fabs(p.b - colour.b) <
                                        0.2f;
        }
        ColorRGBA drawn = Mean(full, core, glyphPixels);
        // The glyphs' antialiased edge counts as the glyphs where it is near them.
        for (size_t i = 0; i < inked.size(); ++i)
            inked[i] = covered[i] && ContrastRatio(full.At(i), drawn) < 1.5f;
        return Against(drawn, full, Ring(inked, 2, 3));
    }

    // An element's edge against what lies behind it: the ring 1 to 3 pixels out of it, in
    // behind (the frame without the HUD), where no other part of the HUD lies in full. The
    // edge is the element's outermost 5 pixels, a light rim round a dark ring on the badges
    // and the bar: each pixel behind counts with whichever of the edge's dark and light
    // shades (its 10th and 90th percentiles of luminance) contrasts more with it, as the eye
    // finds the edge where one of them stands out.
    static float EdgeContrast(const Frame& full, const Frame& without, const Frame& behind) {
        Mask covered = Diff(full, without), hud = Diff(full, behind), outside(covered.size(), 0);
        for (size_t i = 0; i < covered.size(); ++i) outside[i] = !covered[i];
        Mask zone = Ring(outside, 1, 5);
        std::vector<std::pair<float, size_t>> shades;
        for (size_t i = 0; i < zone.size(); ++i)
            if (zone[i] && covered[i]) shades.push_back({RelativeLuminance(full.At(i)), i});
        if (shades.empty()) return 0;
        std::sort(shades.begin(), shades.end());
        ColorRGBA dark = full.At(shades[shades.size() / 10].second),
                  light = full.At(shades[shades.size() * 9 / 10].second);
        Mask around = Ring(covered, 1, 3);
        std::vector<float> r;
        for (size_t i = 0; i < around.size(); ++i)
            if (around[i] && !hud[i])
                r.push_back(std::max(ContrastRatio(dark, behind.At(i)),
                                     ContrastRatio(light, behind.At(i))));
        if (r.empty()) return 0;
        std::sort(r.begin(), r.end());
        return r[r.size() / 20];
    }

    static SdlWindow* window_;
    static gl::GlRenderer* renderer_;
    std::vector<LaidOutWidget> laid_;
};

SdlWindow* ReadabilityTest::window_ = nullptr;
gl::GlRenderer* ReadabilityTest::renderer_ = nullptr;

struct Figures {
    float score = 99, left = 99, right = 99, leftBadge = 99, rightBadge = 99, bar = 99, fill = 99;
    float title = 99;
    void Low(float& slot, float v) { slot = std::min(slot, v); }
};

TEST_F(ReadabilityTest, ScoreBadgesAndBarReachThreeToOneOnEveryPaletteOnTheMenuAndInPlay) {
    const fs::path dir = fs::temp_directory_path() / ("ringfall-read-" + std::to_string(getpid()));
    std::printf("palette  score  num-L  num-R  badge-L  badge-R  bar-edge  fill/track  title\n");
    Figures worst;
    for (int level = 1; level <= kPalettes; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Figures f;
        // The start menu, eased in (no player: it waits for a press), then play with the bot,
        // two seconds in.
        for (const bool menu : {true, false}) {
            FileOut err(stderr);
            app::App game(err, &bot::StartAutoplay);
            app::Options o;
            o.headless = true;
            o.autoplay = !menu;
            o.startLevel = level;
            o.seed = 5;
            o.dataDir = (dir / std::to_string(level)).string();
            ASSERT_EQ(game.Init(o), 0);
            Scene& scene = *game.scene();
            // A headless run leaves generated pixels unmade; drawing needs them.
            for (const std::string& name : Assets::Names(scene.services()))
                if (auto t = Assets::Find<Texture>(scene.services(), name)) t->Pixels();
            scene.SetRender(std::make_unique<HeadlessRender>());
            scene.SetViewport(kW, kH);
            const float until = menu ? 0.5f : 2.0f;
            while (scene.time() < until) ASSERT_TRUE(game.Tick(1.0f / 60, 1.0f / 60));
            const DrawList& l = scene.drawList();
            auto entries = [&](const char* path, bool images = true, bool texts = true) {
                return EntriesOf(scene, l, path, images, texts);
            };
            std::vector<size_t> numL = entries("UI/HUD/LevelLeft"),
                                numR = entries("UI/HUD/LevelRight");
            std::vector<size_t> badgeL = entries("UI/HUD/LeftRing"),
                                badgeR = entries("UI/HUD/RightRing");
            for (const char* p : {"UI/HUD/LeftRim", "UI/HUD/Tinted/LeftBadge"}) {
                auto e = entries(p);
                badgeL.insert(badgeL.end(), e.begin(), e.end());
            }
            for (const char* p :
                 {"UI/HUD/RightRim", "UI/HUD/RightPlate", "UI/HUD/Tinted/RightBadge"}) {
                auto e = entries(p);
                badgeR.insert(badgeR.end(), e.begin(), e.end());
            }
            std::vector<size_t> fill = entries("UI/HUD/Tinted/Progress"), bar = fill;
            for (const char* p : {"UI/HUD/BarRim", "UI/HUD/BarBorder", "UI/HUD/ProgressBack"}) {
                auto e = entries(p);
                bar.insert(bar.end(), e.begin(), e.end());
            }
            ASSERT_EQ(numL.size(), 1u);
            ASSERT_EQ(numR.size(), 1u);
            ASSERT_EQ(badgeL.size(), 3u);
            ASSERT_EQ(badgeR.size(), 4u);
            ASSERT_EQ(bar.size(), 4u);
            std::vector<size_t> hud = numL;
            for (auto* v : {&numR, &badgeL, &badgeR, &bar})
                hud.insert(hud.end(), v->begin(), v->end());

            Frame full = Render(l), behind = Render(Without(l, hud));
            auto colourOf = [&](const std::vector<size_t>& e) {
                const DrawWidget& d = l.widgets[e[0]];
                return l.runs[d.firstRun].color;
            };
            int n = 0;
            f.Low(f.left, TextContrast(full, Render(Without(l, numL)), colourOf(numL), &n));
            EXPECT_GT(n, 20) << "the current level's number is drawn";
            f.Low(f.right, TextContrast(full, Render(Without(l, numR)), colourOf(numR), &n));
            EXPECT_GT(n, 20) << "the next level's number is drawn";
            f.Low(f.leftBadge, EdgeContrast(full, Render(Without(l, badgeL)), behind));
            f.Low(f.rightBadge, EdgeContrast(full, Render(Without(l, badgeR)), behind));
            // The fill against the track where there is some fill (not on the menu's bar).
            Frame noBar = Render(Without(l, bar));
            f.Low(f.bar, EdgeContrast(full, noBar, behind));
            if (!fill.empty()) {
                Frame noFill = Render(Without(l, fill));
                Mask fillPx = Diff(full, noFill), barPx = Diff(noFill, noBar), track(fillPx.size());
                Mask nearFill = Grow(fillPx, 2), outside(barPx.size());
                for (size_t i = 0; i < barPx.size(); ++i) outside[i] = !barPx[i];
                Mask border = Grow(outside, 6);  // the bar's rim, border and their edges
                for (size_t i = 0; i < track.size(); ++i)
                    track[i] = barPx[i] && !nearFill[i] && !border[i];
                int fillN = 0, trackN = 0;
                ColorRGBA fc = Mean(full, fillPx, &fillN), tc = Mean(full, track, &trackN);
                if (fillN > 30 && trackN > 30) f.Low(f.fill, ContrastRatio(fc, tc));
            }
            if (menu) {
                std::vector<size_t> title = entries("UI/Menu/Title", false, true);
                ASSERT_EQ(title.size(), 1u);
                f.Low(f.title, TextContrast(full, Render(Without(l, title)), colourOf(title), &n));
                EXPECT_GT(n, 200) << "the title is drawn";
            } else {
                std::vector<size_t> score = entries("UI/HUD/ScoreArea/Score", false, true);
                ASSERT_EQ(score.size(), 1u) << "the score shows in play";
                f.Low(f.score, TextContrast(full, Render(Without(l, score)), colourOf(score), &n));
                EXPECT_GT(n, 50) << "the score is drawn";
            }
            game.Shutdown();
        }
        std::printf("%7d  %5.2f  %5.2f  %5.2f  %7.2f  %7.2f  %8.2f  %10.2f  %5.2f\n",
                    level % kPalettes, f.score, f.left, f.right, f.leftBadge, f.rightBadge, f.bar,
                    f.fill, f.title);
        for (auto [slot, v] : {std::pair{&worst.score, f.score},
                               {&worst.left, f.left},
                               {&worst.right, f.right},
                               {&worst.leftBadge, f.leftBadge},
                               {&worst.rightBadge, f.rightBadge},
                               {&worst.bar, f.bar},
                               {&worst.fill, f.fill},
                               {&worst.title, f.title}})
            worst.Low(*slot, v);
        EXPECT_GE(f.score, kWanted) << "the score";
        EXPECT_GE(f.left, kWanted) << "the current level's number on its badge";
        EXPECT_GE(f.right, kWanted) << "the next level's number on its badge";
        EXPECT_GE(f.leftBadge, kWanted) << "the current level's badge against the scene";
        EXPECT_GE(f.rightBadge, kWanted) << "the next level's badge against the scene";
        EXPECT_GE(f.bar, kWanted) << "the bar against the scene";
        EXPECT_GE(f.fill, kWanted) << "the bar's fill against its track";
        EXPECT_GE(f.title, kWanted) << "the title";
    }
    std::printf("lowest   %5.2f  %5.2f  %5.2f  %7.2f  %7.2f  %8.2f  %10.2f  %5.2f\n", worst.score,
                worst.left, worst.right, worst.leftBadge, worst.rightBadge, worst.bar, worst.fill,
                worst.title);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rf::test
