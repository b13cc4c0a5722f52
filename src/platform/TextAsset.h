// A text resource taken from a content bundle (UTF-8, kept byte for byte).
#pragma once

#include "platform/Asset.h"

namespace rf {

class TextAsset : public Asset {
public:
    std::string text;
};

}  // namespace rf
