// The bad input table: the game's own content with one fault each, bad command lines and bad
// input scripts, each run through the real program or runner. Every case must end with exit
// status 2 and one line naming the file, the entry and the rule, and must leave the saved
// progress as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Flags.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "core/Json.h"
#include "core/TextOut.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "platform/FolderLock.h"
#include "platform/Prefs.h"

using namespace rf;
using namespace rf::app;
namespace fs = std::filesystem;

namespace {

// The fixture only reads this folder. Every edit a test makes goes to a copy of it in a temporary
// folder, so one test's faults can't reach the next or the build's own content.
const fs::path kContent = RINGFALL_CONTENT_DIR;

// A file that can't be opened gives an empty string, with no error. A caller that parses the
// result stops there instead, since empty text is not JSON.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // istreambuf_iterator takes the raw characters and skips no white space, so the text comes
    // back byte for byte, which the binary replay files need.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file is replaced whole. The temporary stream closes at the end of the statement, so the
// bytes are written out before the caller goes on to a run that reads them.
void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Children nested n deep, as one object's tree.
std::string DeepObjects(int n) {
    // Each turn adds an object and an array, two levels in 27 characters, after an outer 13
    // characters that open two more. After 63 turns that is 2 + 2 * 63 = 128 levels and 13 + 63 *
    // 27 = 1714 characters, so the brace at column 1715 opens level 129. The nesting case expects
    // that very column, so any change to the spacing or the names here moves it.
    std::string open, close;
    for (int i = 0; i < n; ++i) open += R"({"name": "o", "children": [)", close += "]}";
    return R"({"objects": [)" + open + close + "]}";
}

// GoogleTest builds a new fixture for each TEST_F, so each test has its own folder and its own
// saved progress. The cases of one table share both. Content is copied anew where a case spoils
// it, while the progress is planted once in SetUp and must outlast the whole table.
struct BadInput : ::testing::Test {
    // Both content and data lie under dir, as do the pipes, links and scripts the tests make, so
    // removing dir clears everything.
    fs::path dir, content, data;

    void SetUp() override {
        // mkdtemp writes the unique letters over the six X's in place, so the template has to be a
        // string of our own that can be modified.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-badinput-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        content = dir / "content";
        data = dir / "data";
        FreshContent();
        // Saved progress from an earlier session.
        auto store = Prefs::CreateSqliteStore((data / "prefs.db").string());
        // ExpectProgressKept repeats these three keys and values; change them in both places
        // together. They cover a number and a text, and none is zero or empty, so a lost entry
        // can't pass for a kept one by reading back as zero or an empty text.
        store->SetInt("curr_level", 7);
        store->SetInt("best_score", 1234);
        store->SetString("note", "kept");
        store->Flush();
    }
    void TearDown() override {
        // With an error_code, remove_all reports trouble there instead of throwing, so a failed
        // clean-up doesn't fail a test that passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // content/ holds a copy of the game's own content files.
    void FreshContent() {
        // The whole folder goes first because a case may have removed a file or put a folder in
        // its place, and copy_file refuses to write over an existing file. On the first call there
        // is nothing to remove, which remove_all accepts.
        fs::remove_all(content);
        fs::create_directories(content);
        // The iterator doesn't descend, so subfolders of the content are left out of the copy.
        for (const auto& e : fs::directory_iterator(kContent))
            if (e.is_regular_file()) fs::copy_file(e.path(), content / e.path().filename());
    }

    // What was saved is still there, whole.
    void ExpectProgressKept() {
        // A store is opened anew from the path, so the check reads what the runs left behind and
        // not values held by the store that SetUp used.
        auto store = Prefs::CreateSqliteStore((data / "prefs.db").string());
        EXPECT_EQ(store->GetInt("curr_level"), 7);
        EXPECT_EQ(store->GetInt("best_score"), 1234);
        EXPECT_EQ(store->GetString("note"), "kept");
    }

    // A JSON file of the copied content, changed by edit and written back.
    void EditJson(const std::string& file, const std::function<void(Json&)>& edit) {
        // The file has to be valid JSON before and after the edit, so this serves faults of value
        // or structure. Faults of syntax are written as text with WriteAll. The dump lays the file
        // out anew, so messages about an edited file are matched by entry and not by line number.
        Json j = Json::parse(ReadAll(content / file));
        edit(j);
        WriteAll(content / file, j.dump(2));
    }
    // The first component of type on the live object named object in file.
    static Json& ComponentOf(Json& doc, const std::string& object, const std::string& type) {
        // The reference points into doc, so a change through it is a change to the document, and
        // it lasts only as long as doc does. Only top-level objects are searched: templates are
        // not, and children are reached with Child.
        for (Json& o : doc["objects"])
            if (o["name"] == object)
                for (Json& c : o["components"])
                    if (c["type"] == type) return c;
        // Throwing makes a renamed object or component in the game's content fail the test with
        // its name, where a silent miss would leave the content unspoiled.
        throw std::runtime_error("no " + type + " on " + object);
    }

    // The child named name of a scene object in a content file.
    static Json& Child(Json& object, const std::string& name) {
        // Only direct children are looked at, and the first match wins. The reference points into
        // the caller's document, as with ComponentOf.
        for (Json& c : object["children"])
            if (c["name"] == name) return c;
        throw std::runtime_error("no child " + name);
    }

    // Inside the fixture the plain name Run means this method, which is why the tests write
    // app::Run for the runner itself. The seed is fixed so that a case meets the same run each
    // time.
    Options Run() const {
        Options o;
        o.headless = true;
        // Five frames bound the run: if a fault went unnoticed, the run would come to its end and
        // fail the status check instead of playing on.
        o.frames = 5;
        o.seed = 1;
        o.contentDir = content.string();
        o.dataDir = data.string();
        return o;
    }
};

// Runs the ringfall program with args (no shell between); its exit status and stderr.
std::pair<int, std::string> Program(const std::vector<std::string>& args, const fs::path& errFile) {
    std::string binary = std::string(RINGFALL_BIN_DIR) + "/ringfall";
    // argv holds pointers into binary and copy, not strings of its own. Both must stay alive and
    // unchanged until execv, and copy is there because execv wants modifiable characters while
    // args is const.
    std::vector<char*> argv{binary.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    // Only the child enters this block. If execv fails, _exit ends the child at once, without
    // running the test program's exit handlers or flushing its buffers a second time, and status
    // 127 can't be mistaken for the expected 2.
    if (pid == 0) {
        // O_TRUNC matters because the tests use the same stderr.txt for case after case; without
        // it the tail of a longer earlier message could remain.
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Normal output is dropped, so a message counts only if it comes on stderr.
        int out = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(out, 1);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, so a crash can't pass as a
    // refusal. stderr is read only after waitpid, when the child has written all of it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(errFile)};
}

// Words of text split at spaces.
std::vector<std::string> Words(const std::string& text) {
    // Runs of white space count as one break, and there is no quoting. Arguments built from paths,
    // or holding escapes or very long text, are therefore given as lists in the table and not
    // through Words.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// err is one short, printable line that starts with start.
void ExpectOneLine(const std::string& err, const std::string& start) {
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test.
    // Whatever follows start is free, which lets the tables leave off the ends of messages.
    // Failure output is cut to 500 characters because an err that fails may be huge.
    EXPECT_EQ(err.rfind(start, 0), 0u) << err.substr(0, 500);
    // The first line break must also be the last character: text without one, or with a second
    // line, fails. For an empty err both sides come to npos, so it is the prefix check above that
    // catches silence.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err.substr(0, 500);
    // Some cases feed in a word of 100,000 characters or of 3 MiB, and the message has to quote
    // such input shortened.
    EXPECT_LT(err.size(), 1200u);
    // A raw escape character could drive the reader's terminal. The printed form, a backslash
    // followed by x1b, is plain text and passes.
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

}  // namespace

// The runner is called within the test process, which is enough here because it returns its status
// and writes its message to the stream it is given. Each row spoils one thing in an otherwise good
// copy, so the message can only be about that.
TEST_F(BadInput, Content) {
    const std::string c = content.string() + "/";
    // The wrapper finds the component, passes it to f and writes the file back, so a row states
    // only the change it makes. camera, puff and brick do the same for other components.
    auto tower = [&](const std::function<void(Json&)>& f) {
        EditJson("tower.json", [&](Json& j) { f(ComponentOf(j, "Tower", "LevelController")); });
    };
    // This is the path the message is expected to give. The 0 is the component's place in the
    // content file, so putting another component ahead of it breaks these rows even though the
    // edit, which searches by type, still works.
    const std::string levelController =
        "tower.json > objects \"Tower\" > components[0] LevelController";
    auto camera = [&](const std::function<void(Json&)>& f) {
        EditJson("scene.json", [&](Json& j) {
            for (Json& o : j["objects"])
                if (o["name"] == "CameraRig") f(Child(o, "Camera")["components"][0]);
        });
    };
    const std::string cameraAt =
        "scene.json > objects \"CameraRig\" / Camera > components[0] Camera";
    // Puff is a template, and ComponentOf searches only live objects, so the list of templates is
    // walked here.
    auto puff = [&](const std::function<void(Json&)>& f) {
        EditJson("ball.json", [&](Json& j) {
            for (Json& t : j["templates"])
                if (t["name"] == "Puff") f(t["components"][0]);
        });
    };
    const std::string puffAt = "ball.json > templates \"Puff\" > components[0] ParticleEmitter";
    auto brick = [&](const std::function<void(Json&)>& f) {
        EditJson("sound.json",
                 [&](Json& j) { f(Child(j["objects"][0], "brick")["components"][0]); });
    };
    const std::string brickAt =
        "sound.json > objects \"Audio\" / brick > components[0] AudioSource";
    struct Case {
        const char* label;
        // The closures run in the loop below, not when the table is built. They refer to the
        // helpers and strings above, which must therefore outlive the table.
        std::function<void()> spoil;
        // Compared as a prefix, so a row may stop where the rest would depend on the content's
        // layout. Positions are exact where the row writes the text itself: in {"assets": [} the
        // closing brace is the 13th character, hence column 13.
        std::string message;  // after "ringfall: "
    } cases[] = {
        {"no scene", [&] { fs::remove(content / "scene.json"); }, c + "scene.json: no such file"},
        {"the scene is a folder",
         [&] {
             // The file has to go first, since a folder can't be created under a name already
             // taken. The path then exists but is no file, which needs another message than a
             // missing one.
             fs::remove(content / "scene.json");
             fs::create_directory(content / "scene.json");
         },
         c + "scene.json: not a regular file"},
        {"malformed JSON", [&] { WriteAll(content / "splat.json", "{\"assets\": [}"); },
         c + "splat.json: malformed JSON: line 1, column 13: syntax error while parsing value"},
        {"NaN for a number",
         [&] {
             // JSON has no way to write NaN, so this fault can't go through EditJson and is put
             // into the text directly.
             std::string t = ReadAll(content / "tower.json");
             // The 16 is the length of "m_offset": 0.28 with its quotes, colon and space. If the
             // content no longer has exactly this text, find gives npos and replace throws, so the
             // row fails loudly. The row's message stops before the line number, which depends on
             // the rest of the file.
             t.replace(t.find("\"m_offset\": 0.28"), 16, "\"m_offset\": NaN");
             WriteAll(content / "tower.json", t);
         },
         c + "tower.json: malformed JSON: line "},
        {"absurd nesting", [&] { WriteAll(content / "ball.json", DeepObjects(100000)); },
         c + "ball.json: line 1, column 1715: arrays and objects nested deeper than 128 levels"},
        {"a file over the size limit",
         [&] {
             // 5 << 20 is 5,242,880 spaces, which alone exceed the 4 MiB limit of 4,194,304 bytes.
             // White space after the value is still valid JSON, so the size is the only fault.
             WriteAll(content / "sound.json",
                      ReadAll(content / "sound.json") + std::string(5 << 20, ' '));
         },
         c + "sound.json: larger than the limit of 4 MiB"},
        {"an include that is a device",
         [&] { EditJson("scene.json", [](Json& j) { j["include"].push_back("/dev/zero"); }); },
         "/dev/zero: not a regular file"},
        {"a missing include",
         [&] { EditJson("scene.json", [](Json& j) { j["include"].push_back("extra.json"); }); },
         c + "extra.json: no such file"},
        {"an include of itself",
         [&] { EditJson("ball.json", [](Json& j) { j["include"] = {"scene.json"}; }); },
         c + "scene.json: includes itself"},
        {"a tower a million rings long",
         [&] { tower([](Json& lc) { lc["m_settings"][0]["length"] = 1000000; }); },
         c + levelController + ": m_settings[0]: length must be at most 1000 (got 1000000)"},
        {"a negative count", [&] { tower([](Json& lc) { lc["m_settings"][2]["length"] = -5; }); },
         c + levelController + ": m_settings[2]: length must be at least 2 (got -5)"},
        {"a negative start",
         [&] { tower([](Json& lc) { lc["m_settings"][1]["startEmpty"] = -1; }); },
         c + levelController + ": m_settings[1]: startEmpty must not be negative"},
        {"1e308 for a float", [&] { tower([](Json& lc) { lc["m_offset"] = 1e308; }); },
         c + levelController + " > m_offset: 1e+308 is outside the range of a float"},
        {"an int beyond 32 bits",
         [&] { tower([](Json& lc) { lc["m_selectLevel"] = 10000000000LL; }); },
         c + levelController + " > m_selectLevel: 10000000000 is outside the range of an int"},
        {"a text for a number", [&] { tower([](Json& lc) { lc["m_rotateStep"] = "two"; }); },
         c + levelController + " > m_rotateStep: expected a number"},
        {"an empty settings list",
         [&] { tower([](Json& lc) { lc["m_settings"] = Json::array(); }); },
         c + levelController + ": m_settings: at least one settings record is needed"},
        {"a settings list of 10,001 records",
         [&] {
             tower([](Json& lc) {
                 // One entry more than the limit of 10,000. The records are empty, yet the
                 // expected message is about the length of the list, so that check has to come
                 // before any complaint about a record.
                 lc["m_settings"] = Json(std::vector<Json>(10001, Json::object()));
             });
         },
         c + levelController + " > m_settings: a list of 10001 entries (at most 10000)"},
        {"an empty palette list",
         [&] {
             EditJson("tower.json", [](Json& j) {
                 ComponentOf(j, "Catalogue", "EnemySkinController")["m_list"] = Json::array();
             });
         },
         c + "tower.json > objects \"Catalogue\" > components[1] EnemySkinController: m_list: at "
             "least one palette is needed"},
        {"an empty shape list",
         [&] {
             EditJson("tower.json", [](Json& j) {
                 ComponentOf(j, "Catalogue", "EnemyModleController")["m_list"] = Json::array();
             });
         },
         c + "tower.json > objects \"Catalogue\" > components[0] EnemyModleController: m_list: at "
             "least one ring shape is needed"},
        {"a colour channel above 1",
         [&] {
             EditJson("tower.json", [](Json& j) {
                 // Only the middle channel, 2, lies outside 0..1; the zeros beside it are allowed.
                 ComponentOf(j, "Catalogue", "EnemySkinController")["m_list"][0]["colBall"] = {0, 2,
                                                                                               0};
             });
         },
         c + "tower.json > objects \"Catalogue\" > components[1] EnemySkinController > "
             "m_list[0].colBall: colour channels must lie in 0..1"},
        {"an unknown component type",
         [&] {
             EditJson("tower.json", [](Json& j) {
                 // The component keeps its place and its fields and only its type changes, so the
                 // expected path still says components[0] but with the new type as its label.
                 ComponentOf(j, "Tower", "LevelController")["type"] = "LevelBuilder";
             });
         },
         c + "tower.json > objects \"Tower\" > components[0] LevelBuilder: unknown component type "
             "\"LevelBuilder\""},
        {"an unknown field", [&] { tower([](Json& lc) { lc["m_lenght"] = 3; }); },
         c + levelController + " > m_lenght: unknown field"},
        {"a reference to nothing", [&] { tower([](Json& lc) { lc["m_objCore"] = "@Kernel"; }); },
         c + levelController + " > m_objCore: no object at \"@Kernel\""},
        {"a layer out of range",
         [&] { EditJson("tower.json", [](Json& j) { j["objects"][0]["layer"] = 99; }); },
         c + "tower.json > objects \"Tower\" > layer: expected a layer number 0..31"},
        {"a missing sound file",
         [&] {
             EditJson("sound.json", [](Json& j) {
                 // The whole asset is replaced. Each inner pair begins with a string, so the
                 // braces make one JSON object and not a list of lists.
                 j["assets"][0] = {
                     {"type", "AudioClip"}, {"name", "sfx_brick"}, {"file", "sounds/none.wav"}};
             });
         },
         c + "sound.json > assets \"sfx_brick\": file: no sound file sounds/none.wav in " +
             content.string()},
        {"a sound file that is a device",
         [&] {
             EditJson("sound.json", [](Json& j) {
                 // An absolute path, so the message names the device itself and not the content
                 // folder. /dev/zero never comes to an end, so it has to be refused by its kind
                 // and not by how much was read.
                 j["assets"][0] = {
                     {"type", "AudioClip"}, {"name", "sfx_brick"}, {"file", "/dev/zero"}};
             });
         },
         c + "sound.json > assets \"sfx_brick\": /dev/zero: not a regular file"},
        // Values the loader used to take without a word.
        {"a field of view of 0", [&] { camera([](Json& cam) { cam["fieldOfView"] = 0; }); },
         c + cameraAt + ": fieldOfView must lie between 0 and 180 degrees, both left out"},
        {"a near clip plane at 0", [&] { camera([](Json& cam) { cam["nearClip"] = 0; }); },
         c + cameraAt + ": nearClip must be a number above 0"},
        {"a far clip plane before the near one",
         [&] { camera([](Json& cam) { cam["farClip"] = 0.05; }); },
         c + cameraAt + ": farClip must be greater than nearClip"},
        {"a negative particle count", [&] { puff([](Json& e) { e["burst"] = -10; }); },
         c + puffAt + ": burst must be 0 to 10000 particles (got -10)"},
        {"a burst of a hundred million particles",
         [&] { puff([](Json& e) { e["burst"] = 100000000; }); },
         c + puffAt + ": burst must be 0 to 10000 particles (got 100000000)"},
        {"particles without a lifetime", [&] { puff([](Json& e) { e["lifetime"] = -1; }); },
         c + puffAt + ": lifetime must be a number above 0"},
        {"a trail that lasts -1 s",
         [&] {
             EditJson("ball.json", [](Json& j) {
                 Child(j["objects"][0], "Trail")["components"][0]["time"] = -1;
             });
         },
         c + "ball.json > objects \"Ball\" / Trail > components[0] TrailRenderer: time must be a "
             "number of seconds above 0"},
        {"a sound at 50 times full volume", [&] { brick([](Json& a) { a["volume"] = 50; }); },
         c + brickAt + ": volume must lie in 0..1"},
        {"a sound at pitch 0", [&] { brick([](Json& a) { a["pitch"] = 0; }); },
         c + brickAt + ": pitch must be a number above 0"},
        {"a quality test that gives up at the first slow frame",
         [&] {
             EditJson("ui.json", [](Json& j) {
                 // The edit finds the component by type, but the expected message names
                 // components[2], so the row also depends on its place in the template.
                 for (Json& comp : j["templates"][0]["components"])
                     if (comp["type"] == "QualitySwitcher") comp["m_numMinimals"] = -5;
             });
         },
         c + "ui.json > templates \"Screens\" > components[2] QualitySwitcher: m_numMinimals "
             "must be at least 1"},
        {"rings stacked upwards", [&] { tower([](Json& lc) { lc["m_offset"] = -1; }); },
         c + levelController + ": m_offset must be a number above 0"},
        {"a chance of 999 percent",
         [&] {
             // Only 999 breaks the rule. 15 is a valid chance, set because the message prints both
             // values and the row needs to know the second.
             tower([](Json& lc) {
                 lc["m_settings"][0]["fillMain"] = 999;
                 lc["m_settings"][0]["sectorFill"] = 15;
             });
         },
         c + levelController +
             ": m_settings[0]: fillMain and sectorFill are percent chances, 0 to 100 (got 999 and "
             "15)"},
        {"terminal escapes in a name",
         [&] {
             EditJson("splat.json", [](Json& j) {
                 // The name is odd but not the fault; the layer of 40, outside 0..31, is what
                 // brings the name into a message. There each control character must appear as
                 // visible text, which ExpectOneLine checks too.
                 j["templates"][0]["name"] = "Ink\x1b[2J\x1b]0;x\x07";
                 j["templates"][0]["layer"] = 40;
             });
         },
         c + "splat.json > templates \"Ink\\x1b[2J\\x1b]0;x\\x07\" > layer: expected a layer "
             "number 0..31"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The copy is renewed before the fault goes in, so faults don't add up and the order of
        // the rows doesn't matter.
        FreshContent();
        k.spoil();
        rf::StringOut err;
        EXPECT_EQ(app::Run(Run(), err), 2);
        ExpectOneLine(err.str(), "ringfall: " + k.message);
        // Checked after every row, since all rows share one data folder; a loss is then reported
        // under the label of the row that caused it.
        ExpectProgressKept();
    }
}

// Flags with absurd values are refused before anything is opened.
TEST_F(BadInput, CommandLine) {
    const std::string store = (data / "prefs.db").string();
    const std::string pipe = (dir / "pipe").string(), link = (dir / "link.wav").string();
    // Opening a named pipe for writing normally waits until someone reads from it, and nobody does
    // here. The program has to refuse it before opening, or the test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link has a harmless name that leads to the progress file, so comparing names is not
    // enough to refuse it. The row with data/../data/prefs.db asks the same of a path spelled
    // another way.
    fs::create_symlink(store, link);
    struct Case {
        std::vector<std::string> args;
        // A prefix again, so a row can leave off a long tail. Some rows sit just past a limit:
        // 4294967296 is one more than the largest seed, and 0.001 s is less than one frame at 60
        // fps, about 0.0167 s.
        std::string message;  // after "ringfall: "
    } cases[] = {
        {Words("--fps 0 --frames 5"), "--fps: expected a whole number from 1 to 1000, got '0'"},
        {Words("--fps 1000000000 --frames 5"),
         "--fps: expected a whole number from 1 to 1000, got '1000000000'"},
        {Words("--fps -60 --frames 5"), "--fps: expected a whole number from 1 to 1000, got '-60'"},
        {Words("--fps 1e9 --frames 5"), "--fps: expected a whole number from 1 to 1000, got '1e9'"},
        {Words("--frames 0"), "--frames: expected a whole number from 1 to 1000000000, got '0'"},
        {Words("--frames -5"), "--frames: expected a whole number from 1 to 1000000000, got '-5'"},
        {Words("--frames 99999999999999999999"),
         "--frames: expected a whole number from 1 to 1000000000"},
        {Words("--seconds -1"), "--seconds: expected a number of seconds above 0, got '-1'"},
        {Words("--seconds 1e300"), "--seconds: expected a number of seconds above 0, got '1e300'"},
        {Words("--seconds 1e400"), "--seconds: expected a number of seconds above 0, got '1e400'"},
        {Words("--seconds nan"), "--seconds: expected a number of seconds above 0, got 'nan'"},
        {Words("--seconds inf"), "--seconds: expected a number of seconds above 0, got 'inf'"},
        {Words("--seconds 0.001"), "--seconds: 0.001000 s is shorter than one frame at 60 fps"},
        {Words("--seed 4294967296 --frames 5"),
         "--seed: expected a whole number from -2147483648 to 4294967295"},
        {Words("--autoplay --levels 0"),
         "--levels: expected a whole number from 1 to 100000, got '0'"},
        {Words("--autoplay --levels 1e6"),
         "--levels: expected a whole number from 1 to 100000, got '1e6'"},
        {Words("--frames"), "--frames: needs a value"},
        {Words("--frames 5 --frames 6"), "--frames: given more than once"},
        {Words("--frames 5 --seconds 1"), "--frames and --seconds: give one of them, not both"},
        {Words("--frames 5 --fps=60x"), "--fps: expected a whole number from 1 to 1000, got '60x'"},
        {Words("--frames 5 --colour"), "unknown flag '--colour' (see --help)"},
        {{"--frames", "5", "--\x1b[2J"}, "unknown flag '--\\x1b[2J' (see --help)"},
        {{"--frames", "5", std::string(100000, 'x')}, "unexpected argument 'xxxxxxxx"},
        {Words("--frames 5 --content /nonexistent/content"),
         "--content: no folder /nonexistent/content"},
        {Words("--frames 5 --trace /nonexistent/dir/t.jsonl"),
         "--trace: cannot write /nonexistent/dir/t.jsonl"},
        // Outputs that would replace the saved progress, or hang or vanish.
        {{"--frames", "5", "--audio-out", store},
         "--audio-out: " + store + " is the saved progress (" + store + "); name another file"},
        {{"--frames", "5", "--trace", (data / ".." / "data" / "prefs.db").string()},
         "--trace: " + (data / ".." / "data" / "prefs.db").string() + " is the saved progress"},
        {{"--frames", "5", "--audio-out", link},
         "--audio-out: " + link + " is the saved progress (" + store + ")"},
        {{"--frames", "5", "--audio-out", (data / "quality.txt").string()},
         "--audio-out: " + (data / "quality.txt").string() +
             " is the quality level the game keeps"},
        {{"--frames", "5", "--audio-out", pipe},
         "--audio-out: " + pipe + ": not a regular file (a named pipe)"},
        {{"--frames", "5", "--audio-out", "/dev/full"},
         "--audio-out: /dev/full: not a regular file (a device)"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Each argument is cut to 40 characters, so the row with 100,000 letters doesn't flood the
        // trace.
        for (const std::string& a : c.args) joined += a.substr(0, 40) + " ";
        SCOPED_TRACE(joined);
        // The data folder is passed on every run, so the program works on the planted progress and
        // never on that of the person running the tests.
        std::vector<std::string> args{"--headless", "--data-dir", data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto [code, err] = Program(args, dir / "stderr.txt");
        EXPECT_EQ(code, 2);
        ExpectOneLine(err, "ringfall: " + c.message);
    }
    // Checked once for the whole table, so a failure here says that some row changed the progress
    // but not which one.
    ExpectProgressKept();
}

// Input scripts that cannot be used stop the run before it starts.
TEST_F(BadInput, Script) {
    fs::path s = dir / "input.script";
    ASSERT_EQ(::mkfifo((dir / "script-pipe").c_str(), 0600), 0);
    // Messages give the script's path and then a line number counted from 1, so at + "2: " points
    // at the second line.
    const std::string at = s.string() + ":";
    struct Case {
        const char* label;
        // The 3 MiB line stays under the 4 MiB limit, so it gets as far as the parser and tests
        // how a long word is quoted. The 5 MiB text is stopped by its size before its content
        // matters.
        std::string text;     // written to the script file, unless path is set
        std::string path;     // a script that is not a plain file
        std::string message;  // after "ringfall: "
    } cases[] = {
        {"a word for the time", "0.5 press\nsoon release\n", "",
         at + "2: expected a time in seconds (0 or more) first, got 'soon'"},
        {"a negative time", "-1 press\n", "",
         at + "1: expected a time in seconds (0 or more) first, got '-1'"},
        {"an absurd time", "1e999 press\n", "",
         at + "1: expected a time in seconds (0 or more) first, got '1e999'"},
        {"time running back", "2 press\n1 release\n", "",
         at + "2: time 1 is before the previous line's"},
        {"no event", "1\n", "", at + "1: expected press, release or click after the time"},
        {"an unknown event", "1 hop\n", "",
         at + "1: unknown event 'hop' (expected press, release or click)"},
        {"a word too many", "1 release now\n", "",
         at + "1: release takes nothing after it, got 'now'"},
        {"a click without a control", "1 click\n", "", at + "1: click takes one control name"},
        {"terminal escapes", "1 \x1b[2J\x1b]0;x\x07\n", "",
         at + "1: unknown event '\\x1b[2J\\x1b]0;x\\x07'"},
        {"a line of 3 MB", "1 press " + std::string(3 << 20, 'p') + "\n", "",
         at + "1: press takes nothing after it, got 'ppp"},
        {"a file over the limit", std::string(5 << 20, '#'), "",
         s.string() + ": larger than the limit of 4 MiB"},
        {"a device", "", "/dev/zero", "/dev/zero: not a regular file"},
        {"a named pipe, which must not block the open", "", (dir / "script-pipe").string(),
         (dir / "script-pipe").string() + ": not a regular file"},
        {"a folder", "", dir.string(), dir.string() + ": not a regular file"},
        {"no file", "", (dir / "none.script").string(),
         (dir / "none.script").string() + ": no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteAll(s, c.text);
        // The content is the unspoiled copy from SetUp, so only the script can be the reason for a
        // refusal.
        Options o = Run();
        // An empty path means the text just written to s; otherwise the run is pointed at the
        // device, pipe, folder or missing file, and s goes unused.
        o.scriptFile = c.path.empty() ? s.string() : c.path;
        rf::StringOut err;
        EXPECT_EQ(app::Run(o, err), 2);
        ExpectOneLine(err.str(), "ringfall: " + c.message);
    }
    ExpectProgressKept();
}

// Replays that cannot be played, and recordings that cannot be written, stop the program
// before the run starts.
TEST_F(BadInput, Replay) {
    const fs::path replay = dir / "run.rfr";
    // The recording is a real one, made on the fixture's copy of the content so that the last
    // check can change that copy. It has a data folder of its own, so the planted progress plays
    // no part in it.
    auto [recorded, why] =
        Program({"--headless", "--frames", "40", "--seed", "3", "--content", content.string(),
                 "--data-dir", (dir / "elsewhere").string(), "--record", replay.string()},
                dir / "stderr.txt");
    // ASSERT ends the test here, because the damaged replays below are all cut from this
    // recording.
    ASSERT_EQ(recorded, 0) << why;
    // Kept in memory because the rows overwrite the file; the last check writes these bytes back.
    const std::string bytes = ReadAll(replay);
    // The last four bytes of a replay are a checksum of all before them. Recomputing it lets
    // damaged bytes pass that check, so the rows that use this reach the checks on the structure
    // behind it. b is a copy and must hold at least four bytes.
    auto resealed = [](std::string b) {
        uint32_t sum = app::ReplayChecksum(std::string_view(b).substr(0, b.size() - 4));
        // Lowest byte first: a sum of 0x11223344 is stored as 44 33 22 11.
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<char>(sum >> (8 * i));
        return b;
    };
    const std::string store = (data / "prefs.db").string();
    const std::string pipe = (dir / "pipe").string(), folder = (dir / "folder.rfr").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder);
    struct Case {
        const char* label;
        // Empty means the row passes no --replay here, and "-" stands for a file of no bytes,
        // which an empty string can't express. The version row changes the fifth byte but leaves
        // the checksum stale, and so expects the version to be checked first. The row with one bit
        // changed flips a bit of the byte at index 30 and expects the checksum to notice.
        std::string bytes;              // written to the replay file, unless args name another
        std::vector<std::string> args;  // after --headless --data-dir
        std::string message;            // after "ringfall: "; R stands for the replay file
    } cases[] = {
        {"no file",
         "",
         {"--replay", (dir / "none.rfr").string()},
         "--replay: " + (dir / "none.rfr").string() + ": no such file"},
        {"a folder", "", {"--replay", folder}, "--replay: " + folder + ": not a regular file"},
        {"a named pipe, which must not block the open",
         "",
         {"--replay", pipe},
         "--replay: " + pipe + ": not a regular file"},
        {"a device", "", {"--replay", "/dev/zero"}, "--replay: /dev/zero: not a regular file"},
        {"an empty file", "-", {}, "--replay: R: not a replay file (it does not start with"},
        {"an input script", "0.5 press\n", {}, "--replay: R: not a replay file"},
        {"another format version",
         "RFRP\x02" + bytes.substr(5),
         {},
         "--replay: R: replay format version 2; this program reads version 1"},
        {"one bit changed",
         bytes.substr(0, 30) + char(bytes[30] ^ 4) + bytes.substr(31),
         {},
         "--replay: R: damaged: its checksum does not match its bytes"},
        {"cut short", bytes.substr(0, bytes.size() / 2), {}, "--replay: R: damaged: "},
        {"cut short, its checksum made right",
         resealed(bytes.substr(0, bytes.size() / 2)),
         {},
         "--replay: R: damaged: byte "},
        {"a byte too many", resealed(bytes + "x"), {}, "--replay: R: damaged: byte "},
        {"played with --seed",
         bytes,
         {"--seed", "4"},
         "--replay: plays the recorded run as it was; leave out --seed"},
        {"played with --autoplay",
         bytes,
         {"--autoplay"},
         "--replay: plays the recorded run as it was; leave out --autoplay"},
        {"the replay as the trace",
         bytes,
         {"--trace", replay.string()},
         "--trace: " + replay.string() + " is the replay played"},
        {"a recording to the saved progress",
         "",
         {"--frames", "5", "--record", store},
         "--record: " + store + " is the saved progress"},
        {"a recording to a pipe",
         "",
         {"--frames", "5", "--record", pipe},
         "--record: " + pipe + ": not a regular file (a named pipe)"},
        {"a recording to a device",
         "",
         {"--frames", "5", "--record", "/dev/full"},
         "--record: /dev/full: not a regular file (a device)"},
        {"a recording to the ghosts",
         "",
         {"--frames", "5", "--record", (data / "ghosts.txt").string()},
         "--record: " + (data / "ghosts.txt").string() + " is the ghosts the game keeps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"--headless", "--data-dir", data.string()};
        std::string message = c.message;
        if (!c.bytes.empty()) {
            WriteAll(replay, c.bytes == "-" ? "" : c.bytes);
            args.insert(args.end(), {"--replay", replay.string()});
            // The mark is replaced together with its colons and spaces, five characters in all, so
            // a letter R elsewhere in a message is left alone.
            if (size_t r = message.find(": R: "); r != std::string::npos)
                message.replace(r, 5, ": " + replay.string() + ": ");
        }
        // The row's own arguments come after --replay, so rows such as --seed 4 test that flag
        // together with a good replay.
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto [code, err] = Program(args, dir / "stderr.txt");
        EXPECT_EQ(code, 2);
        ExpectOneLine(err, "ringfall: " + message);
    }
    // Content other than the recorded run's.
    WriteAll(replay, bytes);
    // A line break at the end leaves levels.json valid with the same values, so the refusal can
    // only come from comparing the content with what was recorded, not from a fault in it.
    WriteAll(content / "levels.json", ReadAll(content / "levels.json") + "\n");
    auto [code, err] = Program({"--headless", "--data-dir", data.string(), "--content",
                                content.string(), "--replay", replay.string()},
                               dir / "stderr.txt");
    EXPECT_EQ(code, 2);
    ExpectOneLine(
        err, "ringfall: --replay: " + replay.string() + ": recorded with other content (content ");
    ExpectProgressKept();
}

// A second copy of the game on a folder another copy owns says so in one line and changes
// nothing; so does a run whose lock file is something else than a plain file (without
// waiting on a pipe there).
TEST_F(BadInput, ASecondCopyOnTheSameFolderChangesNothing) {
    std::unique_ptr<FolderLock> first;
    std::string why;
    // The test process itself takes the lock and plays the first copy, and the program it starts
    // is the second. That is why the message below must name the test's own process id.
    ASSERT_EQ(FolderLock::Take(data.string(), first, &why), FolderLock::Result::Held) << why;
    // The whole file is compared later, which also catches changes that leave the three planted
    // values alone.
    const std::string before = ReadAll(data / "prefs.db");
    auto [code, err] = Program({"--headless", "--autoplay", "--levels", "2", "--data-dir",
                                data.string(), "--trace", (dir / "t.jsonl").string()},
                               dir / "stderr.txt");
    EXPECT_EQ(code, 2);
    ExpectOneLine(err, "ringfall: the data folder " + data.string() +
                           " is in use by another copy of the game (process " +
                           std::to_string(::getpid()) + "); close it");
    // The trace file was asked for on the command line, so its absence shows that the refusal came
    // before the outputs were created.
    EXPECT_FALSE(fs::exists(dir / "t.jsonl")) << "refused before anything was opened";
    EXPECT_EQ(ReadAll(data / "prefs.db"), before);
    // The lock is given up before its file is replaced, so the second half tests the kind of the
    // file and not a lock still held.
    first.reset();

    // mkfifo fails if the name exists, so a lock file left in the folder has to go first.
    fs::remove(data / FolderLock::kFileName);
    ASSERT_EQ(::mkfifo((data / FolderLock::kFileName).c_str(), 0600), 0);
    std::tie(code, err) =
        Program({"--headless", "--frames", "5", "--data-dir", data.string()}, dir / "stderr.txt");
    EXPECT_EQ(code, 2);
    ExpectOneLine(err, "ringfall: " + (data / FolderLock::kFileName).string() +
                           ": not a regular file (a named pipe)");
    // The pipe is taken away before ExpectProgressKept opens the store in this folder again.
    fs::remove(data / FolderLock::kFileName);
    ExpectProgressKept();
}
