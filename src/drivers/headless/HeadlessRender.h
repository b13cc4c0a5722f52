// Drawing without a GPU: a render server that keeps a hash of each draw list it is given, so
// tests can pin what a frame would draw and compare runs.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/DrawList.h"

namespace rf {

class HeadlessRender : public RenderServer {
public:
    void Draw(const DrawList& list) override;
    uint64_t lastHash() const { return lastHash_; }
    long frames() const { return frames_; }

private:
    uint64_t lastHash_ = 0;
    long frames_ = 0;
};

// A hash of everything a list draws: sizes, poses, colours, shapes, widgets and texts, with
// coordinates rounded to 1/4096 so that the last bits of float arithmetic do not count.
// Asset ids are left out (they depend on what else the process made), revisions are in.
uint64_t HashDrawList(const DrawList& list);

}  // namespace rf
