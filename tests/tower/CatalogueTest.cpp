/*
 * Checks the components that hand out ring shapes, palettes and level data, and the one that turns
 * an object by the scene's clock. Shapes and palettes are put into the component's list by hand
 * and picked by level, wrapping round the list. Level data comes from a levels.json that
 * ResourceDir writes to a temporary folder and makes the content folder of the scene's services.
 * That has to happen before the component is added or instantiated, since this is when it loads.
 * The test of bad resources also listens to the log, to see which error each file gives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "platform/Resources.h"
#include "tower/EnemyModleController.h"
#include "tower/EnemySkinController.h"
#include "tower/LevelConfigList.h"
#include "tower/LevelDataCenter.h"
#include "tower/RotateComponent.h"
#include "tower/TowerFixture.h"

using namespace rf;
using namespace rf::test;

TEST(EnemyModleController, ShapeByLevelModuloTheList) {
    Scene scene;
    auto* c = scene.CreateObject("Catalogue")->Add<EnemyModleController>();
    EXPECT_EQ(EnemyModleController::Instance(), c);
    std::vector<SceneObject*> shapes;
    for (int i = 0; i < 5; ++i) {
        shapes.push_back(MakeRingTemplate(scene, "Ring" + std::to_string(i), 4 + i));
        c->m_list.push_back(shapes.back());
    }
    // Each pair is a level and the expected index among five shapes: 6 and 11 both leave 1, and 10
    // leaves 0. Level -1 wraps to the last entry, 4, where the plain % of C++ would give -1.
    const std::pair<int, int> cases[] = {{1, 1}, {6, 1}, {11, 1}, {5, 0}, {10, 0}, {4, 4}, {-1, 4}};
    for (auto [level, entry] : cases)
        EXPECT_EQ(c->GetShape(level), shapes[static_cast<size_t>(entry)]) << level;
}

TEST(EnemySkinController, OnePaletteServesEveryLevel) {
    Scene scene;
    auto* c = scene.CreateObject("Catalogue")->Add<EnemySkinController>();
    EXPECT_EQ(EnemySkinController::Instance(), c);
    c->m_list = {TestPalette()};
    // Comparing addresses shows that GetSkin returns the entry in the list and not a copy of it.
    for (int level : {1, 2, 7, 1000}) EXPECT_EQ(&c->GetSkin(level), &c->m_list[0]);
    EnemySkinColor other = TestPalette();
    other.colBall = {1, 1, 1, 1};
    c->m_list.push_back(other);
    // With two palettes, level 3 takes entry 1 and level 4 entry 0. The addresses are taken anew
    // because push_back may have moved the entries.
    EXPECT_EQ(&c->GetSkin(3), &c->m_list[1]);
    EXPECT_EQ(&c->GetSkin(4), &c->m_list[0]);
}

TEST(EnemySkinColor, NewRecordIsTransparentBlack) {
    EnemySkinColor p;
    for (ColorRGBA c : {p.colBG1, p.colBG2, p.colWall, p.colBall, p.colObj1, p.colObj2, p.colObj3})
        EXPECT_EQ(c, (ColorRGBA{0, 0, 0, 0}));
}

TEST(Catalogue, EmptyListsAreRejected) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Catalogue");
    auto* shapes = o->Add<EnemyModleController>();
    auto* skins = o->Add<EnemySkinController>();
    EXPECT_NE(shapes->Validate().find("m_list"), std::string::npos);
    EXPECT_NE(skins->Validate().find("m_list"), std::string::npos);
    SceneObject* notARing = scene.CreateTemplate("Plain");
    // The first entry is a valid ring, so the message has to name index 1, the plain object.
    shapes->m_list = {MakeRingTemplate(scene, "Ring", 6), notARing};
    EXPECT_NE(shapes->Validate().find("m_list[1]"), std::string::npos);
}

TEST(RotateComponent, AngleComesFromTheClock) {
    Scene scene;
    SceneObject* core = scene.CreateObject("Core");
    core->Add<RotateComponent>()->m_speed = 1;
    // 100 frames of 0.02 s make 2 s, which at speed 1 is a turn of 2 radians about y.
    for (int i = 0; i < 100; ++i) scene.Frame(0.02f, 0.02f);
    float angle = 2.0f;  // radians after 2 s
    Quat want = FromEuler({0, angle, 0});
    Quat got = core->rotation();
    // A quaternion and its negative are the same rotation, so the dot product is compared without
    // its sign; 1 means the two agree.
    float dot = std::fabs(want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w);
    EXPECT_NEAR(dot, 1, 1e-4f);
    EXPECT_NEAR(scene.time(), 2, 1e-4f);
}

namespace {

// A content folder of the run holding levels.json with levelsText (none when empty).
struct ResourceDir {
    std::filesystem::path dir;
    // levelsText nullptr: no levels.json at all.
    ResourceDir(Services& run, const char* levelsText) {
        // The path is the same for each ResourceDir of this process, so only one may exist at a
        // time.
        dir = std::filesystem::temp_directory_path() / ("rf_levels_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The test is on the pointer, not on the text: an empty string still makes an empty
        // levels.json, which the "file is empty" case needs.
        if (levelsText) std::ofstream(dir / "levels.json") << levelsText;
        Resources::SetContentDir(run, dir.string());
    }
    // Removing the folder also keeps one case's levels.json from being found by the next, which
    // may want no file at all.
    ~ResourceDir() { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST(LevelDataCenter, LoadsTheCatalogueResource) {
    Scene scene;
    ResourceDir res(scene.services(), R"({"levels": [
        {"numCars": 7, "numSegments": 4, "carSpeed": 2.5, "minCarDistance": 1, "maxCarDistance": 4.5,
         "listParts": [1, 2], "listFinishParts": [3]},
        {"numCars": 2}]})");
    // Adding the component to a live object loads the list at once; no frame runs before the
    // checks.
    auto* c = scene.CreateObject("Catalogue")->Add<LevelDataCenter>();
    ASSERT_EQ(c->m_levels.size(), 2u);
    EXPECT_EQ(c->GetLevel(0)->numCars, 7);
    EXPECT_EQ(c->GetLevel(0)->listParts, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(c->GetLevel(0)->carSpeed, 2.5f);
    EXPECT_EQ(c->GetLevel(1)->numSegments, 3) << "an absent key keeps the default";
    // An index outside the list, below or above, gives null instead of wrapping as shapes and
    // palettes do.
    EXPECT_EQ(c->GetLevel(-1), nullptr);
    EXPECT_EQ(c->GetLevel(2), nullptr);
    EXPECT_EQ(c->Validate(), "");
}

TEST(LevelDataCenter, MissingOrBadResourceKeepsTheSceneList) {
    struct Case {
        const char* text;   // nullptr: no file
        const char* error;  // what the logged error names, empty when the resource is merely absent
    };
    // Indices in the messages count from 0, so levels[1] is the second level and listParts[1] the
    // 2.5.
    const Case cases[] = {
        {nullptr, ""},
        {"", "levels: the file is empty"},
        {" \n", "levels: the file is empty"},
        {"{\"levels\": [{\"numCars\": 2}, {\"numCars\": -3}]}",
         "levels[1]: numCars and numSegments must not be negative"},
        {"{\"levels\": [{\"minCarDistance\": 6, \"maxCarDistance\": 5}]}",
         "levels[0]: maxCarDistance must not be less than minCarDistance"},
        {"{\"levels\": [{\"listFinishParts\": [0, -1]}]}",
         "levels[0]: listParts and listFinishParts"},
        {"{\"levels\": [", "malformed JSON"},
        {"{\"levels\": [{\"numCars\": \"six\"}]}", "levels[0] > numCars: expected an integer"},
        {"{\"levels\": [{\"listParts\": [1, 2.5]}]}", "levels[0] > listParts[1]"},
        {"{\"level\": []}", "\"levels\""},
    };
    for (const Case& c : cases) {
        const char* label = c.text ? c.text : "(no file)";
        Scene scene;
        ResourceDir res(scene.services(), c.text);
        std::vector<std::string> errors;
        // The listener is in place before the component exists, so errors from adding, validating
        // and instantiating are all counted.
        int sub = Log::Subscribe([&](Log::Level level, const std::string& msg) {
            if (level == Log::Level::Error) errors.push_back(msg);
        });
        SceneObject* o = scene.CreateTemplate("Catalogue");
        auto* dc = o->Add<LevelDataCenter>();
        // One default level stands for the list saved in the scene, which has to survive when the
        // resource cannot be used.
        dc->m_levels = {LevelConfig{}};
        EXPECT_EQ(dc->Validate(), "") << label << ": the scene loads whatever the resource holds";
        // Instantiating the template makes the live copy whose list is checked below.
        SceneObject* live = scene.Instantiate(o);
        // The listener refers to the local errors, so it has to go before the ASSERT below can
        // leave the test early.
        Log::Unsubscribe(sub);
        EXPECT_EQ(live->Get<LevelDataCenter>()->m_levels.size(), 1u) << label;
        // A missing file is a normal state and logs nothing; any other case must give exactly one
        // error.
        if (*c.error == 0) {
            EXPECT_TRUE(errors.empty()) << label;
        } else {
            ASSERT_EQ(errors.size(), 1u) << label;
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << label << " -> " << errors[0];
            EXPECT_NE(errors[0].find("levels.json"), std::string::npos) << errors[0];
        }
    }
}

TEST(LevelConfigList, WritesWhatItReads) {
    LevelConfigList a;
    a.levels.resize(2);
    // Only the second level is changed, so the test also shows that values stay with their own
    // level.
    a.levels[1].numCars = 9;
    a.levels[1].maxCarDistance = 7.25f;
    a.levels[1].listFinishParts = {4, 5};
    LevelConfigList b = LevelConfigList::FromJson(a.ToJson());
    ASSERT_EQ(b.levels.size(), 2u);
    EXPECT_EQ(b.levels[1].numCars, 9);
    EXPECT_FLOAT_EQ(b.levels[1].maxCarDistance, 7.25f);
    EXPECT_EQ(b.levels[1].listFinishParts, (std::vector<int>{4, 5}));
    // A line break followed by four spaces shows that nested entries are set in.
    EXPECT_NE(a.ToJson().find("\n    "), std::string::npos) << "indented";
}
