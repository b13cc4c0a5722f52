// What a window gives the game loop: its events (presses in the drawable's pixels, the close
// button, the focus), whichever window it is (the desktop's, the page's canvas).
#pragma once

namespace rf {

struct WindowEvent {
    enum Kind { Press, Release, Quit, FocusLost, FocusGained } kind;
    float x = 0, y = 0;  // pixels of the drawable, origin top-left (presses and releases)
};

}  // namespace rf
