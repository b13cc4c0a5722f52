// PNG files of rendered frames (screenshots), written with stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rf::gl {

// Writes width x height RGBA pixels, top row first, as a file that appears only once whole
// (core/OutputFile.h). False with *why ("<path>: <reason>") when it cannot.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* why);

}  // namespace rf::gl
