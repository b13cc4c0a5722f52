// The widgets' vertices of a frame, in window pixels, cut into batches by the shader variant
// that draws them (UiVariant) and the sprite texture they sample (the white one where none):
// the widget pass draws one call a batch, in the widgets' order.
#pragma once

#include <cstddef>
#include <vector>

#include "core/Math.h"
#include "drivers/gl/GlApi.h"

namespace rf::gl {

// What the widget shader draws of a rectangle.
enum UiMode { kRect = 0, kGlyph = 1, kSprite = 2 };

// The widget shader's variants (a software rasteriser pays for every branch of a shader at
// every pixel): glyphs, and rounded rectangles plain, with a sprite, with a radial fill or
// with both. kUiSprite and kUiRadial are bits over kUiRect.
enum UiVariant { kUiGlyph = 0, kUiRect = 1, kUiSprite = 2, kUiRadial = 4, kUiVariants = 8 };

struct UiVertex {
    float pos[2];
    float uv[2];
    float color[4];
    float shape[4];   // position from the rectangle's centre, and its half size
    float params[4];  // corner radius, UiMode, radial fill share
};

struct UiBatches {
    struct Batch {
        int variant;  // UiVariant
        GLuint sprite;
        size_t first, count;  // vertices
    };
    std::vector<UiVertex> verts;
    std::vector<Batch> batches;

    void Clear() {
        verts.clear();
        batches.clear();
    }
    // A batch of the variant and sprite texture, unless the last one is of both.
    void For(int variant, GLuint sprite) {
        if (!batches.empty() && batches.back().variant == variant &&
            batches.back().sprite == sprite)
            return;
        Close();
        batches.push_back({variant, sprite, verts.size(), 0});
    }
    // Sets the last batch's count to the vertices added since it began.
    void Close() {
        if (!batches.empty()) batches.back().count = verts.size() - batches.back().first;
    }
    // Two triangles over r, texture coordinates (u0, v0) at its top left to (u1, v1).
    void Add(Rect r, ColorRGBA c, float radius, float radial, UiMode mode, float u0 = 0,
             float v0 = 0, float u1 = 1, float v1 = 1) {
        float hw = r.width * 0.5f, hh = r.height * 0.5f;
        auto vert = [&](float x, float y, float u, float v) {
            return UiVertex{{r.x + x, r.y + y},
                            {u, v},
                            {c.r, c.g, c.b, c.a},
                            {x - hw, y - hh, hw, hh},
                            {radius, static_cast<float>(mode), radial, 0}};
        };
        UiVertex a = vert(0, 0, u0, v0), b = vert(r.width, 0, u1, v0),
                 d = vert(r.width, r.height, u1, v1), e = vert(0, r.height, u0, v1);
        verts.insert(verts.end(), {a, b, d, a, d, e});
    }
};

}  // namespace rf::gl
