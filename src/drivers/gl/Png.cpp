#include "drivers/gl/Png.h"

#include "core/OutputFile.h"
#include "stb_image_write.h"

namespace rf::gl {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* why) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (why) *why = "no pixels to write";
        return false;
    }
    // Encoded in memory, then written as one checked file: stb's own file writer does not look
    // at what fwrite and fclose return, so a full disk would pass for a written picture.
    std::string png;
    auto collect = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(collect, &png, width, height, 4, rgba.data(), width * 4)) {
        if (why) *why = path + ": the picture cannot be encoded";
        return false;
    }
    return WriteWholeFile(path, png, why);
}

}  // namespace rf::gl
