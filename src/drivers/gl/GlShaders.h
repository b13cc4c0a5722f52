// The renderer's shader sources, written once for GLSL 3.30 core and GLSL ES 3.00: only the
// first lines (the version, and the precision the ES dialect needs) differ.
#pragma once

#include <string>

namespace rf::gl {

// Source of the given stage with the dialect's first lines in front.
std::string WithHeader(const char* body, bool es);

// Meshes lit by a sky-to-ground ambient, a key light from above-front and a soft rim, with a
// specular highlight (tight and bright on glossy meshes), fading into the background far off.
// One instance per drawn mesh: world matrix and colour come per instance.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// One triangle over the whole window, at the far plane, with 0 to 1 coordinates across it.
extern const char* const kFullScreenVertex;
// The full-screen two-colour gradient: "_Color0" at the bottom, "_Color1" at the top.
extern const char* const kGradientFragment;
// The 3D part's image drawn over the whole window, filtered (scaled up when it rendered
// smaller).
extern const char* const kCopyFragment;
// World-space quads in one batch: soft discs (puffs, fire), trail ribbons, chips, shadow
// discs and textured decals (ink splats). Premultiplied alpha: an alpha of 0 adds light.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// Screen widgets in pixels: rounded rectangles with an anti-aliased edge and radial fill,
// glyphs from the font atlas, sprite images.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace rf::gl
