#include <gtest/gtest.h>

#include "platform/Content.h"
#include "platform/Registry.h"
#include "platform/Render.h"

using namespace rf;

namespace {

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
    static inline std::vector<std::string>* wakeLog = nullptr;

    void Awake() override {
        if (wakeLog) wakeLog->push_back(sceneObject()->name + (target ? ">" + target->name : ""));
    }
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
    std::string Validate() const override { return speed < 0 ? "speed must not be negative" : ""; }
};
RF_COMPONENT(Widget);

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
    void SetUp() override {
        Assets::Clear();
        Widget::wakeLog = &wakes;
    }
    void TearDown() override { Widget::wakeLog = nullptr; }
};

}  // namespace

TEST_F(ContentTest, LoadsFieldsReferencesAndTemplateCopies) {
    Content::LoadSceneText(scene, kScene, "scene.json");
    Widget* g = scene.Find("Game")->Get<Widget>();
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_TRUE(g->on);
    EXPECT_EQ(g->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(g->tint, (ColorRGBA{0, 0.5f, 1, 1}));
    ASSERT_EQ(g->records.size(), 2u);
    EXPECT_EQ(g->records[1].count, 4);
    EXPECT_EQ(g->records[0].label, "a");
    ASSERT_EQ(g->shapes.size(), 2u);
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
        const std::string ok = R"({"assets": [{"type": "Material", "name": "keep"}], "objects": [{"name": "Z"}]})";
        try {
            Content::LoadSceneText(scene, std::string(c.text), "bad.json");
            ADD_FAILURE() << "no error";
        } catch (const Content::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(scene.roots().empty() || scene.roots().back()->IsDestroyed());
        EXPECT_FALSE(Assets::FindAny("m"));
        (void)ok;
    }
}
