/*
 * Paints a round, wobbly ink blot with scattered droplets into the alpha channel of a white
 * texture. Paint does all the drawing: it first draws every random shape parameter from a Hash
 * seeded by the caller, then computes the coverage of each texel without further random numbers.
 * It is reached in two ways, through the registered "inkBlot" generator, which rejects bad
 * parameters by throwing and hands the painting to MakePixelsLater, and through
 * InkBlotTexture::Make, which clamps the size and paints at once.
 */
#include "AppliquelSystem/InkBlotTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Content.h"
#include "platform/Render.h"

namespace rf {
namespace {

// A small local generator, so that making content never shifts the game's random stream.
struct Hash {
    // Must not be zero: the shifts and xors of Next01 would then give zero forever.
    uint32_t state;
    float Next01() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly, so the result runs from 0 to (2^24 - 1) / 2^24 and
        // never rounds up to 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

float SmoothStep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Drop {
    float x, y, r;
};

// The blot, size x size (already within kMinSize..kMaxSize), into tex.
void Paint(Texture& tex, int size, uint32_t seed) {
    // The multiplier is odd, so different seeds give different products modulo 2^32, and exactly
    // one seed lands on the zero state replaced below.
    Hash rng{seed * 2654435761u + 0x9E3779B9u};
    if (rng.state == 0) rng.state = 1;

    // Body outline: radius in units of the half size, wobbled by a few harmonics.
    constexpr int kHarmonics = 4;
    float amp[kHarmonics], phase[kHarmonics];
    for (int h = 0; h < kHarmonics; ++h) {
        amp[h] = 0.05f + 0.05f * rng.Next01();
        phase[h] = 6.2831853f * rng.Next01();
    }
    constexpr float kBody = 0.62f;
    // Droplets thrown off around the body, kept inside the texture.
    constexpr int kDrops = 6;
    Drop drops[kDrops];
    for (Drop& d : drops) {
        float a = 6.2831853f * rng.Next01();
        float dist = 0.74f + 0.12f * rng.Next01();
        d = {std::cos(a) * dist, std::sin(a) * dist, 0.04f + 0.05f * rng.Next01()};
    }

    tex.width = tex.height = size;
    // Colour stays 255 even where the blot is transparent, so filtering across the rim blends in
    // no dark fringe; the loop below writes alpha alone.
    tex.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    // Soft rim: about 3 % of the blot's half size, never under 1.5 texels.
    float soft = std::max(3.0f / static_cast<float>(size), 0.03f);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // Texel centres mapped to -1..1: at size 8, px 0 gives -0.875 and px 7 gives 0.875.
            float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float y = (static_cast<float>(py) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float r = std::sqrt(x * x + y * y);
            float a = std::atan2(y, x);
            float edge = kBody;
            // Whole multiples of the angle (2 to 5) make the outline meet itself where atan2 jumps
            // from pi to -pi.
            for (int h = 0; h < kHarmonics; ++h)
                edge += amp[h] * kBody * std::sin(static_cast<float>(h + 2) * a + phase[h]);
            float cover = 1 - SmoothStep(edge - soft, edge + soft, r);
            // The maximum, not a sum, keeps coverage within 1 where a droplet overlaps the body.
            for (const Drop& d : drops) {
                float dr = std::sqrt((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y));
                cover = std::max(cover, 1 - SmoothStep(d.r - soft, d.r + soft, dr));
            }
            size_t i =
                (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
            tex.pixels[i + 3] =
                static_cast<uint8_t>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255));
        }
    }
}

const Content::Registration kInkBlot([] {
    Content::AddTextureGenerator("inkBlot", [](const Json& params) -> std::shared_ptr<Texture> {
        if (!params.is_object()) throw std::runtime_error("inkBlot: params must be an object");
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key() != "size" && it.key() != "seed")
                throw std::runtime_error("inkBlot: unknown param \"" + it.key() + "\"");
        int size = 128;
        uint32_t seed = 1;
        if (params.contains("size")) {
            const Json& s = params["size"];
            // Compared as 64-bit, so a value too large for int is refused before the narrowing
            // below.
            if (!s.is_number_integer() || s.get<int64_t>() < InkBlotTexture::kMinSize ||
                s.get<int64_t>() > InkBlotTexture::kMaxSize)
                throw std::runtime_error("inkBlot: size must be a whole number of texels from " +
                                         std::to_string(InkBlotTexture::kMinSize) + " to " +
                                         std::to_string(InkBlotTexture::kMaxSize));
            size = s.get<int>();
        }
        if (params.contains("seed")) {
            if (!params["seed"].is_number_integer())
                throw std::runtime_error("inkBlot: seed must be an integer");
            // Wraps modulo 2^32: -1 becomes 4294967295.
            seed = static_cast<uint32_t>(params["seed"].get<int64_t>());
        }
        auto tex = std::make_shared<Texture>();
        tex->MakePixelsLater(size, size, [size, seed](Texture& t) { Paint(t, size, seed); });
        return tex;
    });
});

}  // namespace

std::shared_ptr<Texture> InkBlotTexture::Make(int size, uint32_t seed) {
    size = std::clamp(size, kMinSize, kMaxSize);
    auto tex = std::make_shared<Texture>();
    Paint(*tex, size, seed);
    return tex;
}
}  // namespace rf
