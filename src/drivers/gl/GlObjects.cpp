/*
 * Wraps the GL calls for building programs and filling vertex buffers. LinkProgram reports failure
 * as 0 with the log in err and leaves no GL object behind. Stream ties a vertex array to a
 * StreamBuffer, and Attrib describes the layout while both are bound.
 */
#include "drivers/gl/GlObjects.h"

#include <algorithm>

#include "drivers/gl/GlShaders.h"

namespace rf::gl {
namespace {

GLuint Compile(GLenum stage, const std::string& src, std::string& err) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // Read before the shader is deleted; a log longer than 2047 characters is cut.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment, bool es, std::string& err,
                   const char* defines) {
    GLuint v = Compile(GL_VERTEX_SHADER, WithHeader(vertex, es), err);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, WithHeader(fragment, es, defines), err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes with its program, so releasing both
    // here covers success and failure alike.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

StreamBuffer::~StreamBuffer() {
    // GL ignores the name 0, so a buffer that was never created is fine here.
    glDeleteBuffers(1, &vbo);
}

void StreamBuffer::Create() {
    glGenBuffers(1, &vbo);
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        // From 1000 bytes, an upload of 1200 grows to 2000 and one of 5000 to 5000, so slowly
        // rising sizes seldom reallocate. The buffer keeps its name, so vertex arrays that refer
        // to it stay valid.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

Stream::~Stream() {
    glDeleteVertexArrays(1, &vao);
}

void Stream::Create() {
    glGenVertexArrays(1, &vao);
    buffer.Create();
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
}

void Attrib(GLuint index, int count, size_t stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    // The vertex array remembers the array buffer bound at this moment, so the right one must be
    // bound before the call.
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

void SetSampling(GLint filter, GLint wrap) {
    // One filter serves both directions, so it has to be GL_NEAREST or GL_LINEAR: magnification
    // takes no mipmap filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace rf::gl
