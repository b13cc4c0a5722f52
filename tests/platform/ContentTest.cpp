/*
 * Loads scenes from JSON and checks what a good load builds and how a bad one fails: with a
 * Content::Error that names the place and the rule, and with the scene left empty. Widget and
 * Record give the loader a spread of field kinds to fill, and Widget logs its waking to show when
 * that happens. Small builders write input that is too deep, too big or out of range, and
 * TextError and LoadError turn the exception into its message, so that tables of cases can compare
 * it. One scene serves a whole table, so a failed load must not disturb the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Content.h"
#include "platform/Registry.h"
#include "platform/Render.h"

using namespace rf;

namespace {

// A plain struct, not a component: its own Fields lets the loader fill it as an entry of a list. A
// key left out keeps the default, as label does in {"count": 4}.
struct Record {
    int count = 0;
    std::string label;
    void Fields(FieldVisitor& v) {
        Field(v, "count", count);
        Field(v, "label", label);
    }
};

struct Widget : ComponentOf<Widget> {
    float speed = 1;
    bool on = false;
    Vec3 offset;
    ColorRGBA tint = ColorRGBA::white();
    std::vector<Record> records;
    std::vector<Ref<SceneObject>> shapes;
    Ref<SceneObject> target;
    Ref<Widget> peer;
    std::shared_ptr<Material> material;
    // The loader creates the widgets, so a test can't hand them a log; they find it through this
    // static. Null means nothing is logged.
    static inline std::vector<std::string>* wakeLog = nullptr;

    void Awake() override {
        // Adds the target's name when there is one, as in "Game>Ball". A widget woken before its
        // references were resolved would log just "Game".
        if (wakeLog) wakeLog->push_back(sceneObject()->name + (target ? ">" + target->name : ""));
    }
    // The names given here are the keys accepted in JSON. A key that matches none of them, such as
    // "sped", is an unknown field error.
    void Fields(FieldVisitor& v) override {
        Field(v, "speed", speed);
        Field(v, "on", on);
        Field(v, "offset", offset);
        Field(v, "tint", tint);
        Field(v, "records", records);
        Field(v, "shapes", shapes);
        Field(v, "target", target);
        Field(v, "peer", peer);
        Field(v, "material", material);
    }
    // A non-empty result makes the load fail, with this text after the component's path in the
    // message.
    std::string Validate() const override { return speed < 0 ? "speed must not be negative" : ""; }
};
// Registers the type under its name, which is how "type": "Widget" in the JSON finds it.
RF_COMPONENT(Widget);

// Exercises the forms of reference: "#Shape" is a template and "#Shape/Part" a child in it,
// "@/Ball" is looked up from the scene's roots, "@Part" from the object that holds the component,
// and ":Widget" picks a component of the object found.
const char* kScene = R"({
  "assets": [{"type": "Material", "name": "red", "colors": {"_Color": "#FF0000"}}],
  "templates": [
    {"name": "Shape", "components": [{"type": "Widget", "target": "@Part"}],
     "children": [{"name": "Part", "position": [1, 0, 0]}]}
  ],
  "objects": [
    {"name": "Game", "components": [{"type": "Widget", "speed": 2.5, "on": true, "offset": [1, 2, 3],
       "tint": [0, 0.5, 1], "records": [{"count": 3, "label": "a"}, {"count": 4}],
       "shapes": ["#Shape", "#Shape/Part"], "target": "@/Ball", "peer": "@/Ball:Widget",
       "material": "red"}]},
    {"name": "Ball", "components": [{"type": "Widget"}]},
    {"name": "Copy", "template": "Shape", "components": [{"type": "Widget", "speed": 7}]}
  ]
})";

struct ContentTest : ::testing::Test {
    Scene scene;
    std::vector<std::string> wakes;
    void SetUp() override { Widget::wakeLog = &wakes; }
    // Clears the static before the fixture and its vector go away, so that no later widget writes
    // to a dead log.
    void TearDown() override { Widget::wakeLog = nullptr; }
};

}  // namespace

TEST_F(ContentTest, LoadsFieldsReferencesAndTemplateCopies) {
    Content::LoadSceneText(scene, kScene, "scene.json");
    Widget* g = scene.Find("Game")->Get<Widget>();
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_TRUE(g->on);
    EXPECT_EQ(g->offset, (Vec3{1, 2, 3}));
    // The JSON gives three numbers, and alpha comes out as 1.
    EXPECT_EQ(g->tint, (ColorRGBA{0, 0.5f, 1, 1}));
    ASSERT_EQ(g->records.size(), 2u);
    EXPECT_EQ(g->records[1].count, 4);
    EXPECT_EQ(g->records[0].label, "a");
    ASSERT_EQ(g->shapes.size(), 2u);
    // The reference is to the template itself, not to a copy made from it.
    EXPECT_EQ(g->shapes[0].get(), scene.FindTemplate("Shape"));
    EXPECT_EQ(g->shapes[1]->name, "Part");
    EXPECT_EQ(g->target.get(), scene.Find("Ball"));
    EXPECT_EQ(g->peer.get(), scene.Find("Ball")->Get<Widget>());
    ASSERT_TRUE(g->material);
    EXPECT_EQ(g->material->color(), ColorRGBA::red());

    SceneObject* copy = scene.Find("Copy");
    Widget* cw = copy->Get<Widget>();
    EXPECT_FLOAT_EQ(cw->speed, 7);
    EXPECT_EQ(cw->target.get(), copy->FindChild("Part"));  // points into the copy
    // Copy's own Widget entry is merged into the one from the template and doesn't add a second:
    // speed becomes 7, while the target still comes from the template.
    EXPECT_EQ(copy->componentCount(), 1u);
    // Objects wake after every field is set, in file order.
    EXPECT_EQ(wakes, (std::vector<std::string>{"Game>Ball", "Ball", "Copy>Part"}));
}

TEST_F(ContentTest, ErrorsNameTheFileTheEntryAndTheRuleAndLeaveNothing) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "bad.json: malformed JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json > objects \"A\" > components[0] Nope: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "speed": "fast"}]}]})",
         "bad.json > objects \"A\" > components[0] Widget > speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "sped": 1}]}]})",
         "Widget > sped: unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "speed": -1}]}]})",
         "components[0] Widget: speed must not be negative"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "target": "@/Missing"}]}]})",
         "Widget > target: no object at \"@/Missing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "records": [{"count": 1.5}]}]}]})",
         "records[0].count: expected a whole number"},
        {R"({"objects": [{"name": "A", "template": "Nope"}]})", "no template named \"Nope\""},
        {R"({"assets": [{"type": "Material", "name": "m", "colors": {"_Color": "#GG0000"}}]})",
         "assets \"m\": colors._Color: not a hexadecimal colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string ok =
            R"({"assets": [{"type": "Material", "name": "keep"}], "objects": [{"name": "Z"}]})";
        try {
            Content::LoadSceneText(scene, std::string(c.text), "bad.json");
            ADD_FAILURE() << "no error";
        } catch (const Content::Error& e) {
            // A search, not an exact match, so a case can give just the part of the path and
            // message that it is about.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Roots of a failed load may still be listed while marked as destroyed, and that counts as
        // gone.
        EXPECT_TRUE(scene.roots().empty() || scene.roots().back()->IsDestroyed());
        EXPECT_FALSE(Assets::FindAny(scene.services(), "m"));
        (void)ok;
    }
}

namespace {

// Text nesting "children" n objects deep under key ("objects" or "templates").
std::string NestedChildren(const char* key, int n) {
    // With n = 1 and "objects" this gives {"objects": [{"name": "o", "children": [{"name":
    // "leaf"}]}]}. Each step adds two levels of JSON, an object and an array.
    std::string s = std::string("{\"") + key + "\": [";
    for (int i = 0; i < n; ++i) s += "{\"name\": \"o\", \"children\": [";
    s += "{\"name\": \"leaf\"}";
    for (int i = 0; i < n; ++i) s += "]}";
    return s + "]}";
}

// A live object whose Widget field takes value (JSON text).
std::string WidgetWith(const std::string& field, const std::string& value) {
    // The value is pasted in as it is, so a case can also pass text that isn't valid JSON, such as
    // NaN.
    return R"({"objects": [{"name": "A", "components": [{"type": "Widget", ")" + field +
           "\": " + value + "}]}]}";
}

// Templates T0..T(levels-1): T0 has `width` plain children, each later one `width` copies of
// the one before; an object copies the last.
std::string CopyPyramid(int levels, int width) {
    // Objects multiply while the text stays short. With 4 levels and width 12, T0 holds 13
    // objects, T1 1 + 12 * 13 = 157, T2 1885 and T3 22621.
    std::string s = R"({"templates": [)";
    for (int t = 0; t < levels; ++t) {
        s += std::string(t ? ", " : "") + "{\"name\": \"T" + std::to_string(t) +
             "\", \"children\": [";
        for (int c = 0; c < width; ++c) {
            s += c ? ", " : "";
            s += t ? "{\"name\": \"c\", \"template\": \"T" + std::to_string(t - 1) + "\"}"
                   : "{\"name\": \"c\"}";
        }
        s += "]}";
    }
    return s + R"(], "objects": [{"name": "X", "template": "T)" + std::to_string(levels - 1) +
           "\"}]}";
}

struct ContentFiles : ContentTest {
    std::filesystem::path dir;
    void SetUp() override {
        // This override replaces the base SetUp, so the base has to be called for the wake log to
        // be set. TearDown does the same in reverse order.
        ContentTest::SetUp();
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "ringfall-content-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // With an error code, a folder that can't be removed is ignored and doesn't throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ContentTest::TearDown();
    }
    std::string Put(const std::string& name, const std::string& text) {
        // Binary mode writes the bytes unchanged, and the temporary stream is closed before the
        // path is returned for loading.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    // The message of the load of path, or "" when it loads.
    std::string LoadError(const std::string& path) {
        try {
            Content::LoadScene(scene, path);
        } catch (const Content::Error& e) {
            return e.what();
        }
        return "";
    }
};

std::string TextError(Scene& scene, const std::string& text) {
    try {
        // The name given here takes the place of a file path and begins the messages the cases
        // expect.
        Content::LoadSceneText(scene, text, "limits.json");
    } catch (const Content::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Each of these made the loader overflow its stack or build far more than any content needs.
TEST_F(ContentTest, NestingBeyondTheLimitsIsAnErrorNotAStackOverflow) {
    std::string deepArray(300000, '[');
    deepArray += std::string(300000, ']');
    // T0 is a single object and each later template holds a copy of the one before, so T63 is 64
    // objects deep and T64 is the first over the limit. The JSON itself stays shallow, so the rule
    // on objects has to catch this, not the one on JSON nesting.
    std::string chain = R"({"templates": [{"name": "T0"})";
    for (int i = 1; i < 70; ++i)
        chain += ", {\"name\": \"T" + std::to_string(i) +
                 "\", \"children\": [{\"name\": \"c\", \"template\": \"T" + std::to_string(i - 1) +
                 "\"}]}";
    chain += "]}";
    // Column 1715 in the first case: the opening takes 13 characters and 2 levels, then each step
    // takes 27 characters and 2 levels. After 63 steps the depth is 128 at column 13 + 63 * 27 =
    // 1714, and the next brace is one too many.
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    } cases[] = {
        {"live objects 100,000 deep", NestedChildren("objects", 100000),
         "limits.json: line 1, column 1715: arrays and objects nested deeper than 128 levels"},
        {"templates 100,000 deep", NestedChildren("templates", 100000),
         "arrays and objects nested deeper than 128"},
        {"a field 300,000 arrays deep", WidgetWith("offset", deepArray),
         "nested deeper than 128 levels"},
        {"template copies 70 objects deep", chain,
         "limits.json > templates \"T64\" / c: objects nested deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string msg = TextError(scene, c.text);
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg.substr(0, 300);
        // The inputs run to hundreds of thousands of characters or more, so a message that quoted
        // them whole would fail here.
        EXPECT_LT(msg.size(), 1000u);
        // In the chain case T0 is valid and comes well before the error at T64, so it must be
        // taken back out.
        EXPECT_EQ(scene.FindTemplate("T0"), nullptr) << "nothing stays loaded";
    }
}

TEST_F(ContentFiles, CountsAndSizesHaveUpperBounds) {
    std::string records = "[";
    // The bound is inclusive, which makes 10,001 empty records, one over the limit.
    for (int i = 0; i <= 10000; ++i) records += i ? ", {}" : "{}";
    records += "]";
    // Valid JSON followed by 5 MiB of spaces, so its size is the one thing wrong with it.
    std::string padded =
        std::string(R"({"objects": [{"name": "big"}]})") + std::string(5 << 20, ' ');
    // Files inc0 to inc70, each including the one before. Loading the last pulls in all 71,
    // against a limit of 64.
    std::string many = Put("inc0.json", "{}");
    for (int i = 1; i <= 70; ++i)
        many = Put("inc" + std::to_string(i) + ".json",
                   "{\"include\": [\"inc" + std::to_string(i - 1) + ".json\"]}");
    std::filesystem::create_directory(dir / "folder.json");
    // A plain open of a pipe waits for a writer, and none comes here. Unless its type is checked
    // first, this case could hang instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    struct Case {
        const char* label;
        // A function, so the files are written and loaded when the case runs, under its own trace
        // label. The lambdas refer to locals of this test, which outlive the loop.
        std::function<std::string()> load;
        std::string message;
    } cases[] = {
        {"a list field of 10,001 entries",
         [&] { return TextError(scene, WidgetWith("records", records)); },
         "components[0] Widget > records: a list of 10001 entries (at most 10000)"},
        {"template copies making 20,000 objects",
         [&] { return TextError(scene, CopyPyramid(4, 12)); }, "more than 10000 scene objects"},
        {"a file over 4 MiB", [&] { return LoadError(Put("big.json", padded)); },
         "big.json: larger than the limit of 4 MiB"},
        {"text over 4 MiB", [&] { return TextError(scene, padded); },
         "limits.json: larger than the limit of 4 MiB"},
        {"an include that is a device",
         [&] { return LoadError(Put("dev.json", R"({"include": ["/dev/zero"]})")); },
         "/dev/zero: not a regular file"},
        {"an include that is a pipe",
         [&] { return LoadError(Put("fifo.json", R"({"include": ["pipe.json"]})")); },
         "pipe.json: not a regular file"},
        {"an include that is a folder",
         [&] { return LoadError(Put("dir.json", R"({"include": ["folder.json"]})")); },
         "folder.json: not a regular file"},
        {"71 files in one load", [&] { return LoadError(many); }, "more than 64 files in one load"},
        {"a sound file that is a device",
         [&] {
             return LoadError(
                 Put("snd.json",
                     R"({"assets": [{"type": "AudioClip", "name": "s", "file": "/dev/zero"}]})"));
         },
         "snd.json > assets \"s\": /dev/zero: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string msg = c.load();
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg.substr(0, 300);
        EXPECT_TRUE(scene.roots().empty() || scene.roots().back()->IsDestroyed());
    }
}

// Covers both ends of the ranges: -2147483649 is one below the smallest int, and the layer
// 4294967296 is 2 to the power 32, which would wrap to the valid layer 0 if it were cut to 32 bits
// before the check.
TEST_F(ContentTest, NumbersOutsideTheirTypeAreErrors) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {WidgetWith("speed", "1e308"), "Widget > speed: 1e+308 is outside the range of a float"},
        {WidgetWith("speed", "-1e39"), "Widget > speed: -1e+39 is outside the range of a float"},
        {WidgetWith("offset", "[0, 1e300, 0]"),
         "Widget > offset: 1e+300 is outside the range of a float"},
        {WidgetWith("records", R"([{"count": 10000000000}])"),
         "records[0].count: 10000000000 is outside the range of an int"},
        {WidgetWith("records", R"([{"count": -2147483649}])"),
         "records[0].count: -2147483649 is outside"},
        {R"({"objects": [{"name": "A", "layer": 4294967296}]})",
         "objects \"A\" > layer: expected a layer number 0..31"},
        {R"({"objects": [{"name": "A", "position": [0, -1e200, 0]}]})",
         "position: -1e+200 is outside"},
        {WidgetWith("speed", "NaN"),
         "limits.json: malformed JSON: line 1, column 71: syntax error while parsing value - "
         "invalid literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string msg = TextError(scene, c.text);
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
    // The largest float is about 3.403e38, so the limit must turn away 1e39 without touching this.
    EXPECT_EQ(TextError(scene, WidgetWith("speed", "3.4e38")), "")
        << "the largest floats still load";
}

TEST_F(ContentTest, MessagesQuoteShortEscapedExcerpts) {
    // 1,048,576 characters. In the case left open they follow 23 characters of JSON, so the input
    // ends after column 1048599 and the error is reported one further on.
    std::string longName(1 << 20, 'n');
    std::string escape = "\x1b[2J\x1b]0;owned\x07";
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    } cases[] = {
        {"a 1 MB name", R"({"objects": [{"name": ")" + longName + R"(", "layer": -1}]})",
         "objects \"nnnnnnnn"},
        {"a 1 MB string left open", R"({"objects": [{"name": ")" + longName,
         "malformed JSON: line 1, column 1048600: syntax error while parsing value - invalid "
         "string: missing closing "
         "quote; last read: \"\\\"nnnn"},
        {"escapes in a key",
         R"({"objects": [{"name": "A", ")" + std::string("\\u001b[31mred") + R"(": 1}]})",
         "objects \"A\" > \"\\x1b[31mred\": unknown key"},
        {"escapes in a name", R"({"objects": [{"name": "A\u001b]0;t\u0007", "template": "none"}]})",
         "objects \"A\\x1b]0;t\\x07\" > template: no template named \"none\""},
        {"escapes in raw text", "{\"objects\": [" + escape + "]}",
         "malformed JSON: line 1, column 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string msg = TextError(scene, c.text);
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg.substr(0, 400);
        EXPECT_LT(msg.size(), 400u) << msg.substr(0, 400);
        // Printed to a terminal, such bytes would act as commands. The parameter is unsigned
        // because with a signed char, bytes from 0x80 up would be negative and count as below
        // 0x20.
        EXPECT_EQ(std::find_if(msg.begin(), msg.end(),
                               [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; }),
                  msg.end());
    }
}
