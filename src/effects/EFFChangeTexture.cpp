/*
 * Waits until the duration has passed, then gives the renderer a new sprite with the other
 * texture.
 */
#include "effects/EFFChangeTexture.h"

namespace rf {

EFFChangeTexture::EFFChangeTexture(SpriteRenderer* renderer, std::shared_ptr<Texture> texture,
                                   float fxTime, bool _next)
    : Effect(fxTime, _next), _texture(std::move(texture)), _renderer(renderer) {}

void EFFChangeTexture::Update() {
    if (GetLifeTime() < effectTime || !_renderer || !_texture) return;
    // A new sprite rather than a change to the shown one, which other holders of the shared
    // pointer may still use.
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = _texture;
    // A renderer that shows nothing yet gets the whole texture.
    sprite->rect = _renderer->sprite ? _renderer->sprite->rect
                                     : Rect{0, 0, static_cast<float>(_texture->width),
                                            static_cast<float>(_texture->height)};
    // Centred whatever pivot the old sprite had.
    sprite->pivot = {0.5f, 0.5f};
    _renderer->sprite = std::move(sprite);
}

}  // namespace rf
