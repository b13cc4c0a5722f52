/*
 * Contrast and the choice between two colours rest on luminance, a weighted sum of linearised
 * channels, while blending works on the sRGB values as they are.
 */
#include "core/Contrast.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
float Linear(float v) {
    // Channels outside 0..1 count as the nearer end, which keeps luminance within 0..1.
    v = Clamp01(v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

float RelativeLuminance(ColorRGBA c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(ColorRGBA a, ColorRGBA b) {
    float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ColorRGBA Over(ColorRGBA top, ColorRGBA below) {
    float a = Clamp01(top.a);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1};
}

ColorRGBA ReadableOn(ColorRGBA background, ColorRGBA dark, ColorRGBA light) {
    // A tie goes to dark.
    return ContrastRatio(background, dark) >= ContrastRatio(background, light) ? dark : light;
}

}  // namespace rf
