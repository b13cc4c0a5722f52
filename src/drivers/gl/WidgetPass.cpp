/*
 * Turns the widgets of a draw list into batches of vertices on the CPU, then draws them over the
 * target framebuffer. Init has to succeed first, since it links the shader variants and sets up
 * the vertex layout. Draw then runs Build, which fills batches_, uploads the atlas and the
 * vertices, and makes one call for each batch that is not empty. A batch's variant is the index
 * into programs_; its sprite goes on texture unit 1 while the font atlas stays on unit 0.
 */
#include "drivers/gl/WidgetPass.h"

#include <algorithm>

#include "drivers/gl/GlShaders.h"
#include "platform/Render.h"

namespace rf::gl {

namespace {

// An alpha below this adds less than half a level of 255 anywhere.
constexpr float kFaintest = 0.5f / 255;

}  // namespace

WidgetPass::~WidgetPass() {
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

bool WidgetPass::Init(bool es, const std::vector<std::string>& fontFiles, std::string& err) {
    for (int v = 0; v < kUiVariants; ++v) {
        // Glyphs are a variant of their own, and sprite or radial only make sense together with
        // kUiRect. Skipped combinations keep id 0, which the destructor and Draw test for.
        if (v != kUiGlyph && !(v & kUiRect)) continue;
        std::string defines = v == kUiGlyph ? "#define GLYPH 1\n" : "";
        if (v & kUiSprite) defines += "#define SPRITE 1\n";
        if (v & kUiRadial) defines += "#define RADIAL 1\n";
        Program& p = programs_[v];
        // Programs linked before a failure stay in programs_, where the destructor finds them.
        if (!(p.id = LinkProgram(kUiVertex, kUiFragment, es, err, defines.c_str()))) return false;
        p.uScreen = glGetUniformLocation(p.id, "uScreen");
        p.uFont = glGetUniformLocation(p.id, "uFont");
        p.uSprite = glGetUniformLocation(p.id, "uSprite");
    }
    if (!text_.Init(fontFiles, err)) return false;
    stream_.Create();
    Attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
    Attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    Attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    Attrib(3, 4, sizeof(UiVertex), offsetof(UiVertex, shape));
    Attrib(4, 4, sizeof(UiVertex), offsetof(UiVertex, params));
    // With the vertex array unbound, attribute calls made elsewhere cannot change this layout.
    glBindVertexArray(0);
    return true;
}

void WidgetPass::Build(const DrawList& l, GpuCache& cache, FrameStats& st) {
    batches_.Clear();
    for (const DrawWidget& w : l.widgets) {
        ColorRGBA c = w.color;
        Rect r = w.rect;
        if (w.pressed) {  // held down: a shade darker and a little smaller
            c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
            // Half of the lost size goes to each side, so the centre stays put: x 10 and width 100
            // become x 12 and width 96.
            float k = 0.04f;
            r = {r.x + r.width * k * 0.5f, r.y + r.height * k * 0.5f, r.width * (1 - k),
                 r.height * (1 - k)};
        }
        if (w.kind == DrawWidget::Text) {
            text_.Append(l, w, r, cache.white(), batches_);
            continue;
        }
        // A rectangle too faint to change a pixel (a flash faded out, a screen eased away)
        // would still be shaded over its whole area.
        if (c.a < kFaintest) continue;
        // A radial fill of 1 or more is a whole rectangle, so it takes the cheaper variant without
        // kUiRadial and can share a batch with plain ones.
        float radial = w.fillMethod == FillMethod::Radial ? Clamp01(w.fillAmount) : 1.0f;
        int variant = kUiRect | (radial < 1 ? kUiRadial : 0);
        float u1 = 1;
        if (w.fillMethod == FillMethod::Horizontal) {
            float f = Clamp01(w.fillAmount);
            if (f <= 0) continue;
            // The sprite's width is cut by the same share through u1, so the picture is cropped
            // and not squeezed: a fill of 0.25 on 200 pixels draws 50 pixels showing the sprite's
            // left quarter.
            r.width *= f;
            u1 = f;
        }
        if (w.fillMethod == FillMethod::Radial && radial <= 0) continue;
        if (w.sprite && w.sprite->texture) {
            const Texture* t = w.sprite->texture.get();
            // The texture's own id when the entry leaves it out.
            uint64_t id = w.spriteTextureId ? w.spriteTextureId : t->id();
            batches_.For(
                variant | kUiSprite,
                cache.TextureFor(t, id, w.spriteTextureId ? w.spriteTextureRevision : t->revision(),
                                 st));
            float tw = static_cast<float>(std::max(1, t->width)),
                  th = static_cast<float>(std::max(1, t->height));
            const Rect& sr = w.sprite->rect;
            // Texture rows run bottom up; the screen runs top down.
            float su0 = sr.x / tw, su1 = (sr.x + sr.width * u1) / tw;
            // For a sprite at y 0 with height 32 in a texture 64 high, the top edge gets 0.5 and
            // the bottom edge 0.
            float sv0 = (sr.y + sr.height) / th, sv1 = sr.y / th;
            batches_.Add(r, c, w.cornerRadius, radial, kSprite, su0, sv0, su1, sv1);
        } else {
            batches_.For(variant, cache.white());
            batches_.Add(r, c, w.cornerRadius, radial, kRect);
        }
    }
    batches_.Close();
}

void WidgetPass::Draw(const DrawList& l, int w, int h, GLuint target, GpuCache& cache,
                      FrameStats& st) {
    // Read before Build, because appending text can refill the atlas and leave vertices made
    // earlier with outdated glyph coordinates. The second Build starts by clearing batches_, so
    // nothing is drawn twice.
    uint32_t generation = text_.generation();
    Build(l, cache, st);
    if (text_.generation() != generation) Build(l, cache, st);  // the atlas was refilled midway
    if (batches_.verts.empty()) return;
    text_.Upload(st);
    stream_.Upload(batches_.verts.data(), batches_.verts.size() * sizeof(UiVertex));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // This blend expects colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniform values belong to a program, so each variant needs its own screen size and texture
    // units.
    for (const Program& p : programs_) {
        if (!p.id) continue;
        glUseProgram(p.id);
        glUniform2f(p.uScreen, static_cast<float>(w), static_cast<float>(h));
        glUniform1i(p.uFont, 0);
        glUniform1i(p.uSprite, 1);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, text_.texture());
    glBindVertexArray(stream_.vao);
    for (const UiBatches::Batch& b : batches_.batches) {
        if (!b.count) continue;
        glUseProgram(programs_[b.variant].id);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.sprite);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++st.uiCalls;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    // Clearing the depth buffer obeys this mask, so it must be on again before the next frame.
    // Blending stays on and the depth test off.
    glDepthMask(GL_TRUE);
}

}  // namespace rf::gl
