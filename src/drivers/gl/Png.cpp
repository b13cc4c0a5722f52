#include "drivers/gl/Png.h"

#include <cerrno>
#include <cstring>

#include "stb_image_write.h"

namespace rf::gl {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* why) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (why) *why = "no pixels to write";
        return false;
    }
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (why)
            *why = "cannot write " + path +
                   (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    return true;
}

}  // namespace rf::gl
