// One press from fingers, the left mouse button, the space bar and gamepads, as both window
// drivers (the desktop's SDL window and the page's canvas) feed them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PressTracker.h"

using rf::PressTracker;
using rf::WindowEvent;

namespace {

// One device event: kind, finger id or mouse button, position and time stamp (ms).
struct Event {
    enum Kind {
        FingerDown,
        FingerUp,
        MouseDown,
        MouseUp,
        SpaceDown,
        SpaceRepeat,
        SpaceUp,
        LetGo,
        PadDown,  // the pad id's A button
        PadUp,
        Trigger,  // the pad id's right trigger pulled in to x (0 to 1)
        PadGone
    } kind;
    int id = 0;
    float x = 0, y = 0;
    double at = 0;
};

// The presses as text, "P x,y" or "R x,y", to compare whole sequences at a glance.
std::string Presses(const std::vector<Event>& events, double syntheticMouseMs) {
    PressTracker t(syntheticMouseMs);
    std::vector<WindowEvent> out;
    for (const Event& e : events) switch (e.kind) {
            case Event::FingerDown:
                t.FingerDown(e.id, e.x, e.y, e.at, out);
                break;
            case Event::FingerUp:
                t.FingerUp(e.id, e.x, e.y, e.at, out);
                break;
            case Event::MouseDown:
                t.MouseDown(e.id, e.x, e.y, e.at, out);
                break;
            case Event::MouseUp:
                t.MouseUp(e.id, e.x, e.y, out);
                break;
            case Event::SpaceDown:
                t.SpaceDown(false, out);
                break;
            case Event::SpaceRepeat:
                t.SpaceDown(true, out);
                break;
            case Event::SpaceUp:
                t.SpaceUp(out);
                break;
            case Event::LetGo:
                t.ReleaseAll(out);
                break;
            case Event::PadDown:
            case Event::PadUp:
                t.PadButton(e.id, e.kind == Event::PadDown, out);
                break;
            case Event::Trigger:
                t.PadTrigger(e.id, e.x, out);
                break;
            case Event::PadGone:
                t.PadGone(e.id, out);
                break;
        }
    std::string s;
    for (const WindowEvent& p : out)
        s += std::string(s.empty() ? "" : " ") + (p.kind == WindowEvent::Press ? "P" : "R") +
             std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    return s;
}

using E = Event;

TEST(PressTracker, OnePressForEveryWayOfHolding) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::string presses;
    } cases[] = {
        {"a tap", {{E::FingerDown, 1, 10, 20, 0}, {E::FingerUp, 1, 11, 21, 90}}, "P10,20 R11,21"},
        {"a click", {{E::MouseDown, 0, 5, 6, 0}, {E::MouseUp, 0, 7, 8, 100}}, "P5,6 R7,8"},
        {"two fingers: one press until the last lifts",
         {{E::FingerDown, 1, 1, 1, 0},
          {E::FingerDown, 2, 9, 9, 10},
          {E::FingerUp, 1, 1, 1, 20},
          {E::FingerUp, 2, 9, 9, 30}},
         "P1,1 R9,9"},
        {"a finger that never went down ends nothing", {{E::FingerUp, 7, 1, 1, 0}}, ""},
        {"a release without a press",
         {{E::MouseUp, 0, 1, 1, 0}, {E::FingerUp, 1, 1, 1, 0}, {E::SpaceUp}},
         ""},
        {"only the left button",
         {{E::MouseDown, 2, 1, 1, 0},
          {E::MouseDown, 0, 3, 4, 10},
          {E::MouseUp, 2, 3, 4, 20},
          {E::MouseUp, 0, 3, 4, 30}},
         "P3,4 R3,4"},
        {"the button pressed twice presses once",
         {{E::MouseDown, 0, 1, 1, 0}, {E::MouseDown, 0, 2, 2, 10}, {E::MouseUp, 0, 2, 2, 20}},
         "P1,1 R2,2"},
        // The space bar has no position: wherever the pointer was, it lands on no control.
        {"the space bar presses nowhere, its repeats ignored",
         {{E::MouseDown, 0, 7, 8, 0},
          {E::MouseUp, 0, 7, 8, 10},
          {E::SpaceDown},
          {E::SpaceRepeat},
          {E::SpaceUp}},
         "P7,8 R7,8 P-1,-1 R-1,-1"},
        {"the mouse, then the space bar",
         {{E::MouseDown, 0, 1, 2, 0}, {E::SpaceDown}, {E::MouseUp, 0, 1, 2, 10}, {E::SpaceUp}},
         "P1,2 R-1,-1"},
        {"a finger and the space bar overlap",
         {{E::SpaceDown}, {E::FingerDown, 1, 2, 3, 0}, {E::SpaceUp}, {E::FingerUp, 1, 2, 3, 40}},
         "P-1,-1 R2,3"},
        {"letting go of everything, at the last pointer position",
         {{E::FingerDown, 1, 2, 3, 0}, {E::SpaceDown}, {E::LetGo}, {E::LetGo}},
         "P2,3 R2,3"},
        {"what was let go ends nothing later",
         {{E::MouseDown, 0, 5, 5, 0},
          {E::LetGo},
          {E::MouseUp, 0, 5, 5, 10},
          {E::MouseDown, 0, 6, 6, 20}},
         "P5,5 R5,5 P6,6"},
    };
    for (double window : {0.0, 1000.0})
        for (const Case& c : cases)
            EXPECT_EQ(Presses(c.events, window), c.presses)
                << c.name << " (window " << window << " ms)";
}

// A pad's A button and right trigger, like the space bar, press nowhere; the trigger presses
// once well in and lets go only once nearly out.
TEST(PressTracker, GamepadsPressWithTheAButtonOrTheTrigger) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::string presses;
    } cases[] = {
        {"the A button", {{E::PadDown, 3}, {E::PadDown, 3}, {E::PadUp, 3}}, "P-1,-1 R-1,-1"},
        {"the trigger pulled in and let out",
         {{E::Trigger, 3, 0.3f}, {E::Trigger, 3, 0.5f}, {E::Trigger, 3, 1}, {E::Trigger, 3, 0.2f}},
         "P-1,-1 R-1,-1"},
        {"a trigger resting between the two marks does not flutter",
         {{E::Trigger, 3, 0.6f},
          {E::Trigger, 3, 0.3f},
          {E::Trigger, 3, 0.55f},
          {E::Trigger, 3, 0.26f},
          {E::Trigger, 3, 0.24f},
          {E::Trigger, 3, 0.45f}},
         "P-1,-1 R-1,-1"},
        {"the button and the trigger make one press",
         {{E::PadDown, 3}, {E::Trigger, 3, 1}, {E::PadUp, 3}, {E::Trigger, 3, 0}},
         "P-1,-1 R-1,-1"},
        {"two pads make one press",
         {{E::PadDown, 1}, {E::PadDown, 2}, {E::PadUp, 1}, {E::PadUp, 2}},
         "P-1,-1 R-1,-1"},
        {"a pad and a finger make one press",
         {{E::FingerDown, 1, 4, 5, 0}, {E::PadDown, 3}, {E::FingerUp, 1, 4, 5, 10}, {E::PadUp, 3}},
         "P4,5 R-1,-1"},
        {"a pad unplugged while held lets go, another pad's hold stays",
         {{E::PadDown, 1},
          {E::Trigger, 1, 1},
          {E::PadDown, 2},
          {E::PadGone, 1},
          {E::PadUp, 1},
          {E::PadGone, 2}},
         "P-1,-1 R-1,-1"},
        {"a pad's release without a press ends nothing",
         {{E::PadUp, 3}, {E::Trigger, 3, 0}, {E::PadGone, 3}},
         ""},
        {"letting go of everything lets go of the pads",
         {{E::PadDown, 3}, {E::LetGo}, {E::PadUp, 3}, {E::PadDown, 3}},
         "P-1,-1 R0,0 P-1,-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Presses(c.events, 0), c.presses) << c.name;
}

// A browser sends mouse events after a tap's touch events: within the window after a touch
// they are the tap's, and are ignored, so the tap presses once. A driver whose device marks
// those events itself drops them and asks for no window.
TEST(PressTracker, MouseEventsSoonAfterATouchAreTheTouchs) {
    std::vector<Event> tap = {{E::FingerDown, 1, 10, 20, 0},
                              {E::FingerUp, 1, 10, 20, 90},
                              {E::MouseDown, 0, 10, 20, 120},
                              {E::MouseUp, 0, 10, 20, 125}};
    EXPECT_EQ(Presses(tap, 1000), "P10,20 R10,20");
    EXPECT_EQ(Presses(tap, 0), "P10,20 R10,20 P10,20 R10,20");

    std::vector<Event> later = {{E::FingerDown, 1, 1, 1, 0},
                                {E::FingerUp, 1, 1, 1, 50},
                                {E::MouseDown, 0, 5, 6, 5000},
                                {E::MouseUp, 0, 5, 6, 5100}};
    EXPECT_EQ(Presses(later, 1000), "P1,1 R1,1 P5,6 R5,6") << "a click long after a touch counts";

    // A button held before the touch is still let go by its release.
    std::vector<Event> held = {{E::MouseDown, 0, 1, 1, 0},
                               {E::FingerDown, 1, 2, 2, 10},
                               {E::FingerUp, 1, 2, 2, 20},
                               {E::MouseUp, 0, 3, 3, 30}};
    EXPECT_EQ(Presses(held, 1000), "P1,1 R3,3");
}

}  // namespace
