// The game in its window, end to end: the ringfall program run with SDL's offscreen driver on
// Mesa's software renderer, its screenshots checked for what a player must see (the level's
// gradient, the ball in its colour, the fire, the shattered ball, the finish), not pixel for
// pixel. The moments come from a headless run's trace, so the checks follow the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "app/App.h"
#include "bot/Autoplay.h"
#include "core/Json.h"
#include "core/TextOut.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessRender.h"
#include "fixtures/GlFixture.h"
#include "platform/Content.h"
#include "platform/Layout.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"
#include "stb_image.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(RINGFALL_BIN_DIR) + "/ringfall";
constexpr int kW = 270, kH = 480;

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    Pixel At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

std::optional<Image> ReadPng(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    Image img{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 3)};
    stbi_image_free(data);
    return img;
}

ColorRGBA Hex(const std::string& s) {
    auto byte = [&](int i) {
        return static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
    };
    return {byte(0), byte(1), byte(2), 1};
}

// The palette content gives a level (the catalogue picks by level modulo its length).
Json Palette(int level) {
    std::ifstream in(std::string(RINGFALL_CONTENT_DIR) + "/tower.json");
    Json doc = Json::parse(in);
    for (const Json& o : doc["objects"])
        for (const Json& c : o.value("components", Json::array()))
            if (c["type"] == "EnemySkinController")
                return c["m_list"][static_cast<size_t>(level) % c["m_list"].size()];
    return {};
}

bool Close(Pixel p, ColorRGBA c, int tol) {
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol &&
           std::abs(p.b - ch(c.b)) <= tol;
}

// Pixels of hue like c: the channels in the same order and spread, any brightness.
int CountLike(const Image& img, ColorRGBA c, int x0, int y0, int x1, int y1) {
    float cr = c.r, cg = c.g, cb = c.b;
    float cmax = std::max({cr, cg, cb});
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Pixel p = img.At(x, y);
            float m = static_cast<float>(std::max({p.r, p.g, p.b}));
            if (m < 40) continue;
            float k = cmax / m;
            if (std::fabs(p.r * k - cr) < 0.12f && std::fabs(p.g * k - cg) < 0.12f &&
                std::fabs(p.b * k - cb) < 0.12f)
                ++n;
        }
    return n;
}

// Pixels of flame in a box: bright orange to yellow, as fire adds light to what lies behind.
int Flames(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.w, x1); ++x) {
            Pixel p = img.At(x, y);
            n += p.r > 230 && p.g >= 120 && p.g <= 240 && p.b < p.g - 50;
        }
    return n;
}

// Where the screens put a widget and what colour its image has, from the content laid out
// for the test's screen size.
struct Placed {
    Rect rect;
    ColorRGBA color;
};
std::map<std::string, Placed> LayOut(const std::vector<std::string>& paths) {
    std::map<std::string, Placed> out;
    {
        Scene scene;
        GlobalDataCenter::RunScope open{scene.services()};
        scene.SetPhysics(CreateBulletPhysics());
        Content::LoadScene(scene, std::string(RINGFALL_CONTENT_DIR) + "/scene.json");
        for (const std::string& path : paths) {
            SceneObject* o = scene.Find(path);
            if (!o) continue;
            std::optional<Rect> r = WidgetRect(*o, kW, kH);
            UIImage* img = o->Get<UIImage>();
            UIText* text = o->Get<UIText>();
            if (r) out[path] = {*r, img ? img->color : text ? text->color : ColorRGBA::white()};
        }
    }
    return out;
}

// The share of a rect's pixels like colour c.
float ShareLike(const Image& img, const Rect& r, ColorRGBA c) {
    int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    int x1 = std::min(img.w, static_cast<int>(r.xMax())),
        y1 = std::min(img.h, static_cast<int>(r.yMax()));
    if (x1 <= x0 || y1 <= y0) return 0;
    return static_cast<float>(CountLike(img, c, x0, y0, x1, y1)) /
           static_cast<float>((x1 - x0) * (y1 - y0));
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseOffscreenVideo(); }

    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ringfall-e2e-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with a fresh data folder of its own; returns its exit status, its
    // messages in *log.
    int Run(const std::string& args, std::string* log = nullptr) {
        std::string out = (dir_ / "log.txt").string();
        std::string data = (dir_ / ("data" + std::to_string(++runs_))).string();
        std::string cmd = kProgram + " --data-dir " + data + " " + args + " >" + out + " 2>&1";
        int status = std::system(cmd.c_str());
        if (log) {
            std::ifstream in(out);
            *log = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // The game time of the first trace event ev (with the field key equal to value if given).
    // The game time of the first trace event ev after time from (with the field key equal to
    // value if given); -1 when there is none.
    static double FirstTime(const std::string& traceFile, const std::string& ev,
                            const char* key = nullptr, Json value = {}, double from = -1) {
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["ev"] == ev && (!key || j[key] == value) && j["t"].get<double>() > from)
                return j["t"].get<double>();
        }
        return -1;
    }
    // The game time of the last trace event ev before time until; -1 when there is none.
    static double LastTime(const std::string& traceFile, const std::string& ev, double until) {
        std::ifstream in(traceFile);
        double last = -1;
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["t"].get<double>() >= until) break;
            if (j["ev"] == ev) last = j["t"].get<double>();
        }
        return last;
    }
    // The level built last at or before time t (trace event "build").
    static int LevelAt(const std::string& traceFile, double t) {
        std::ifstream in(traceFile);
        int level = 1;
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["t"].get<double>() > t) break;
            if (j["ev"] == "build") level = j["level"].get<int>();
        }
        return level;
    }

    fs::path dir_;
    int runs_ = 0;
};

TEST_F(EndToEndTest, StartMenuShowsTheLevelsGradientTheBallTheTowerAndTheButtons) {
    std::string log;
    ASSERT_EQ(Run("--seed 1 --seconds 0.5 --screen " + std::to_string(kW) + "x" +
                      std::to_string(kH) + " --screenshot 0.4:" + File("menu.png"),
                  &log),
              0)
        << log;
    EXPECT_NE(log.find("rendering quality level"), std::string::npos)
        << "the level in force is in the log";
    std::optional<Image> img = ReadPng(File("menu.png"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->w, kW);
    ASSERT_EQ(img->h, kH);
    Json palette = Palette(1);
    // "_Color1" (colBG2) at the top, "_Color0" (colBG1) at the bottom, at the screen's edge.
    EXPECT_TRUE(Close(img->At(2, 1), Hex(palette["colBG2"]), 10));
    EXPECT_TRUE(Close(img->At(2, kH - 2), Hex(palette["colBG1"]), 10));
    // The start menu's buttons where the layout puts them.
    std::map<std::string, Placed> ui = LayOut({"UI/Menu/Settings", "UI/Menu/RateUs"});
    ASSERT_EQ(ui.size(), 2u);
    for (auto& [path, placed] : ui)
        EXPECT_GT(ShareLike(*img, placed.rect, placed.color), 0.25f) << path;
    // The ball bounces on top in its colour, near the middle of the screen.
    EXPECT_GT(CountLike(*img, Hex(palette["colBall"]), kW / 4, kH / 4, 3 * kW / 4, 3 * kH / 4), 60);
    // The tower stands in the middle, in the level's colours.
    EXPECT_GT(CountLike(*img, Hex(palette["colObj1"]), kW / 4, kH / 3, 3 * kW / 4, kH), 500);
}

TEST_F(EndToEndTest, PlayShowsTheScoreFireBurnsTheCrashShattersTheWinBurstsAndTheScreensComeIn) {
    std::string trace = File("trace.jsonl");
    // The human-like player: it loses a ball now and then, as the bot does not. At level 26
    // with this seed it sets the ball on fire, loses it and wins within 17 s.
    const std::string player = "--autoplay --player human --start-level 26 --levels 2 --seed 11";
    ASSERT_EQ(Run("--headless " + player + " --seconds 17 --trace " + trace), 0);
    double fire = FirstTime(trace, "super", "on", true);
    double crash = FirstTime(trace, "crash");
    double finish = FirstTime(trace, "finish");
    ASSERT_GT(fire, 0.5) << "the player sets the ball on fire";
    ASSERT_GT(crash, 0);
    ASSERT_GT(finish, 0);
    // The moments pictured: play shortly before the fire, in the same level; a tenth of a
    // second after the crash and 0.3 s after the finish (the scene, before the screens come
    // in); the fail screen halfway between its opening and the player's click that leaves
    // it, the win screen just before that click (after the celebration's beat).
    double play = std::max(fire - 0.3, LastTime(trace, "build", fire) + 0.2);
    auto left = [&](double opened) {
        double t = FirstTime(trace, "click", nullptr, {}, opened);
        return t > 0 ? t : opened + 1.2;
    };
    double failShot = (crash + left(crash)) / 2, winShot = left(finish) - 0.05;
    double crashBeat = crash + 0.1, winBeat = finish + 0.3;
    ASSERT_GT(failShot, crash + 0.5) << "the fail screen is in by then";
    ASSERT_GT(winShot, finish + 0.9) << "the win card is in by then";
    double end = std::max({play, fire + 0.12, failShot, winShot}) + 0.05;

    std::string traceWindow = File("trace-window.jsonl");
    std::string shots;
    for (auto [t, name] : {std::pair{play, "play"},
                           {fire + 0.12, "fire"},
                           {crashBeat, "crash-beat"},
                           {failShot, "crash"},
                           {winBeat, "win-beat"},
                           {winShot, "finish"}})
        shots += " --screenshot " + std::to_string(t) + ":" + File(std::string(name) + ".png");
    std::string log;
    ASSERT_EQ(Run(player + " --seconds " + std::to_string(end) + " --trace " + traceWindow +
                      " --screen " + std::to_string(kW) + "x" + std::to_string(kH) + shots,
                  &log),
              0)
        << log;

    auto ballIn = [&](double t) { return Hex(Palette(LevelAt(trace, t))["colBall"]); };
    std::optional<Image> playImg = ReadPng(File("play.png")), fireImg = ReadPng(File("fire.png")),
                         crashImg = ReadPng(File("crash.png")),
                         finishImg = ReadPng(File("finish.png")),
                         crashBeatImg = ReadPng(File("crash-beat.png")),
                         winBeatImg = ReadPng(File("win-beat.png"));
    ASSERT_TRUE(playImg && fireImg && crashImg && finishImg && crashBeatImg && winBeatImg);

    // On fire the ball burns white-hot: what the frame draws (the same run played in this
    // process with the headless server) has the ball near white, far from its own colour,
    // amid glowing particles; the window's picture shows white heat where the ball is drawn
    // and the fire's colour round it.
    {
        FileOut err(stderr);
        app::App game(err, &bot::StartAutoplay);
        app::Options o;
        o.headless = o.autoplay = true;
        o.levels = 2;
        o.player = "human";
        o.startLevel = 26;
        o.seed = 11;
        o.frames = std::lround((fire + 0.12) * 60);
        o.dataDir = File("inprocess");
        ASSERT_EQ(game.Init(o), 0);
        game.scene()->SetRender(std::make_unique<HeadlessRender>());
        game.scene()->SetViewport(kW, kH);
        while (game.Tick(1.0f / 60, 1.0f / 60)) {
        }
        const DrawList& l = game.scene()->drawList();
        const DrawMesh* ballMesh = nullptr;
        for (const DrawMesh& m : l.meshes)
            if (m.shading == Shading::Glossy) ballMesh = &m;
        ASSERT_NE(ballMesh, nullptr);
        ColorRGBA own = Hex(Palette(LevelAt(trace, fire))["colBall"]), hot = ballMesh->color;
        EXPECT_GT(std::min({hot.r, hot.g, hot.b}), 0.75f) << "the ball burns white-hot";
        EXPECT_GT(std::fabs(hot.r - own.r) + std::fabs(hot.g - own.g) + std::fabs(hot.b - own.b),
                  0.5f);
        int glowing = 0;
        for (const DrawParticle& p : l.particles) glowing += p.additive;
        EXPECT_GT(glowing, 20);
        Vec3 clip = (l.camera.projection * l.camera.view)
                        .MultiplyPoint(ballMesh->world.MultiplyPoint3x4({}));
        int bx = std::clamp(static_cast<int>((clip.x * 0.5f + 0.5f) * kW), 8, kW - 9);
        int by = std::clamp(static_cast<int>((0.5f - clip.y * 0.5f) * kH), 8, kH - 9);
        EXPECT_GT(Flames(*fireImg, bx - 30, by - 30, bx + 30, by + 30), 20) << bx << "," << by;
        EXPECT_LT(CountLike(*fireImg, own, bx - 6, by - 6, bx + 6, by + 6), 10)
            << "the ball does not show its own colour";
        game.Shutdown();
    }
    // While fire burns the screen's edges glow; not in play.
    EXPECT_GT(Flames(*fireImg, 0, kH / 4, kW / 10, 3 * kH / 4), kH / 8) << "the edge glow";
    EXPECT_EQ(Flames(*playImg, 0, kH / 4, kW / 10, 3 * kH / 4), 0);
    // Shattered, its pieces still show its colour, in the beat before the fail screen too.
    EXPECT_GT(CountLike(*crashImg, ballIn(crash), 0, 0, kW, kH), 15);
    EXPECT_GT(CountLike(*crashBeatImg, ballIn(crash), 0, 0, kW, kH), 15);
    // At the finish, confetti in the level's colours: its third colour, which only the
    // confetti shows.
    ColorRGBA third = Hex(Palette(LevelAt(trace, finish))["colObj3"]);
    EXPECT_GT(CountLike(*winBeatImg, third, 0, 0, kW, kH), 10) << "confetti";
    // The finish platform's top: white blended 40 % towards the ball's colour.
    ColorRGBA top = Lerp(ColorRGBA::white(), ballIn(finish), 0.4f);
    EXPECT_GT(CountLike(*finishImg, top, 0, kH / 3, kW, kH), 300);

    // The HUD's score shows in its colour where the layout puts it; the fail screen's continue
    // control and the win screen's next button stand where the layout puts them.
    const char *score = "UI/HUD/ScoreArea/Score", *cont = "UI/Fail/Panel/Continue",
               *next = "UI/Win/Panel/Next";
    std::map<std::string, Placed> ui = LayOut({score, cont, next});
    ASSERT_EQ(ui.size(), 3u);
    // (Two digits at that moment fill some 2 % of the label's box.)
    EXPECT_GT(ShareLike(*playImg, ui[score].rect, Hex("#8f4043")), 0.01f);
    EXPECT_GT(ShareLike(*crashImg, ui[cont].rect, ui[cont].color), 0.25f);
    EXPECT_GT(ShareLike(*finishImg, ui[next].rect, ui[next].color), 0.25f);
    EXPECT_LT(ShareLike(*playImg, ui[next].rect, ui[next].color), 0.1f) << "not in play";
    // The screens come in after their beat: right after the crash and the finish the
    // scene shows, not the controls.
    EXPECT_LT(ShareLike(*crashBeatImg, ui[cont].rect, ui[cont].color), 0.05f);
    EXPECT_LT(ShareLike(*winBeatImg, ui[next].rect, ui[next].color), 0.05f);

    // Drawing changes nothing the game does: the window's run traces what the headless one did.
    // (The headless run is longer: its trace is compared up to the window run's end.)
    auto events = [](const std::string& file, long lastFrame) {
        std::ifstream in(file);
        std::string all;
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["ev"] != "log" && j["ev"] != "run" && j["ev"] != "end" &&
                j["frame"].get<long>() <= lastFrame)
                all += line + "\n";
        }
        return all;
    };
    long frames = std::lround(end * 60);
    EXPECT_EQ(events(trace, frames), events(traceWindow, frames));
}

// The renderer's drawing against reference pictures of the look to keep, one moment of play
// at each quality level (debris, particles, the trail, fog, a hint, the HUD): the passes may
// be merged and trimmed, the picture may not change. A pixel may differ by a rounding or two
// (a colour mixed in another pass); a shape drawn or left out differently shows as pixels far
// off. look/make.sh draws the references again after a deliberate change of the look.
TEST_F(EndToEndTest, EachQualityLevelDrawsWhatItsReferencePictureShows) {
    const fs::path refs = fs::path(RINGFALL_TEST_DIR) / "drivers" / "gl" / "look";
    for (auto [quality, time] : {std::pair{0, 2}, {1, 4}, {2, 6}}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        std::string shot = File("q" + std::to_string(quality) + ".png");
        ASSERT_EQ(Run("--autoplay --start-level 26 --seed 11 --quality " + std::to_string(quality) +
                      " --screen 270x480 --seconds " + std::to_string(time) + ".1 --screenshot " +
                      std::to_string(time) + ":" + shot),
                  0);
        std::optional<Image> now = ReadPng(shot);
        std::optional<Image> ref =
            ReadPng((refs / ("q" + std::to_string(quality) + ".png")).string());
        ASSERT_TRUE(now && ref);
        ASSERT_EQ(now->w, ref->w);
        ASSERT_EQ(now->h, ref->h);
        long farOff = 0;
        double sum = 0;
        for (size_t i = 0; i < now->rgb.size(); ++i) {
            int d = std::abs(now->rgb[i] - ref->rgb[i]);
            sum += d;
            farOff += d > 12;
        }
        EXPECT_LT(sum / static_cast<double>(now->rgb.size()), 0.5) << "levels of 255 on average";
        EXPECT_LE(farOff, static_cast<long>(now->rgb.size() / 2000))
            << "channels more than 12 levels off (at most one in 2000)";
    }
}

TEST_F(EndToEndTest, WithoutADisplayTheGameSaysSoInOneLineAndSuggestsHeadless) {
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kProgram +
                      " --data-dir " + File("nodisplay") + " --seconds 1 >" + File("out.txt") +
                      " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(File("out.txt"));
    std::string out(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("ringfall: no display to open a window on"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
}

TEST_F(EndToEndTest, BadScreenshotFileFailsTheRunWithOneLine) {
    std::string log;
    EXPECT_EQ(Run("--seed 1 --seconds 0.2 --screen 128x128 --screenshot 0.1:/nonexistent/dir/x.png",
                  &log),
              1);
    EXPECT_NE(log.find("ringfall: --screenshot: /nonexistent/dir/x.png: cannot create"),
              std::string::npos)
        << log;
}

// A screenshot is a whole picture or an error: on a full disk (the file size limit, which
// the kernel enforces as a full disk would) the run fails, names the file, and leaves neither
// a cut file nor a temporary one; what was there before stays. Targets that are not regular
// files, or that are the saved progress, are refused before the run starts, without waiting.
TEST_F(EndToEndTest, ScreenshotsThatCannotBeWrittenWholeFailTheRun) {
    const std::string shot = File("shot.png");
    std::ofstream(shot) << "an earlier picture";
    std::string out = File("full.txt");
    std::string cmd = "trap '' XFSZ; ulimit -f 2; " + kProgram + " --data-dir " + File("full") +
                      " --seed 1 --seconds 0.2 --screen 128x128 --screenshot 0.1:" + shot + " >" +
                      out + " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << log;
    EXPECT_NE(log.find("ringfall: --screenshot: " + shot + ": writing: File too large"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[notice] screenshot"), std::string::npos) << log;
    std::ifstream kept(shot);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier picture");
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();

    ASSERT_EQ(::mkfifo(File("pipe.png").c_str(), 0600), 0);
    // The next run's data folder, where its store will be.
    auto store = [&] {
        return (dir_ / ("data" + std::to_string(runs_ + 1))).string() + "/prefs.db";
    };
    struct Case {
        std::function<std::string()> file;
        std::string message;  // after the file's name
    } cases[] = {
        {[&] { return File("pipe.png"); }, ": not a regular file (a named pipe)"},
        {[] { return std::string("/dev/full"); }, ": not a regular file (a device)"},
        {store, " is the saved progress"},
    };
    for (const Case& c : cases) {
        std::string file = c.file(), log2;
        EXPECT_EQ(Run("--seed 1 --seconds 0.2 --screen 128x128 --screenshot 0.1:" + file, &log2), 2)
            << log2;
        EXPECT_NE(log2.find("ringfall: --screenshot: " + file + c.message), std::string::npos)
            << log2;
    }
}

}  // namespace
}  // namespace rf::test
