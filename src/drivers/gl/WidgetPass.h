// The widgets, drawn last over the window at its full resolution: rounded rectangles,
// horizontal and radial fills, sprites and text, a button held down a shade darker and a
// little smaller; one draw call a batch of one shader variant and sprite texture.
#pragma once

#include <string>
#include <vector>

#include "drivers/gl/FrameStats.h"
#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlObjects.h"
#include "drivers/gl/GpuCache.h"
#include "drivers/gl/TextDrawer.h"
#include "drivers/gl/UiBatches.h"
#include "platform/DrawList.h"

namespace rf::gl {

class WidgetPass {
public:
    WidgetPass() = default;
    WidgetPass(const WidgetPass&) = delete;
    WidgetPass& operator=(const WidgetPass&) = delete;
    ~WidgetPass();

    // False with err set when the program does not build (es: OpenGL ES) or a font cannot be
    // read (fontFiles as TextDrawer::Init takes them).
    bool Init(bool es, const std::vector<std::string>& fontFiles, std::string& err);

    // Onto the window's framebuffer of w x h pixels.
    void Draw(const DrawList& l, int w, int h, GLuint target, GpuCache& cache, FrameStats& st);

private:
    void Build(const DrawList& l, GpuCache& cache, FrameStats& st);

    struct Program {
        GLuint id = 0;
        GLint uScreen = -1, uFont = -1, uSprite = -1;
    };
    Program programs_[kUiVariants];  // by UiVariant; the combinations not used stay 0
    Stream stream_;
    TextDrawer text_;
    UiBatches batches_;  // kept between frames
};

}  // namespace rf::gl
