// The renderer's own CPU time to build and submit a frame of play (60 rings in view,
// particles, the trail, splats, a HUD at 1080 x 1920), apart from any driver's or GPU's work:
// this program defines the OpenGL entry points the renderer calls as functions that do
// nothing, so what is timed is the draw list, the batching, the instance data and the calls
// themselves. (bench_render times the same frame on Mesa's llvmpipe, whose vertex work runs
// inside the calls on the same thread.)
#include <benchmark/benchmark.h>

#include <cstdint>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "PlayFrame.h"

namespace {

GLuint g_nextId = 1;
GLuint NextId() {
    return g_nextId++;
}
void Ids(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = NextId();
}

}  // namespace

// The entry points the renderer uses, each doing nothing (names for new objects, success for
// compiles and links). They take the place of libOpenGL's for this program alone.
extern "C" {
void APIENTRY glActiveTexture(GLenum) {}
void APIENTRY glAttachShader(GLuint, GLuint) {}
void APIENTRY glBindBuffer(GLenum, GLuint) {}
void APIENTRY glBindFramebuffer(GLenum, GLuint) {}
void APIENTRY glBindRenderbuffer(GLenum, GLuint) {}
void APIENTRY glBindTexture(GLenum, GLuint) {}
void APIENTRY glBindVertexArray(GLuint) {}
void APIENTRY glBlendFunc(GLenum, GLenum) {}
void APIENTRY glBlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                GLenum) {}
void APIENTRY glBufferData(GLenum, GLsizeiptr, const void*, GLenum) {}
void APIENTRY glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*) {}
void APIENTRY glClear(GLbitfield) {}
void APIENTRY glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void APIENTRY glClearDepth(GLdouble) {}
void APIENTRY glClearDepthf(GLfloat) {}
void APIENTRY glCompileShader(GLuint) {}
GLuint APIENTRY glCreateProgram() {
    return NextId();
}
GLuint APIENTRY glCreateShader(GLenum) {
    return NextId();
}
void APIENTRY glDeleteBuffers(GLsizei, const GLuint*) {}
void APIENTRY glDeleteFramebuffers(GLsizei, const GLuint*) {}
void APIENTRY glDeleteProgram(GLuint) {}
void APIENTRY glDeleteRenderbuffers(GLsizei, const GLuint*) {}
void APIENTRY glDeleteShader(GLuint) {}
void APIENTRY glDeleteTextures(GLsizei, const GLuint*) {}
void APIENTRY glDeleteVertexArrays(GLsizei, const GLuint*) {}
void APIENTRY glDepthFunc(GLenum) {}
void APIENTRY glDepthMask(GLboolean) {}
void APIENTRY glDisable(GLenum) {}
void APIENTRY glDrawArrays(GLenum, GLint, GLsizei) {}
void APIENTRY glDrawElementsInstanced(GLenum, GLsizei, GLenum, const void*, GLsizei) {}
void APIENTRY glEnable(GLenum) {}
void APIENTRY glEnableVertexAttribArray(GLuint) {}
void APIENTRY glFinish() {}
void APIENTRY glFramebufferRenderbuffer(GLenum, GLenum, GLenum, GLuint) {}
void APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
    Ids(n, buffers);
}
void APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
    Ids(n, framebuffers);
}
void APIENTRY glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
    Ids(n, renderbuffers);
}
void APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    Ids(n, textures);
}
void APIENTRY glGenVertexArrays(GLsizei n, GLuint* arrays) {
    Ids(n, arrays);
}
void APIENTRY glGenerateMipmap(GLenum) {}
GLenum APIENTRY glGetError() {
    return GL_NO_ERROR;
}
void APIENTRY glGetIntegerv(GLenum pname, GLint* data) {
    *data = pname == GL_MAX_SAMPLES ? 4 : 0;
}
void APIENTRY glGetProgramInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    if (length) *length = 0;
    if (bufSize > 0) infoLog[0] = 0;
}
void APIENTRY glGetProgramiv(GLuint, GLenum, GLint* params) {
    *params = GL_TRUE;
}
void APIENTRY glGetShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    if (length) *length = 0;
    if (bufSize > 0) infoLog[0] = 0;
}
void APIENTRY glGetShaderiv(GLuint, GLenum, GLint* params) {
    *params = GL_TRUE;
}
GLint APIENTRY glGetUniformLocation(GLuint, const GLchar*) {
    return static_cast<GLint>(NextId() % 64);
}
void APIENTRY glLinkProgram(GLuint) {}
void APIENTRY glPixelStorei(GLenum, GLint) {}
void APIENTRY glPolygonOffset(GLfloat, GLfloat) {}
void APIENTRY glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {}
void APIENTRY glRenderbufferStorage(GLenum, GLenum, GLsizei, GLsizei) {}
void APIENTRY glRenderbufferStorageMultisample(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void APIENTRY glShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
void APIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                           const void*) {}
void APIENTRY glTexParameteri(GLenum, GLenum, GLint) {}
void APIENTRY glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                              const void*) {}
void APIENTRY glUniform1f(GLint, GLfloat) {}
void APIENTRY glUniform1i(GLint, GLint) {}
void APIENTRY glUniform2f(GLint, GLfloat, GLfloat) {}
void APIENTRY glUniform3f(GLint, GLfloat, GLfloat, GLfloat) {}
void APIENTRY glUniformMatrix4fv(GLint, GLsizei, GLboolean, const GLfloat*) {}
void APIENTRY glUseProgram(GLuint) {}
void APIENTRY glVertexAttribDivisor(GLuint, GLuint) {}
void APIENTRY glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {}
void APIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {}
const GLubyte* APIENTRY glGetString(GLenum) {
    return reinterpret_cast<const GLubyte*>("null GL");
}
}  // extern "C"

namespace {

using namespace rf;
using namespace rf::bench;

// CPU time to build and submit one frame of play with the GL calls doing nothing.
void BM_BuildAndSubmitOwnWork(benchmark::State& state) {
    PlayFrame g(std::make_unique<gl::GlRenderer>(Fonts(), false));
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        state.ResumeTiming();
        g.BuildAndSubmit();
    }
    const gl::FrameStats& st = g.renderer->stats();
    state.counters["scene_calls"] = st.sceneCalls;
    state.counters["ui_calls"] = st.uiCalls;
    state.counters["meshes"] = st.instances;
    state.counters["particles"] = static_cast<double>(g.list.particles.size());
}
BENCHMARK(BM_BuildAndSubmitOwnWork)->Unit(benchmark::kMicrosecond);

}  // namespace
