// The OpenGL entry points the renderer uses: OpenGL 3.3 core on the desktop (linked from
// libOpenGL, no loader needed), OpenGL ES 3.0 in the browser. The renderer keeps to the calls
// both have.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define RF_GLES 1
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#define RF_GLES 0
#endif
