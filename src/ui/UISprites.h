// Textures drawn in code for the screens (content names them as Texture generators): a ring
// for the round fire meter and the continue button, a star for the rate prompt, and the
// glow along the screen's edges in fire mode. Edges are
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
// Four white glows side by side, each size x size and fading from one edge inwards, for
// sprites along the screen's edges: the one bright at its left edge at x = 1, right at
// size + 3, top at 2 * size + 5, bottom at 3 * size + 7 (a texel of padding round each, so
// that filtering never reaches the next). Generator "uiEdgeGlow" {"size": 64}.
std::shared_ptr<Texture> MakeEdgeGlowTexture(int size);

}  // namespace rf
