// What one frame draws: plain data built from the scene, its camera and the viewport by
// BuildDrawList, and drawn by a RenderServer (the GL renderer; the headless one hashes it).
// Nothing here holds GPU state; pointers into the scene's assets stay valid until the frame
// that built the list ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace rf {

class Mesh;
class Scene;
class Sprite;
class Texture;

// How a mesh is lit, from its material's shader name.
enum class Shading : uint8_t {
    Lit,          // "standard": hemisphere ambient, key light, rim (the rings, the finish)
    Glossy,       // "glossy": Lit with a tight specular highlight (the ball)
    Unlit,        // "unlit": the colour as it is
    Transparent,  // "transparent": alpha-blended, unlit, drawn after the opaque meshes (splats)
    Ghost,        // "ghost": as Transparent, drawn last and over everything (the ghost ball)
    Gradient,  // "background_gradient": full-screen, "_Color0" at the bottom, "_Color1" at the top
};

struct DrawCamera {
    Mat4 view;               // world to view space, looking along -z with +y up (OpenGL convention)
    Mat4 projection;         // view to clip space, depth -1..1 (OpenGL convention)
    Vec3 position;           // world
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f, farClip = 200;
    // Lit meshes blend into the background between these view distances (world units), so
    // the far end of the tower fades out instead of ending in a hard edge.
    float fogStart = 1e9f, fogEnd = 2e9f;
};

struct DrawMesh {
    const Mesh* mesh = nullptr;
    uint64_t meshId = 0;               // stable for the mesh's life: a renderer's cache key
    uint32_t meshRevision = 0;         // bumped on every change of the mesh's data: upload again
    Mat4 world;                        // the pose drawn (bodies moved by physics: interpolated)
    ColorRGBA color;                   // the material's main colour "_Color"
    ColorRGBA color0, color1;          // "_Color0" and "_Color1" (the gradient)
    const Texture* texture = nullptr;  // main texture, or none
    uint64_t textureId = 0;
    uint32_t textureRevision = 0;
    Shading shading = Shading::Lit;
};

// A billboard particle, in world space.
struct DrawParticle {
    Vec3 position;
    float size = 0.1f;  // world units, full width
    ColorRGBA color;
    bool additive = false;  // adds light (fire) instead of covering
    bool shard = false;     // a hard-edged chip instead of a soft disc
};

// A ribbon through points in world space, newest last; it fades from start to end colour.
struct DrawTrail {
    uint32_t firstPoint = 0, pointCount = 0;  // into DrawList::trailPoints
    float width = 0.2f;                       // world units at the newest point
    ColorRGBA startColor, endColor;
    bool additive = false;  // adds light (a flame) instead of covering
};

// A shadow disc projected on a surface (the ball's, on the ring below it).
struct DrawShadow {
    Vec3 center;  // on the surface
    float radius = 0.2f;
    float opacity = 0.35f;
};

enum class FillMethod : uint8_t { None, Horizontal, Radial };
enum class TextAlign : uint8_t { Left, Center, Right };
enum class FontFace : uint8_t { Bold, Regular };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// A stretch of a label's text in one colour.
struct TextRun {
    uint32_t begin = 0, length = 0;  // bytes of DrawList::text (UTF-8)
    ColorRGBA color;
};

// A widget, in screen pixels (origin top-left, y down), back to front.
struct DrawWidget {
    enum Kind : uint8_t { Image, Text } kind = Image;
    Rect rect;
    ColorRGBA color;  // an image's tint; a text's colour outside colour tags
    // Images.
    const Sprite* sprite = nullptr;  // none: a plain (rounded, by cornerRadius) rectangle
    uint64_t spriteTextureId = 0;
    uint32_t spriteTextureRevision = 0;
    float cornerRadius = 0;  // pixels
    float fillAmount = 1;    // 0..1, by fillMethod
    FillMethod fillMethod = FillMethod::None;
    bool pressed = false;  // a button held down: drawn darker
    // Texts.
    uint32_t firstRun = 0, runCount = 0;  // into DrawList::runs
    float fontSize = 32;                  // pixels the glyphs are made at
    float textScale = 1;  // the glyphs drawn this much larger about the rect's centre
    TextAlign align = TextAlign::Center;
    FontFace font = FontFace::Bold;
    TextVAlign valign = TextVAlign::Middle;  // lines ('\n' breaks them) placed in the rect
    // A band of outlineColor round every glyph, outlineWidth pixels wide (0: none; before
    // textScale), so the text reads over anything behind it.
    ColorRGBA outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
};

struct DrawList {
    int width = 0, height = 0;  // viewport, pixels
    int qualityLevel = 2;       // the run's rendering quality level (Quality, Render.h)
    ColorRGBA clearColor;
    DrawCamera camera;
    std::vector<DrawMesh> meshes;  // opaque first, then transparent, each in scene order
    std::vector<DrawParticle> particles;
    std::vector<DrawTrail> trails;
    std::vector<Vec3> trailPoints;
    std::vector<DrawShadow> shadows;
    std::vector<DrawWidget> widgets;
    std::vector<TextRun> runs;
    std::string text;

    // Empties every list, keeping their storage, so building a frame allocates nothing once
    // the lists have grown to their usual size.
    void Clear();
};

// Lays out the scene's widgets for a width x height screen and appends them to out.widgets
// (with their text runs and text), in drawing order: canvases by sort order, parents before
// children, siblings in order; inactive objects and their children are skipped. An object
// with an image and a label gives the image first. The image of a button that takes no
// presses is drawn at half its opacity.
void AppendWidgets(Scene& scene, int width, int height, DrawList& out);

// Fills out with what the scene's camera sees in a viewport of width x height pixels, then the
// widgets laid out for that screen size. interpolation is how far the frame's time lies
// between the last two fixed steps (0..1): bodies moved by physics are drawn at that point
// between their last two step poses. Without a camera the 3D part is left empty.
void BuildDrawList(Scene& scene, int width, int height, float interpolation, DrawList& out);

// Draws draw lists. The scene calls Draw once per rendered frame, last in the frame.
class RenderServer {
public:
    virtual ~RenderServer() = default;
    virtual void Draw(const DrawList& list) = 0;
};

}  // namespace rf
