// Textures drawn in code for the screens (content names them as Texture generators): a ring
// for the round fire meter and the continue button, and a star for the rate prompt. Edges are
// antialiased over one texel; the colour is straight (not premultiplied) RGBA.
#pragma once

#include <memory>

#include "core/Math.h"

namespace rf {

class Texture;

// A white ring in a size x size texture; thickness is a share of the radius (0..1].
// Generator "uiRing" {"size": 128, "thickness": 0.25}.
std::shared_ptr<Texture> MakeRingTexture(int size, float thickness);
// A five-pointed star, point up, in color. Generator "uiStar" {"size": 128, "r", "g", "b"}.
std::shared_ptr<Texture> MakeStarTexture(int size, ColorRGBA color);

}  // namespace rf
