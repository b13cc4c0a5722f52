// The remote settings as the game reads them: typed reads that ask the service each time,
// and the console lines and flag of a completed fetch.
#include <gtest/gtest.h>

#include "fixtures/TraceCapture.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIController.h"

using namespace rf;
using rf::test::TraceCapture;

namespace {

// Sends nothing. Get ignores the address and limits and hands back an unfinished request, which
// the test completes itself through last with the status, body and error it wants.
struct FakeClient : HttpClient {
    std::shared_ptr<HttpRequest> last;
    std::shared_ptr<HttpRequest> Get(const std::string&, const HttpLimits&) override {
        return last = std::make_shared<HttpRequest>();
    }
};

struct RemoteReads : ::testing::Test {
    Scene scene;
    // Refers to the scene's own services, so scene has to be declared before it, and the run scope
    // after both.
    Services& run = scene.services();
    GlobalDataCenter::RunScope open{run};
    UIController* ui = nullptr;
    GlobalDataCenter* data = nullptr;
    // Already capturing when SetUp creates the data center, so the events of that creation are in
    // it when a test begins.
    TraceCapture trace;

    void SetUp() override {
        data = GlobalDataCenter::Instance();
        ui = scene.CreateObject("UI")->Add<UIController>();
    }
    // The console lines written since the capture began or was last cleared, oldest first.
    std::vector<std::string> Console() const { return trace.Strings("console", "line"); }
};

}  // namespace

TEST_F(RemoteReads, EachReadAsksTheServiceAndNothingIsStored) {
    trace.events.clear();  // the instance's first-launch day
    // Nothing has been fetched yet, so the caller's default comes back.
    EXPECT_EQ(data->GetRemoteInt("inapp_rate_level_android", 99), 99);
    RemoteSettings::SetValues(run, {{"inapp_rate_level_android", 3},
                                    {"ratio", 0.5f},
                                    {"flag", true},
                                    {"url_instargam", std::string("https://a.io/")}});
    EXPECT_EQ(data->GetRemoteInt("inapp_rate_level_android", 99), 3)
        << "a value fetched later is used at once";
    EXPECT_FLOAT_EQ(data->GetRemoteFloat("ratio", 1), 0.5f);
    EXPECT_TRUE(data->GetRemoteBool("flag", false));
    EXPECT_EQ(data->GetRemoteStr("url_instargam", "d"), "https://a.io/");
    // The stored value is a number. It is not turned into text, so the caller gets the default as
    // if the key were absent.
    EXPECT_EQ(data->GetRemoteStr("inapp_rate_level_android", "d"), "d")
        << "another type: the default";
    EXPECT_TRUE(trace.Of("pref").empty()) << "remote values never reach the preference store";
}

TEST_F(RemoteReads, ACompletedFetchWritesItsStatusAndOnlyATakenAnswerCountsAsAnUpdate) {
    // An answer to the request, the console line it must produce and the flag afterwards. The
    // accepted answer is the last row, because the flag is expected to be false up to then.
    const struct {
        int status;
        std::string body, error;
        const char* line;
        bool updated;
    } cases[] = {
        {0, "", "Could not connect",
         "RemoteSettings COMPLETED ++ !! resp 0 Updt False fromServFalse", false},
        {304, "", "", "RemoteSettings COMPLETED ++ !! resp 304 Updt False fromServFalse", false},
        {500, "", "", "RemoteSettings COMPLETED ++ !! resp 500 Updt False fromServFalse", false},
        // A success status with an answer that could not be used is no update.
        {200, "<html>", "", "RemoteSettings COMPLETED ++ !! resp 200 Updt False fromServFalse",
         false},
        {200, R"({"inapp_rate_level_android": 3})", "",
         "RemoteSettings COMPLETED ++ !! resp 200 Updt True fromServTrue", true},
    };
    auto client = std::make_shared<FakeClient>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RemoteSettings::Start(run, client, {"https://settings.example/s.json", "", {}},
                              scene.frameCount());
        // The request is finished before the frame and the poll: Poll then finds it complete and
        // reports it to the data center, which writes the line.
        client->last->Finish(c.status, c.body, c.error);
        scene.Frame(0.02f, 0.02f);
        RemoteSettings::Poll(run, scene.frameCount());
        ASSERT_FALSE(Console().empty());
        EXPECT_EQ(Console().back(), c.line);
        EXPECT_EQ(data->IsRemoteSettingsUpdated(), c.updated);
    }
    // Called directly with two differing flags to show which is which: the first appears after
    // fromServ and the second after Updt, the reverse of their order in the line.
    data->RemoteSettingsCompleted(true, false, 200);
    EXPECT_EQ(Console().back(), "RemoteSettings COMPLETED ++ !! resp 200 Updt False fromServTrue");
}

TEST_F(RemoteReads, TheUpdateHandlerMarksTheFlagAndWritesTheIosLevel) {
    // No value has been set for the level, so the handler writes -1. The second call, after
    // SetValues, must read the setting again and write 7.
    data->RemoteSettingsUpdated();
    EXPECT_TRUE(data->IsRemoteSettingsUpdated());
    RemoteSettings::SetValues(run, {{"inapp_rate_level_ios", 7}});
    data->RemoteSettingsUpdated();
    // The whole list is compared, so an extra line or a changed order fails too.
    EXPECT_EQ(Console(), (std::vector<std::string>{"RemoteSettingsUpdated ++ !! --", ">>> -1",
                                                   "RemoteSettingsUpdated ++ !! --", ">>> 7"}));
}
