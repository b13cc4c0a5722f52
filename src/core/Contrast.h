// How well two colours tell apart for the eye, as the web's accessibility guidelines measure
// it: relative luminance of sRGB colours and the contrast ratio between two of them (1 for the
// same colour, 21 for black on white; large text wants at least 3).
#pragma once

#include "core/Math.h"

namespace rf {

// Relative luminance of an sRGB colour (alpha ignored), 0 black .. 1 white.
float RelativeLuminance(ColorRGBA c);
// (lighter + 0.05) / (darker + 0.05), 1..21.
float ContrastRatio(ColorRGBA a, ColorRGBA b);
// top with its alpha laid over an opaque below, as blending draws it (in sRGB).
ColorRGBA Over(ColorRGBA top, ColorRGBA below);
// Of dark and light, the one that contrasts more with background.
ColorRGBA ReadableOn(ColorRGBA background, ColorRGBA dark, ColorRGBA light);

}  // namespace rf
