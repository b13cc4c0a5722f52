// An offscreen window with the GL renderer for tests: Mesa's software renderer through SDL's
// offscreen driver, so the tests draw without a display or a GPU.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawList.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace rf::test {

// Drawing needs no display: SDL's offscreen driver, and a runtime folder of our own.
inline void UseOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!xdg || stat(xdg, &st) != 0) {
        std::string dir = "/tmp/ringfall-test-xdg-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

inline const std::vector<std::string>& TestFonts() {
    static const std::vector<std::string> f = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    return f;
}

struct Pixel {
    int r, g, b;
};

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kW = 240, kH = 320;

    static void SetUpTestSuite() {
        UseOffscreenVideo();
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        std::string why;
        window_ = SdlWindow::Open(o, &why).release();
        ASSERT_NE(window_, nullptr) << why;
        renderer_ = new gl::GlRenderer(TestFonts(), window_->es());
        ASSERT_EQ(renderer_->error(), "");
    }
    static void TearDownTestSuite() {
        delete renderer_;
        delete window_;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    // A list of the window's size with nothing in it.
    static DrawList Empty() {
        DrawList l;
        l.width = kW;
        l.height = kH;
        return l;
    }

    // Draws l and reads the frame back.
    void Draw(const DrawList& l) {
        ASSERT_NE(renderer_, nullptr);
        renderer_->Draw(l);
        int w = 0, h = 0;
        ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        window_->Swap();
    }
    Pixel At(int x, int y) const {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Near(Pixel p, ColorRGBA c, int tol = 12) {
        auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
        return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol && std::abs(p.b - ch(c.b)) <= tol;
    }
    // Pixels of the rectangle that differ from the background colour bg by more than tol.
    int CountNot(ColorRGBA bg, int x0, int y0, int x1, int y1, int tol = 24) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!Near(At(x, y), bg, tol)) ++n;
        return n;
    }

    static SdlWindow* window_;
    static gl::GlRenderer* renderer_;
    std::vector<uint8_t> pixels_;
};

inline SdlWindow* GlFixture::window_ = nullptr;
inline gl::GlRenderer* GlFixture::renderer_ = nullptr;

}  // namespace rf::test
