/*
 * Fills the viewport with a single triangle, through either the gradient program or the one that
 * copies an image. Init links both and finds their uniforms, so it has to succeed before either
 * draw.
 */
#include "drivers/gl/FullScreenPass.h"

#include "drivers/gl/GlObjects.h"
#include "drivers/gl/GlShaders.h"

namespace rf::gl {

FullScreenPass::~FullScreenPass() {
    GLuint progs[] = {gradientProgram_, copyProgram_};
    for (GLuint p : progs)
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &emptyVao_);
}

bool FullScreenPass::Init(bool es, std::string& err) {
    if (!(gradientProgram_ = LinkProgram(kFullScreenVertex, kGradientFragment, es, err)))
        return false;
    if (!(copyProgram_ = LinkProgram(kFullScreenVertex, kCopyFragment, es, err))) return false;
    uBottom_ = glGetUniformLocation(gradientProgram_, "uBottom");
    uTop_ = glGetUniformLocation(gradientProgram_, "uTop");
    uImage_ = glGetUniformLocation(copyProgram_, "uImage");
    uCopyBottom_ = glGetUniformLocation(copyProgram_, "uBottom");
    uCopyTop_ = glGetUniformLocation(copyProgram_, "uTop");
    // A core profile context does not draw without a vertex array bound, even when no attribute is
    // read.
    glGenVertexArrays(1, &emptyVao_);
    return true;
}

void FullScreenPass::DrawGradient(ColorRGBA bottom, ColorRGBA top, FrameStats& st) {
    // Only depth writing is turned off here. The test is the caller's and has to let equal depths
    // pass (GL_LEQUAL), or a triangle at the far plane would fail against the cleared depth.
    glDepthMask(GL_FALSE);
    glUseProgram(gradientProgram_);
    glUniform3f(uBottom_, bottom.r, bottom.g, bottom.b);
    glUniform3f(uTop_, top.r, top.g, top.b);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++st.sceneCalls;
}

void FullScreenPass::DrawImage(GLuint image, ColorRGBA bottom, ColorRGBA top) {
    // Both stay off afterwards, so whatever draws next sets the state it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(copyProgram_);
    glUniform1i(uImage_, 0);
    glUniform3f(uCopyBottom_, bottom.r, bottom.g, bottom.b);
    glUniform3f(uCopyTop_, top.r, top.g, top.b);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace rf::gl
