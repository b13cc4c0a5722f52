// The soft ink blot the splats project: white with an alpha shape (tinted by the material's
// "_Color"), made in code. Registered as the texture generator "inkBlot" with the params
// {"size": texels per side (8..1024, default 128), "seed": any integer (default 1)}.
#pragma once

#include <cstdint>
#include <memory>

namespace rf {

class Texture;

class InkBlotTexture {
public:
    static constexpr int kMinSize = 8, kMaxSize = 1024;

    // A size x size RGBA blot: a lobed body with a soft rim and a few droplets around it. The
    // same seed gives the same pixels; the shared random source is not touched. size is
    // clamped to kMinSize..kMaxSize.
    static std::shared_ptr<Texture> Make(int size, uint32_t seed);
};

}  // namespace rf
