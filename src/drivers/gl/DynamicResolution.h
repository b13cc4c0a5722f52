// The share of its own resolution the 3D part renders at, lowered when frames come too slowly
// and raised again when they keep coming in time, so a slow GPU (a phone's large screen, a
// software rasteriser) keeps the frame rate while widgets and text stay sharp. Fed the
// measured interval of each frame; it waits for several slow frames before lowering and for
// a long run of quick ones before raising, and waits twice as long each time a raise had to
// be taken back soon after, so it settles rather than swinging between two sizes.
#pragma once

namespace rf::gl {

class DynamicResolution {
public:
    struct Tuning {
        float quickFrame = 0.0175f;  // seconds; a frame at most this long is in time (60 Hz)
        float slowFrame = 0.0205f;   // a frame longer than this is slow (below 49 fps)
        float stall = 0.1f;          // a frame this long is a pause (a load, a hidden page)
        int slowOfLast = 6;          // this many slow frames among the last kWindow lower it
        int quickRun = 90;           // this many frames in time in a row raise it (1.5 s)
        int longestWait = 8;         // the quick run grows up to this many times its length
        float step = 0.1f;           // the scale's change at a time
        float lowest = 0.5f;         // of the quality level's resolution, a side
    };
    static constexpr int kWindow = 10;  // frames

    DynamicResolution() = default;
    explicit DynamicResolution(const Tuning& t) : t_(t) {}

    // One frame's interval, seconds; true when the scale changed with it.
    bool Observe(float seconds);
    float scale() const { return scale_; }

private:
    void Change(float to);

    Tuning t_;
    float scale_ = 1;
    bool recent_[kWindow] = {};  // slow or not, the last kWindow frames (a ring)
    int next_ = 0, seen_ = 0, quick_ = 0;
    int wait_ = 1;         // the quick run needed now, in quickRun lengths
    int sinceRaise_ = -1;  // frames since the last raise, while they are fewer than quickRun
};

}  // namespace rf::gl
