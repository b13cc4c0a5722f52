// The renderer's shader sources, written once for GLSL 3.30 core and GLSL ES 3.00: only the
// first lines (the version, and the precision the ES dialect needs) differ.
#pragma once

#include <string>

namespace rf::gl {

// Source of the given stage with the dialect's first lines in front, then defines (lines of
// "#define NAME 1", which choose a variant of the source).
std::string WithHeader(const char* body, bool es, const char* defines = "");

// Meshes lit by a sky-to-ground ambient, a key light from above-front and a soft rim, with a
// specular highlight (tight and bright on glossy meshes), fading into the background far off.
// One instance per drawn mesh: world matrix and colour come per instance.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// One triangle over the whole window, at the far plane, with 0 to 1 coordinates across it.
extern const char* const kFullScreenVertex;
// The full-screen two-colour gradient: "_Color0" at the bottom, "_Color1" at the top.
extern const char* const kGradientFragment;
// The 3D part's own image (premultiplied) over the background gradient, drawn over the whole
// window and filtered (scaled up when it rendered smaller): one pass puts both on the window.
extern const char* const kCopyFragment;
// World-space shapes, premultiplied alpha (an alpha of 0 adds light). A software rasteriser
// runs every branch of a shader for every pixel, so each kind is a variant of its own, chosen
// by a define: DECAL textured decals (ink splats), SHADOW shadow discs, RIBBON trail ribbons,
// none the particles (soft discs for puffs and fire, chips).
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// Screen widgets in pixels, a variant a kind for the same reason: GLYPH glyphs from the font
// atlas; otherwise rounded rectangles with an anti-aliased edge, with SPRITE a sprite image,
// with RADIAL a radial fill.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace rf::gl
