// Decoders for the asset files a content bundle carries: meshes as JSON, textures as
// binary netpbm (P6 PPM, P7 PAM with RGB or RGB_ALPHA), sounds as 16-bit PCM WAV. Each
// throws std::runtime_error naming the byte (or JSON position) and what is wrong.
#pragma once

#include <memory>
#include <span>

#include "platform/Audio.h"
#include "platform/Render.h"

namespace rf::AssetDecoders {

// {"vertices": [[x, y, z], ...], "triangles": [i, ...], "normals": [[x, y, z], ...],
//  "uv": [[u, v], ...]}; normals are computed when absent. A mesh is held whole in memory
// about twenty times over while it is read: it has the size limit of a content file.
std::shared_ptr<Mesh> DecodeMesh(std::span<const uint8_t> bytes);
// Rows are flipped so that row 0 is the bottom; RGB gets alpha 255. Sides up to 8192.
std::shared_ptr<Texture> DecodeTexture(std::span<const uint8_t> bytes);
// Mono or stereo (mixed down to mono) 16-bit PCM.
std::shared_ptr<AudioClip> DecodeSound(std::span<const uint8_t> bytes);

inline constexpr int kMaxTextureSide = 8192;

}  // namespace rf::AssetDecoders
