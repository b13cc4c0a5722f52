// The content limits the fuzz targets run under: the rules of a normal load with smaller
// sizes, so that inputs of tens of kilobytes (-max_len in fuzz/run.sh) reach every one.
#pragma once

#include "platform/Content.h"

namespace rf::fuzz {

inline void UseSmallLimits() {
    static const bool done = [] {
        Content::Limits l;
        l.fileBytes = 48 << 10;  // -max_len is 64 KiB
        l.files = 8;
        l.objects = 2000;
        l.listEntries = 1000;
        Content::SetLimits(l);
        return true;
    }();
    (void)done;
}

}  // namespace rf::fuzz
