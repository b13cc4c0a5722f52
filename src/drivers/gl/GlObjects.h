// Small GL helpers the passes share: a program linked from the shader sources of GlShaders.h,
// a vertex buffer refilled every frame, float vertex attributes, a bound texture's sampling.
#pragma once

#include <cstddef>
#include <string>

#include "drivers/gl/GlApi.h"

namespace rf::gl {

// The program of a vertex and a fragment source, each given the context's first lines (es:
// OpenGL ES) and the fragment source the defines that choose its variant (WithHeader). 0 when
// either fails to compile or they fail to link, err then holding the log.
GLuint LinkProgram(const char* vertex, const char* fragment, bool es, std::string& err,
                   const char* defines = "");

// A vertex buffer refilled every frame, grown as needed.
struct StreamBuffer {
    GLuint vbo = 0;
    size_t capacity = 0;  // bytes

    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    ~StreamBuffer();
    void Create();
    // Leaves the buffer bound as the array buffer.
    void Upload(const void* data, size_t bytes);
};

// A streaming vertex buffer with its vertex array.
struct Stream {
    GLuint vao = 0;
    StreamBuffer buffer;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
    // Makes the buffer and its vertex array, left bound for the attributes to be set.
    void Create();
    void Upload(const void* data, size_t bytes) { buffer.Upload(data, bytes); }
};

// Attribute index of the bound vertex array reads count floats at offset, every stride bytes
// of the bound array buffer; divisor 1 reads one per instance.
void Attrib(GLuint index, int count, size_t stride, size_t offset, GLuint divisor = 0);

// Filter and wrap of the bound 2D texture, both axes.
void SetSampling(GLint filter, GLint wrap);

}  // namespace rf::gl
