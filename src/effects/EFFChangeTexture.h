// Swaps a sprite renderer's image for another texture once the duration has passed, keeping
// the rectangle of the sprite shown before. Acts on the renderer, not on the target.
#pragma once

#include <memory>

#include "effects/Effect.h"
#include "platform/Render.h"

namespace rf {

class EFFChangeTexture : public Effect {
public:
    EFFChangeTexture(SpriteRenderer* renderer, std::shared_ptr<Texture> texture, float fxTime,
                     bool _next);

    std::shared_ptr<Texture> _texture;
    Ref<SpriteRenderer> _renderer;

    void Update() override;
};

}  // namespace rf
