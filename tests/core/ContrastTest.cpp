// Contrast as the web's accessibility guidelines measure it, against values they publish.
#include <gtest/gtest.h>

#include "core/Contrast.h"

using namespace rf;

TEST(ContrastTest, RatiosMatchTheGuidelinesFigures) {
    // Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0xF9D006 has red 0xF9 / 255,
    // about 0.976.
    auto hex = [](int rgb) {
        return ColorRGBA{static_cast<float>((rgb >> 16) & 255) / 255,
                         static_cast<float>((rgb >> 8) & 255) / 255,
                         static_cast<float>(rgb & 255) / 255, 1};
    };
    const struct {
        int a, b;
        float ratio;
    } cases[] = {
        {0x000000, 0xFFFFFF, 21},
        {0xFFFFFF, 0xFFFFFF, 1},
        {0x777777, 0xFFFFFF, 4.48f},
        {0x8F4043, 0xFFFFFF, 7.04f},
        {0x2B2D42, 0xFFFFFF, 13.5f},
        {0xF9D006, 0xFFFFFF, 1.49f},  // the yellow ball that white numbers were lost on
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ContrastRatio(hex(c.a), hex(c.b)), c.ratio, 0.05f) << std::hex << c.a;
        // The ratio does not depend on which of the two colours is the lighter.
        EXPECT_FLOAT_EQ(ContrastRatio(hex(c.a), hex(c.b)), ContrastRatio(hex(c.b), hex(c.a)));
    }
    // The first argument is the background. White on this yellow reaches only 1.49, so the dark
    // candidate has to win; on the blue below, white does.
    EXPECT_EQ(ReadableOn(hex(0xF9D006), hex(0x2B2D42), hex(0xFFFFFF)), hex(0x2B2D42));
    EXPECT_EQ(ReadableOn(hex(0x246BF9), hex(0x2B2D42), hex(0xFFFFFF)), hex(0xFFFFFF));
    // Half of white plus half of black; the result stays opaque because the lower colour is.
    EXPECT_EQ(Over({1, 1, 1, 0.5f}, {0, 0, 0, 1}), (ColorRGBA{0.5f, 0.5f, 0.5f, 1}));
}
