// stb's implementations for the browser build (the desktop links Debian's libstb.so, which
// holds them): the font rasteriser and the PNG writer the GL renderer uses.
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
