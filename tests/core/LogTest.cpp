#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"

using namespace rf;

namespace {

// Collects what its listener hears; unsubscribes when it goes.
struct Listener {
    std::string name;
    std::vector<std::string>* heard;
    int id = 0;
    Listener(std::string n, std::vector<std::string>* h) : name(std::move(n)), heard(h) {
        id = Log::Subscribe([this](Log::Level l, const std::string& m) {
            heard->push_back(name + " " + Log::LevelName(l) + " " + m);
        });
    }
    ~Listener() { Log::Unsubscribe(id); }
};

}  // namespace

TEST(LogTest, ListenersHearEveryLineInSubscriptionOrder) {
    std::vector<std::string> heard;
    {
        Listener a("a", &heard), b("b", &heard);
        Log::Info("one");
        Log::Warning("two");
        Log::Error("three");
    }
    Log::Info("after both left");
    EXPECT_EQ(heard, (std::vector<std::string>{"a info one", "b info one", "a warning two",
                                               "b warning two", "a error three", "b error three"}));
}

TEST(LogTest, UnsubscribeStopsOnlyThatListener) {
    std::vector<std::string> heard;
    Listener a("a", &heard), b("b", &heard);
    Log::Unsubscribe(a.id);
    Log::Unsubscribe(12345);  // unknown ids are ignored
    Log::Info("x");
    EXPECT_EQ(heard, (std::vector<std::string>{"b info x"}));
}

TEST(LogTest, ListenerRemovedDuringALineIsNotCalledAgain) {
    // A listener that tears down another (a console closing on an error, say) must not
    // have the other called afterwards with its owner gone.
    std::vector<std::string> heard;
    auto victim = std::make_unique<Listener>("victim", &heard);
    int killer = Log::Subscribe([&](Log::Level, const std::string&) { victim.reset(); });
    // Subscribed after the killer, so it would come later in the same line.
    Log::Unsubscribe(victim->id);
    victim->id = Log::Subscribe([v = victim.get(), &heard](Log::Level, const std::string& m) {
        heard.push_back(v->name + " " + m);  // reads the listener, as a member function would
    });
    Log::Error("boom");
    Log::Unsubscribe(killer);
    EXPECT_TRUE(heard.empty());
}

TEST(LogTest, ListenerAddedDuringALineHearsFromTheNextOne) {
    std::vector<std::string> heard;
    std::unique_ptr<Listener> late;
    int adder = Log::Subscribe([&](Log::Level, const std::string&) {
        if (!late) late = std::make_unique<Listener>("late", &heard);
    });
    Log::Info("first");
    Log::Info("second");
    Log::Unsubscribe(adder);
    EXPECT_EQ(heard, (std::vector<std::string>{"late info second"}));
}
