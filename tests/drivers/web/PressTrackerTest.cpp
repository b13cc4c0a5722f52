/*
 * Replays touch, mouse and space bar events through a press tracker and compares the presses and
 * releases that come out. Each case gets a new tracker, and its events all append to one list,
 * which is then turned into text. The cases centre on overlapping ways of holding, which must give
 * one press at the start and one release when the last hold ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/web/PressTracker.h"

using rf::web::Press;
using rf::web::PressTracker;

namespace {

// One browser event: kind, finger id or mouse button, position and time stamp (ms).
struct Event {
    enum Kind {
        TouchStart,
        TouchEnd,
        MouseDown,
        MouseUp,
        SpaceDown,
        // The key-down a browser sends again while the key is held; it reaches SpaceDown with
        // true.
        SpaceRepeat,
        SpaceUp,
        LetGo
    } kind;
    // The defaults let space bar and LetGo events be written with their kind alone, as they use
    // none of these fields.
    int id = 0;
    float x = 0, y = 0;
    double at = 0;
};

// The presses as text, "P x,y" or "R x,y", to compare whole sequences at a glance.
std::string Presses(const std::vector<Event>& events) {
    PressTracker t;
    std::vector<Press> out;
    for (const Event& e : events) switch (e.kind) {
            case Event::TouchStart:
                t.TouchStart(e.id, e.x, e.y, e.at, out);
                break;
            case Event::TouchEnd:
                t.TouchEnd(e.id, e.x, e.y, e.at, out);
                break;
            case Event::MouseDown:
                t.MouseDown(e.id, e.x, e.y, e.at, out);
                break;
            case Event::MouseUp:
                t.MouseUp(e.id, e.x, e.y, e.at, out);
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
        }
    std::string s;
    // Coordinates are cut to whole numbers, so the cases use whole positions to lose nothing.
    for (const Press& p : out)
        s += std::string(s.empty() ? "" : " ") + (p.pressed ? "P" : "R") +
             std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    return s;
}

TEST(PressTracker, OnePressForEveryWayOfHolding) {
    using E = Event;
    // In the two-finger case, finger 2 adds no press and lifting finger 1 releases nothing; the
    // release comes at 9,9, where the last finger lifts. The made-up mouse press comes 30 ms after
    // the touch ended (120 - 90) and is ignored, while the one 4950 ms after (5000 - 50) counts. A
    // space press before any pointer event is placed at 0,0, yet its release is at 2,3 because the
    // finger outlasts it.
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::string presses;
    } cases[] = {
        {"a tap", {{E::TouchStart, 1, 10, 20, 0}, {E::TouchEnd, 1, 11, 21, 90}}, "P10,20 R11,21"},
        {"a tap's made-up mouse events are ignored",
         {{E::TouchStart, 1, 10, 20, 0},
          {E::TouchEnd, 1, 10, 20, 90},
          {E::MouseDown, 0, 10, 20, 120},
          {E::MouseUp, 0, 10, 20, 125}},
         "P10,20 R10,20"},
        {"a click long after a touch counts",
         {{E::TouchStart, 1, 1, 1, 0},
          {E::TouchEnd, 1, 1, 1, 50},
          {E::MouseDown, 0, 5, 6, 5000},
          {E::MouseUp, 0, 5, 6, 5100}},
         "P1,1 R1,1 P5,6 R5,6"},
        {"two fingers: one press until the last lifts",
         {{E::TouchStart, 1, 1, 1, 0},
          {E::TouchStart, 2, 9, 9, 10},
          {E::TouchEnd, 1, 1, 1, 20},
          {E::TouchEnd, 2, 9, 9, 30}},
         "P1,1 R9,9"},
        {"a finger that never started ends nothing", {{E::TouchEnd, 7, 1, 1, 0}}, ""},
        {"only the left button",
         {{E::MouseDown, 2, 1, 1, 0},
          {E::MouseDown, 0, 3, 4, 10},
          {E::MouseUp, 2, 3, 4, 20},
          {E::MouseUp, 0, 3, 4, 30}},
         "P3,4 R3,4"},
        {"the space bar at the last position, its repeats ignored",
         {{E::MouseDown, 0, 7, 8, 0},
          {E::MouseUp, 0, 7, 8, 10},
          {E::SpaceDown},
          {E::SpaceRepeat},
          {E::SpaceUp}},
         "P7,8 R7,8 P7,8 R7,8"},
        {"a finger and the space bar overlap",
         {{E::SpaceDown}, {E::TouchStart, 1, 2, 3, 0}, {E::SpaceUp}, {E::TouchEnd, 1, 2, 3, 40}},
         "P0,0 R2,3"},
        {"letting go of everything",
         {{E::TouchStart, 1, 2, 3, 0}, {E::SpaceDown}, {E::LetGo}, {E::LetGo}},
         "P2,3 R2,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Presses(c.events), c.presses) << c.name;
}

}  // namespace
