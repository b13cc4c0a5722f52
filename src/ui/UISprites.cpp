/*
 * Computes interface sprites texel by texel: a ring, a star and a strip of four edge gradients.
 * Ring and star hand Paint a coverage function built on a signed distance, while the glow writes
 * its own alpha. The registered generators check their parameters first and leave the painting to
 * a callback; the Make functions at the end paint at once.
 */
#include "ui/UISprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {

namespace {

constexpr int kMinSize = 8, kMaxSize = 1024;

// Fills t, size x size, from coverage(x, y) in 0..1 at texel centres (x, y in -1..1, y up)
// and one colour.
template <class Coverage>
void Paint(Texture& t, int size, ColorRGBA color, Coverage coverage) {
    t.width = t.height = size;
    t.pixels.resize(static_cast<size_t>(size) * size * 4);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            // At size 8 the centres run from -0.875 to 0.875, and row 0 is the bottom one.
            float x = (col + 0.5f) / size * 2 - 1, y = (row + 0.5f) / size * 2 - 1;
            uint8_t* p = &t.pixels[(static_cast<size_t>(row) * size + col) * 4];
            // The colour is written in full even where coverage is 0; only alpha carries the
            // shape, so filtering across the edge does not pull in another colour.
            p[0] = byte(color.r);
            p[1] = byte(color.g);
            p[2] = byte(color.b);
            p[3] = byte(color.a * coverage(x, y));
        }
}

// Coverage of a shape from its signed distance d (negative inside), in texture units, with
// an edge one texel wide.
float Edge(float d, int size) {
    // A texel is 2 / size wide, so d * size / 2 is the distance in texels: 0.5 on the outline, 1
    // from half a texel inside, 0 from half a texel outside.
    return std::clamp(0.5f - d * size / 2, 0.0f, 1.0f);
}

void PaintRing(Texture& tex, int size, float thickness) {
    // The outline sits half a texel in from the border, so its soft edge ends within the texture.
    // Thickness is a share of the outer radius: at size 128, 0.25 gives radii of about 0.992 and
    // 0.744, and 1 leaves no hole.
    const float outer = 1 - 1.0f / size, inner = outer * (1 - thickness);
    Paint(tex, size, ColorRGBA::white(), [&](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        return std::min(Edge(r - outer, size), Edge(inner - r, size));
    });
}

void PaintStar(Texture& tex, int size, ColorRGBA color) {
    // Five outer points on a circle, the inner corners at 0.45 of its radius; inside is where
    // the point lies within the star polygon, the distance to its nearest edge softens it.
    constexpr int kPoints = 5;
    constexpr float kInner = 0.45f;
    const float radius = 1 - 1.5f / size;
    Vec2 corners[kPoints * 2];
    for (int i = 0; i < kPoints * 2; ++i) {
        // Corners come every 36 degrees starting straight up; even ones are the tips, odd ones the
        // inner corners.
        float a = std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / kPoints;
        float r = (i % 2 ? kInner : 1.0f) * radius;
        corners[i] = {r * std::cos(a), r * std::sin(a)};
    }
    Paint(tex, size, color, [&](float x, float y) {
        bool inside = false;
        float nearest = 1e9f;
        // j trails i and starts at the last corner, so the closing edge is covered too.
        for (int i = 0, j = kPoints * 2 - 1; i < kPoints * 2; j = i++) {
            Vec2 a = corners[i], b = corners[j];
            // Counts the edges crossed by a ray going right from the point; an odd count means
            // inside. The first test also skips level edges, where the division would be by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
            Vec2 ab = b - a, ap{x - a.x, y - a.y};
            // Clamping t keeps the nearest point on the edge itself, so beyond an end the distance
            // is to the corner.
            float t =
                std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
            float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
        }
        return Edge(inside ? -nearest : nearest, size);
    });
}

// Lays four square gradients side by side, each with a padding column on both sides: size 8 gives
// cells 10 wide and a 40 x 8 texture.
void PaintEdgeGlow(Texture& t, int size) {
    const int cell = size + 2;
    t.width = 4 * cell;
    t.height = size;
    // Everything starts as opaque white; the loop replaces only the alpha.
    t.pixels.assign(static_cast<size_t>(t.width) * t.height * 4, 255);
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < t.width; ++col) {
            int k = col / cell;
            // The padding texels repeat the cell's edge.
            int x = std::clamp(col % cell - 1, 0, size - 1);
            float u = (x + 0.5f) / size, v = (row + 0.5f) / size;  // v up: rows run bottom up
            // The bright sides of cells 0 to 3 are left, right, top and bottom.
            float from = k == 0 ? u : k == 1 ? 1 - u : k == 2 ? 1 - v : v;  // off the bright edge
            // Squared, so the light drops quickly: halfway across, alpha is 0.25, stored as 64.
            float a = (1 - from) * (1 - from);
            t.pixels[(static_cast<size_t>(row) * t.width + col) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * 255));
        }
}

int Size(const Json& params) {
    int size = Content::Params::Whole(params, "size", 128);
    if (size < kMinSize || size > kMaxSize)
        throw std::invalid_argument("params.size: expected a whole number from " +
                                    std::to_string(kMinSize) + " to " + std::to_string(kMaxSize));
    return size;
}

const Content::Registration kSprites([] {
    Content::AddTextureGenerator("uiRing", [](const Json& params) {
        Content::Params::CheckKeys(params, {"size", "thickness"});
        float thickness = Content::Params::Number(params, "thickness", 0.25f);
        // Written as a negated range so that a NaN is refused too.
        if (!(thickness > 0 && thickness <= 1))
            throw std::invalid_argument("params.thickness: expected a share in (0, 1]");
        int size = Size(params);
        auto t = std::make_shared<Texture>();
        // The painter captures copies, since it may run after this call has returned and its
        // locals are gone.
        t->MakePixelsLater(size, size,
                           [size, thickness](Texture& tex) { PaintRing(tex, size, thickness); });
        return t;
    });
    Content::AddTextureGenerator("uiStar", [](const Json& params) {
        Content::Params::CheckKeys(params, {"size", "r", "g", "b"});
        ColorRGBA c{Content::Params::Number(params, "r", 1),
                    Content::Params::Number(params, "g", 1),
                    Content::Params::Number(params, "b", 1), 1};
        for (float v : {c.r, c.g, c.b})
            if (!(v >= 0 && v <= 1))
                throw std::invalid_argument("params.r, g, b: expected channels in 0..1");
        int size = Size(params);
        auto t = std::make_shared<Texture>();
        t->MakePixelsLater(size, size, [size, c](Texture& tex) { PaintStar(tex, size, c); });
        return t;
    });
    Content::AddTextureGenerator("uiEdgeGlow", [](const Json& params) {
        Content::Params::CheckKeys(params, {"size"});
        int size = Size(params);
        auto t = std::make_shared<Texture>();
        // These dimensions must match the ones PaintEdgeGlow sets: size 128 gives 520 x 128.
        t->MakePixelsLater(4 * (size + 2), size,
                           [size](Texture& tex) { PaintEdgeGlow(tex, size); });
        return t;
    });
});

}  // namespace

// The generators' parameter checks are not applied here: the caller must pass a size above 0 and a
// thickness in (0, 1].
std::shared_ptr<Texture> MakeRingTexture(int size, float thickness) {
    auto t = std::make_shared<Texture>();
    PaintRing(*t, size, thickness);
    return t;
}

std::shared_ptr<Texture> MakeEdgeGlowTexture(int size) {
    auto t = std::make_shared<Texture>();
    PaintEdgeGlow(*t, size);
    return t;
}

// The colour's alpha scales the coverage, so a translucent star is possible here, while the
// generator fixes alpha at 1.
std::shared_ptr<Texture> MakeStarTexture(int size, ColorRGBA color) {
    auto t = std::make_shared<Texture>();
    PaintStar(*t, size, color);
    return t;
}

}  // namespace rf
