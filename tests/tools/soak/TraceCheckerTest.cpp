// The soak's rule checker: a sound run passes, and each broken rule is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "soak/TraceChecker.h"

using namespace rf;
using rf::soak::TraceChecker;

namespace {

using Events = std::vector<std::pair<std::string, Json>>;

// The defaults describe a later smash outside fire mode. A run's first smash has to pass pitch 1
// explicitly, because the checker faults any other pitch there.
Json Smash(int killed, int score, bool fire = false, float pitch = 1.06f) {
    return {{"killed", killed}, {"score", score}, {"fire", fire}, {"pitch", pitch}};
}

// A level won with three smashes, the third in fire mode, then the next level built.
Events WonLevel() {
    // Order matters here: each "brick" comes before its smash, and "super" is on before the third
    // smash, whose score then rises by 2 (2 to 4) instead of 1. The tests below edit this list by
    // position, so an event added or moved here can shift what they hit.
    return {
        {"restart", Json::object()},
        {"ball", {{"state", "bouncing"}}},
        {"build", {{"level", 1}, {"rings", 24}}},
        {"ball", {{"state", "driving"}}},
        {"sound", {{"name", "brick"}}},
        {"pref", {{"key", "scores"}, {"value", 1}}},
        {"smash", Smash(1, 1, false, 1.0f)},
        {"sound", {{"name", "brick"}}},
        {"smash", Smash(2, 2)},
        {"fire", {{"state", "fire"}}},
        {"super", {{"on", true}}},
        {"sound", {{"name", "fire_start"}}},
        {"sound", {{"name", "brick"}}},
        {"smash", Smash(3, 4, true)},
        {"super", {{"on", false}}},
        {"finish", {{"level", 1}}},
        {"sound", {{"name", "game_compl"}}},
        {"fire", {{"state", "counting"}}},
        {"restart", Json::object()},
        {"build", {{"level", 2}, {"rings", 30}}},
    };
}

// index of the first event named ev (after from).
size_t Find(const Events& e, const std::string& ev, size_t from = 0) {
    // When ev is missing the test is marked as failed but goes on with the size of the list.
    // Callers index or erase with the result, so the event they name has to be there.
    for (size_t i = from; i < e.size(); ++i)
        if (e[i].first == ev) return i;
    ADD_FAILURE() << "no " << ev;
    return e.size();
}

// Feeds the events to a new checker in order, each labelled with its index, so a fault at the
// first smash reads "event 6: ...".
TraceChecker Check(const Events& events) {
    TraceChecker c;
    for (size_t i = 0; i < events.size(); ++i)
        c.Event(events[i].first, events[i].second, "event " + std::to_string(i));
    return c;
}

}  // namespace

TEST(TraceChecker, ASoundRunPasses) {
    TraceChecker c = Check(WonLevel());
    // The message looks at the first fault only if there is one, since it is built around a list
    // that should be empty.
    EXPECT_EQ(c.faults(), 0) << (c.firstFaults().empty() ? "" : c.firstFaults()[0]);
    EXPECT_EQ(c.wins(), 1);
    EXPECT_EQ(c.smashes(), 3);
    // The level is that of the last build, which follows the win of level 1.
    EXPECT_EQ(c.level(), 2);
}

TEST(TraceChecker, ACrashAnsweredByAContinueOrARestartPasses) {
    Events e = WonLevel();
    // Cuts the run before index 9, leaving two smashes with score 2; the crash below has to report
    // that same score.
    e.resize(Find(e, "fire"));  // two smashes, no fire
    for (const char* answer : {"continue", "restart"}) {
        Events run = e;
        // The "game_over" sound goes in before the crash event, which is a fault without it.
        run.insert(run.end(), {{"ball", {{"state", "dead"}}},
                               {"sound", {{"name", "game_over"}}},
                               {"crash", {{"canContinue", false}, {"score", 2}}},
                               {answer, Json::object()}});
        // A restart builds the tower again, still level 1 because nothing was won. A continue goes
        // on in the tower that stands, so it has no build event.
        if (std::string(answer) == "restart")
            run.push_back({"build", {{"level", 1}, {"rings", 24}}});
        run.insert(run.end(), {{"ball", {{"state", "driving"}}}, {"sound", {{"name", "brick"}}}});
        // After a continue the smash count runs on, 2 to 3, while the score begins again at 1.
        // After a restart both begin at 1, and the pitch is back at 1 as for any first smash.
        run.push_back(
            {"smash", answer == std::string("continue") ? Smash(3, 1) : Smash(1, 1, false, 1.0f)});
        TraceChecker c = Check(run);
        EXPECT_EQ(c.faults(), 0) << answer << ": "
                                 << (c.firstFaults().empty() ? "" : c.firstFaults()[0]);
        EXPECT_EQ(c.crashes(), 1);
    }
}

TEST(TraceChecker, EachBrokenRuleIsNamed) {
    struct Case {
        const char* fault;
        std::function<void(Events&)> breakIt;
    };
    // Each edit makes one change to a sound run. The start positions passed to Find belong to the
    // order of WonLevel: from 3 the next "ball" is the driving one, from 7 the next "smash" is the
    // second (index 8), and from 12 it is the third (index 13).
    const std::vector<Case> cases = {
        {"a smash by a ball that is bouncing",
         [](Events& e) {
             // Index 3 is the ball's change to driving; without it the ball is still bouncing at
             // the first smash.
             e[Find(e, "ball", 3)].second = {{"state", "bouncing"}};
         }},
        {"a \"brick\" sound without a smash",
         [](Events& e) { e.erase(e.begin() + Find(e, "smash")); }},
        {"a smash without its \"brick\" sound",
         [](Events& e) { e.erase(e.begin() + Find(e, "sound")); }},
        {"the score rose by 2 outside fire mode",
         [](Events& e) { e[Find(e, "smash", 7)].second["score"] = 3; }},
        {"the smash misreports fire mode",
         [](Events& e) { e[Find(e, "smash", 12)].second["fire"] = false; }},
        {"smash count 3 after 1", [](Events& e) { e[Find(e, "smash", 7)].second["killed"] = 3; }},
        {"a run's first smash not at pitch 1",
         [](Events& e) { e[Find(e, "smash")].second["pitch"] = 1.06f; }},
        {"fire mode lit after the finish",
         [](Events& e) {
             // One past the finish is the place right behind it, before "game_compl" is played.
             e.insert(e.begin() + Find(e, "finish") + 1, {"super", {{"on", true}}});
         }},
        {"\"fire_start\" played after the finish",
         [](Events& e) {
             e.insert(e.begin() + Find(e, "finish") + 1, {"sound", {{"name", "fire_start"}}});
         }},
        {"\"game_compl\" played again",
         [](Events& e) {
             // Two past the finish lies behind the "game_compl" already there, which makes this
             // one the second.
             e.insert(e.begin() + Find(e, "finish") + 2, {"sound", {{"name", "game_compl"}}});
         }},
        {"a smash after the finish",
         [](Events& e) {
             // The smash brings its own "brick" and carries the count and score on, 4 after 3 and
             // 6 after 4, so those rules have nothing to report.
             e.insert(e.begin() + Find(e, "finish") + 1,
                      {{"sound", {{"name", "brick"}}}, {"smash", Smash(4, 6, true)}});
         }},
        {"a second finish in one run",
         [](Events& e) {
             e.insert(e.begin() + Find(e, "finish") + 1, {"finish", {{"level", 1}}});
         }},
        {"built level 3 where level 2 was due", [](Events& e) { e.back().second["level"] = 3; }},
        {"built level 2 where level 1 was due",
         [](Events& e) {
             // Takes out the finish and the "game_compl" after it. The level then counts as not
             // won, so the restart makes level 1 due again while the build still says 2.
             e.erase(e.begin() + Find(e, "finish"), e.begin() + Find(e, "finish") + 2);
         }},
        {"a smash after a crash",
         [](Events& e) {
             // This crash is sound in itself, with its "game_over" and the right score of 1. The
             // fault comes from the second smash of the run, which now follows it.
             e.insert(e.begin() + Find(e, "smash") + 1,
                      {{"sound", {{"name", "game_over"}}},
                       {"crash", {{"canContinue", false}, {"score", 1}}}});
         }},
        {"a continue offered after 1 smashes",
         [](Events& e) {
             e.insert(e.begin() + Find(e, "smash") + 1,
                      {{"sound", {{"name", "game_over"}}},
                       {"crash", {{"canContinue", true}, {"score", 1}}}});
         }},
        {"the crash reports score 5 after a run of 1",
         [](Events& e) {
             // One smash has scored 1 by then, so a reported 5 cannot match.
             e.insert(e.begin() + Find(e, "smash") + 1,
                      {{"sound", {{"name", "game_over"}}},
                       {"crash", {{"canContinue", false}, {"score", 5}}}});
         }},
        {"a crash without \"game_over\"",
         [](Events& e) {
             e.insert(e.begin() + Find(e, "smash") + 1,
                      {"crash", {{"canContinue", false}, {"score", 1}}});
         }},
        {"a continue without a crash",
         [](Events& e) {
             e.insert(e.begin() + Find(e, "smash") + 1, {"continue", Json::object()});
         }},
    };
    for (const Case& k : cases) {
        // Each case starts from a new copy, so the edits do not add up.
        Events e = WonLevel();
        k.breakIt(e);
        TraceChecker c = Check(e);
        // This has to stop the test when nothing was found, because the message below reads the
        // first kept fault.
        ASSERT_GE(c.faults(), 1) << k.fault;
        bool named = false;
        // One edit can upset several rules, so the expected text may stand in any of the kept
        // faults, not just the first.
        for (const std::string& f : c.firstFaults())
            named = named || f.find(k.fault) != std::string::npos;
        EXPECT_TRUE(named) << k.fault << "; found: " << c.firstFaults()[0];
    }
}

TEST(TraceChecker, KeepsTheFirstFaultsWithWhereTheyHappened) {
    TraceChecker c;
    for (int i = 0; i < 50; ++i)
        c.Fault("fault " + std::to_string(i), "frame " + std::to_string(i));
    EXPECT_EQ(c.faults(), 50);
    // The count goes on to 50, but the texts stop at kKeep, and it is the earliest that stay.
    ASSERT_EQ(c.firstFaults().size(), TraceChecker::kKeep);
    // A kept fault is the place, a colon and the text.
    EXPECT_EQ(c.firstFaults()[0], "frame 0: fault 0");
}
