/*
 * Feeds browser touch, mouse, space bar and blur events into one press tracker, which queues
 * presses until Poll hands them to the caller. Open creates the WebGL2 context, measures the
 * canvas and only then registers the callbacks with a raw pointer to the window, so the destructor
 * has to unregister them. Event positions arrive in CSS pixels and are scaled to drawing-buffer
 * pixels with the sizes FitToPage last stored.
 */
#include "drivers/web/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace rf::web {

// Nested in the class so that these plain function pointers can reach the private tracker and
// queue; arg is the window pointer given at registration.
struct WebWindow::Callbacks {
    static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* arg) {
        auto* c = static_cast<WebWindow*>(arg);
        float s = c->Scale();
        double now = emscripten_get_now();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also holds fingers that merely rest on the screen. Without this test a
            // second finger landing would report the first one again.
            if (!t.isChanged) continue;
            // With a canvas 400 CSS pixels wide and a buffer of 1200, s is 3 and a touch at x 100
            // becomes 300.
            float x = float(t.targetX) * s, y = float(t.targetY) * s;
            // A cancelled touch takes the else branch as well, so it ends like a lifted finger.
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
                c->tracker_.FingerDown(t.identifier, x, y, now, c->presses_);
            else
                c->tracker_.FingerUp(t.identifier, x, y, now, c->presses_);
        }
        return EM_TRUE;  // no scrolling, zooming, long-press menu or made-up mouse events
    }
    static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* arg) {
        auto* c = static_cast<WebWindow*>(arg);
        float s = c->Scale();
        float x = float(e->targetX) * s, y = float(e->targetY) * s;
        // Same millisecond clock as in Touch, so the tracker can compare a mouse press with the
        // last tap.
        double now = emscripten_get_now();
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
            c->tracker_.MouseDown(e->button, x, y, now, c->presses_);
        else
            c->tracker_.MouseUp(e->button, x, y, c->presses_);
        return EM_FALSE;
    }
    static EM_BOOL Key(int type, const EmscriptenKeyboardEvent* e, void* arg) {
        auto* c = static_cast<WebWindow*>(arg);
        // The code names the physical key, whatever the keyboard layout. Other keys are not
        // consumed and keep their browser function.
        if (std::string(e->code) != "Space") return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_KEYDOWN)
            c->tracker_.SpaceDown(e->repeat, c->presses_);
        else
            c->tracker_.SpaceUp(c->presses_);
        return EM_TRUE;  // no page scrolling by the space bar
    }
    static EM_BOOL Blur(int, const EmscriptenFocusEvent*, void* arg) {
        auto* c = static_cast<WebWindow*>(arg);
        // A key or button let go while another window has the focus may never be reported here, so
        // its press would otherwise stay held.
        c->tracker_.ReleaseAll(c->presses_);
        return EM_FALSE;
    }
};

std::unique_ptr<WebWindow> WebWindow::Open(const std::string& selector, std::string* why) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;  // see hasDepth
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // the renderer multisamples its own target
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &attrs);
    // Handles are positive; zero or a negative value is an error code.
    if (ctx <= 0) {
        if (why) *why = "this browser offers no WebGL2 on " + selector;
        return nullptr;
    }
    emscripten_webgl_make_context_current(ctx);
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<WebWindow> c(new WebWindow);
    c->selector_ = selector;
    c->context_ = ctx;
    c->FitToPage();
    const char* target = c->selector_.c_str();
    // Stays valid after the return: moving the unique_ptr does not move the window it owns.
    void* self = c.get();
    emscripten_set_touchstart_callback(target, self, EM_FALSE, &Callbacks::Touch);
    emscripten_set_touchend_callback(target, self, EM_FALSE, &Callbacks::Touch);
    emscripten_set_touchcancel_callback(target, self, EM_FALSE, &Callbacks::Touch);
    emscripten_set_mousedown_callback(target, self, EM_FALSE, &Callbacks::Mouse);
    // Released over the whole page, so a press dragged off the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                    &Callbacks::Mouse);
    // Keys are taken from the document because a canvas gets them only while it has the focus
    // itself.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                    &Callbacks::Key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                  &Callbacks::Key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &Callbacks::Blur);
    return c;
}

// A null callback removes the registration. This comes first, so no event can reach a window that
// is being torn down.
WebWindow::~WebWindow() {
    const char* target = selector_.c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    if (context_ > 0)
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

float WebWindow::Scale() const {
    // A canvas without layout width would divide by zero; 1 stands in for it.
    return cssWidth_ > 0 ? float(width_ / cssWidth_) : 1.0f;
}

void WebWindow::FitToPage() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    double ratio = emscripten_get_device_pixel_ratio();
    // A side of 411 CSS pixels at ratio 2.625 gives 1078.875, rounded to 1079. The minimum of 1
    // keeps a hidden canvas from getting an empty buffer.
    int pw = std::max(1, int(std::lround(w * ratio))),
        ph = std::max(1, int(std::lround(h * ratio)));
    cssWidth_ = w;
    cssHeight_ = h;
    // The CSS size is stored before this return because it can change alone: 400 at ratio 3 and
    // 600 at ratio 2 both need 1200 pixels, yet Scale goes from 3 to 2. Setting the canvas size
    // clears its content, so it is done only on a change.
    if (pw == width_ && ph == height_) return;
    width_ = pw;
    height_ = ph;
    emscripten_set_canvas_element_size(selector_.c_str(), pw, ph);
}

void WebWindow::Poll(std::vector<WindowEvent>& out) {
    FitToPage();
    // Appended, so events already in out stay; clearing the queue afterwards delivers each event
    // once.
    out.insert(out.end(), presses_.begin(), presses_.end());
    presses_.clear();
}

std::string WebWindow::Describe() const {
    return "canvas " + std::to_string(width_) + "x" + std::to_string(height_);
}

}  // namespace rf::web
