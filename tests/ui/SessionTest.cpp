// Whole headless sessions through the runner, driven by scripted presses and clicks on the
// game's real screens: a new player's first session, a later launch on the same data folder,
// and the remote settings served by a local server (good, refused, slow, oversized, broken).
//
// The content is the game's own, with two levels made for the script: level 1 has no dark
// segment (holding on wins it), level 2 has twelve plain rings and then a wall of dark ones
// (holding on dies there, with more than ten rings smashed, so a continue is offered); fire
// mode is out of reach, so the wall always holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Flags.h"
#include "app/Runner.h"
#include "core/Json.h"
#include "core/TextOut.h"
#include "fixtures/LocalHttpServer.h"
#include "fixtures/TraceFile.h"

using namespace rf;
namespace fs = std::filesystem;
using test::LocalHttpServer;

namespace {

const std::string kScripts = std::string(RINGFALL_TEST_DIR) + "/ui/data/";

struct Session {
    int exit = -1;
    std::string err;
    std::vector<Json> events;

    std::vector<Json> Of(const std::string& ev) const { return test::EventsNamed(events, ev); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Json& e : Of("console")) out.push_back(e.at("line"));
        return out;
    }
    // The events of the session that tell its story, one short line each, in order.
    std::vector<std::string> Story() const {
        std::vector<std::string> out;
        for (const Json& e : events) {
            std::string ev = e.at("ev");
            if (ev == "window")
                out.push_back(e.at("name").get<std::string>() +
                              (e.at("visible") ? " shown" : " hidden"));
            else if (ev == "click" || ev == "click_ignored")
                out.push_back(ev + " " + e.at("name").get<std::string>());
            else if (ev == "crash")
                out.push_back(std::string("crash") +
                              (e.at("canContinue") ? " (continue offered)" : ""));
            else if (ev == "finish")
                out.push_back("finish level " + e.at("level").dump());
            else if (ev == "continue" || ev == "restart")
                out.push_back(ev);
            else if (ev == "open_url")
                out.push_back("open " + e.at("url").get<std::string>());
        }
        return out;
    }
    // The time of the first event named ev, or -1.
    double FirstAt(const std::string& ev) const {
        for (const Json& e : events)
            if (e.at("ev") == ev) return e.at("t").get<double>();
        return -1;
    }
};

struct SessionTest : ::testing::Test {
    fs::path dir, content, data;

    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "ringfall-session-XXXXXX").string();
        dir = mkdtemp(t.data());
        content = dir / "content";
        data = dir / "data";
        fs::copy(RINGFALL_CONTENT_DIR, content, fs::copy_options::recursive);
        Patch("tower.json", [](Json& c) {
            if (c.value("type", "") == "LevelController")
                c["m_settings"] = Json::parse(R"([
                          {"length": 8, "startEmpty": 2, "fillMain": 0, "sectorFill": 0,
                           "sectorLenMin": 1, "sectorLenMax": 2, "sectorLenRandom": 1},
                          {"length": 30, "startEmpty": 12, "fillMain": 0, "sectorFill": 100,
                           "sectorLenMin": 18, "sectorLenMax": 19, "sectorLenRandom": 1}])");
        });
        Patch("scene.json", [](Json& c) {
            if (c.value("type", "") == "FireBallProc") c["m_killsToStart"] = 1000;
        });
    }
    void TearDown() override { fs::remove_all(dir); }
    // A fresh install that keeps the data folder's other files: the preferences go.
    void PrefStoreReset() { fs::remove(data / "prefs.db"); }

    // Changes components of a content file's live objects (the roots').
    void Patch(const std::string& file, const std::function<void(Json&)>& change) {
        Json j = Json::parse(std::ifstream(content / file));
        for (Json& o : j["objects"])
            if (o.contains("components"))
                for (Json& c : o["components"]) change(c);
        std::ofstream(content / file) << j.dump(1);
    }

    Session Play(const std::string& script, double seconds, const std::string& remote = "",
                 HttpLimits limits = HttpLimits{}) {
        app::Options o;
        o.headless = true;
        o.seed = 3;
        o.frames = static_cast<long>(seconds * o.fps);
        o.contentDir = content.string();
        o.dataDir = data.string();
        o.scriptFile = kScripts + script;
        o.traceFile = (dir / "trace.jsonl").string();
        o.remoteSettingsUrl = remote;
        o.remoteLimits = limits;
        Session r;
        rf::StringOut err;
        r.exit = app::Run(o, err);
        r.err = err.str();
        r.events = test::ReadTrace(o.traceFile);
        return r;
    }
};

}  // namespace

namespace {

// The pref events' values for key, in order.
std::vector<std::string> PrefValues(const Session& s, const std::string& key) {
    std::vector<std::string> out;
    for (const Json& e : s.Of("pref"))
        if (e.at("key") == key) out.push_back(e.at("value").dump());
    return out;
}

}  // namespace

TEST_F(SessionTest, ANewPlayersFirstSessionThenALaterLaunch) {
    Session first = Play("session.script", 18.5);
    ASSERT_EQ(first.exit, 0) << first.err;
    const std::string store = "https://play.google.com/store/apps/details?id=com.ringfall.game";
    EXPECT_EQ(first.Story(),
              (std::vector<std::string>{
                  "restart", "Menu shown",
                  // level 1: the press hides the menu, the ball reaches the finish
                  "Menu hidden", "finish level 1", "Win shown", "click Next", "Win hidden",
                  "restart", "Menu shown",
                  // the settings panel and its switches
                  "click Settings", "click MuteSound", "click MuteVibration", "click MuteVibration",
                  "click Settings",
                  // level 2: the crash with an offer, the continue, a crash without one
                  "Menu hidden", "crash (continue offered)", "Fail shown", "click Continue",
                  "continue", "Fail hidden", "crash", "Fail shown", "click Continue",
                  "click_ignored Continue", "click Restart", "Fail hidden", "Menu shown", "restart",
                  // the rate button: the prompt once, then the store page
                  "click RateUs", "Rate shown", "click Star5", "click RateNow", "Rate hidden",
                  "open " + store, "click RateUs", "open " + store, "Menu hidden"}));
    std::vector<std::string> lines = first.Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "HAS BANNER !!!");
    EXPECT_EQ(lines[1], "FIRST launch: True");
    EXPECT_EQ(lines[2], "quality_test // START");
    EXPECT_EQ(lines[3], "INIT ADS - Show BANNER = False");
    for (const Json& e : first.Of("console")) {
        if (e.at("line") == "INIT ADS - Show BANNER = False") {
            EXPECT_NEAR(e.at("t").get<double>(), 1 + 1 / 60.0, 1e-3);
        }
    }
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("min FPS"), std::string::npos) << "60 fps is fast enough";
    EXPECT_TRUE(first.Of("remote").empty()) << "no settings address: no fetch";

    // The score: 8 on level 1, carried into level 2, cleared by the crash; the best kept.
    std::vector<Json> smashes = first.Of("smash");
    ASSERT_GE(smashes.size(), 20u);
    EXPECT_EQ(smashes[0].at("score"), 1);
    EXPECT_EQ(smashes[8].at("score"), 9) << "the level's score carries over";
    // 8 + the 12 plain rings of level 2 + 4 rings of the wall through the openings that even a
    // full wall keeps (one, and a second one in the upper half of the tower) before the ball
    // meets a dark segment: the shipped shape of level 2, the spin and the drive decide how many.
    EXPECT_EQ(PrefValues(first, "best_scores"), (std::vector<std::string>{"24"}));
    std::vector<Json> huds = first.Of("hud");
    ASSERT_FALSE(huds.empty());
    EXPECT_EQ(huds.front().at("left"), 1);
    EXPECT_EQ(huds.front().at("right"), 2);
    EXPECT_EQ(huds.front().at("score"), 0);
    EXPECT_EQ(huds.back().at("left"), 2);

    // The switches are stored, and the sound one is heard: nothing plays once it is on.
    EXPECT_EQ(PrefValues(first, "sfx_mute"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(PrefValues(first, "vibro_mute"), (std::vector<std::string>{"1", "0"}));
    double muted = 5.5;
    EXPECT_GT(first.FirstAt("sound"), 0);
    EXPECT_LT(first.FirstAt("sound"), muted);
    for (const Json& e : first.Of("sound")) EXPECT_LT(e.at("t").get<double>(), muted) << e.dump();
    EXPECT_EQ(PrefValues(first, "init_ads_delay"), (std::vector<std::string>{"0.1"}));
    EXPECT_EQ(PrefValues(first, "quality_test"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(PrefValues(first, "rateus_is_showed"), (std::vector<std::string>{"1"}));

    // The same data folder again.
    Session later = Play("second-launch.script", 2);
    ASSERT_EQ(later.exit, 0) << later.err;
    lines = later.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "FIRST launch: False");
    EXPECT_EQ(lines[2], "INIT ADS - Show BANNER = False") << "no quality test on a later launch";
    EXPECT_NEAR(later.Of("console")[2].at("t").get<double>(), 0.1 + 1 / 60.0, 1e-3);
    EXPECT_EQ(later.Of("build").at(0).at("level"), 2) << "the stored level";
    EXPECT_EQ(PrefValues(later, "scores").at(0), "0") << "the launch starts with no score";
    ASSERT_FALSE(later.Of("hud").empty());
    EXPECT_EQ(later.Of("hud")[0].at("score"), 0) << "and the HUD shows none from its first frame";
    EXPECT_EQ(later.Of("hud")[0].at("left"), 2);
    ASSERT_FALSE(later.Of("smash").empty());
    EXPECT_EQ(later.Of("smash")[0].at("score"), 1)
        << "not the 3 stored at the end of the last session";
    EXPECT_TRUE(later.Of("sound").empty()) << "the stored sound switch is in force from the start";
    EXPECT_EQ(PrefValues(later, "quality_test").size(), 1u) << "stored again, never tested again";
}

TEST_F(SessionTest, ServedSettingsChangeTheThresholdsAndBadAnswersLeaveTheDefaults) {
    std::atomic<bool> offline{false};
    LocalHttpServer server([&offline](const std::string& path) -> LocalHttpServer::Reply {
        if (offline) return {200, "{}", "", 3000};
        if (path == "/good.json")
            return {200, R"({"inapp_rate_level_android": 1, "ad_banner_show_level": 1})", "", 0};
        if (path == "/slow.json") return {200, "{}", "", 3000};
        if (path == "/big.json")
            return {200, std::string(70 * 1024, ' ') + R"({"inapp_rate_level_android": 1})", "", 0};
        if (path == "/broken.json") return {200, R"({"inapp_rate_level_android": 1)", "", 0};
        if (path == "/list.json") return {200, "[1]", "", 0};
        if (path == "/types.json")
            return {200, R"({"inapp_rate_level_android": "1", "ad_banner_show_level": 1})", "", 0};
        return {500, "", "", 0};
    });
    HttpLimits quick;
    quick.connectTimeoutMs = quick.totalTimeoutMs = 300;  // the slow answer fails fast
    const struct {
        const char* what;
        std::string url;
        const char* line;
        bool rate, banner;
    } cases[] = {
        {"good", server.Url("/good.json"),
         "RemoteSettings COMPLETED ++ !! resp 200 Updt True fromServTrue", true, true},
        {"refused", LocalHttpServer::RefusedUrl("/good.json"),
         "RemoteSettings COMPLETED ++ !! resp 0 Updt False fromServFalse", false, false},
        {"slow", server.Url("/slow.json"),
         "RemoteSettings COMPLETED ++ !! resp 0 Updt False fromServFalse", false, false},
        {"oversized", server.Url("/big.json"),
         "RemoteSettings COMPLETED ++ !! resp 200 Updt False fromServFalse", false, false},
        {"broken", server.Url("/broken.json"),
         "RemoteSettings COMPLETED ++ !! resp 200 Updt False fromServFalse", false, false},
        {"not an object", server.Url("/list.json"),
         "RemoteSettings COMPLETED ++ !! resp 200 Updt False fromServFalse", false, false},
        {"server error", server.Url("/missing.json"),
         "RemoteSettings COMPLETED ++ !! resp 500 Updt False fromServFalse", false, false},
        {"a value of the wrong type", server.Url("/types.json"),
         "RemoteSettings COMPLETED ++ !! resp 200 Updt True fromServTrue", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);  // a fresh install each time: the prompt shows once per install
        Session s = Play("first-level.script", 1.5, c.url, quick);
        ASSERT_EQ(s.exit, 0) << s.err;
        ASSERT_EQ(s.Of("remote").size(), 1u);
        EXPECT_EQ(s.Of("remote")[0].at("frame"), 1) << "the first frame of a headless run";
        std::vector<std::string> lines = s.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << s.Lines().size();
        std::string banner =
            std::string("INIT ADS - Show BANNER = ") + (c.banner ? "True" : "False");
        EXPECT_NE(std::find(lines.begin(), lines.end(), banner), lines.end());
        std::vector<std::string> story = s.Story();
        EXPECT_EQ(std::find(story.begin(), story.end(), "Rate shown") != story.end(), c.rate)
            << "the rate prompt after the level-1 finish";
    }

    // The good answer is kept: a launch without network starts from it.
    fs::remove_all(data);
    Play("first-level.script", 1, server.Url("/good.json"), quick);
    ASSERT_TRUE(fs::exists(data / "remote_settings.json"));
    PrefStoreReset();
    offline = true;  // the same address, but no answer comes any more
    Session s = Play("first-level.script", 1.5, server.Url("/good.json"), quick);
    ASSERT_EQ(s.Of("remote").size(), 1u);
    EXPECT_EQ(s.Of("remote")[0].dump().find(R"("status":0,"changed":false,"fromServer":false)") !=
                  std::string::npos,
              true)
        << s.Of("remote")[0].dump();
    std::vector<std::string> story = s.Story();
    EXPECT_NE(std::find(story.begin(), story.end(), "Rate shown"), story.end())
        << "the threshold from the cache";
}
