// The shipped tower content: it loads, builds every early level, keeps the ball clear of the
// ring below, has readable palettes, and a broken copy stops the load with a clear message.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/Content.h"
#include "platform/Physics.h"
#include "tower/EnemyModleController.h"
#include "tower/EnemySkinController.h"
#include "tower/TowerFixture.h"

using namespace rf;

namespace {

const std::string kTowerFile = std::string(RINGFALL_CONTENT_DIR) + "/tower.json";

// A file that cannot be opened gives an empty string here, not an error, so the failure shows up
// only when the text is parsed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// WCAG relative luminance and contrast ratio (1 to 21).
float Luminance(ColorRGBA c) {
    // Takes a channel from 0 to 1 out of its gamma curve before weighting. The three weights add
    // up to 1, so white has luminance 1 and black 0.
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(ColorRGBA a, ColorRGBA b) {
    float la = Luminance(a), lb = Luminance(b);
    // Putting the lighter colour on top makes the order of arguments irrelevant. The 0.05 keeps
    // the divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// Straight-line distance in RGB, from 0 to about 1.73, without alpha. It separates hues of equal
// brightness, which Contrast cannot tell apart.
float Distance(ColorRGBA a, ColorRGBA b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

struct Loaded {
    Scene scene;
    LevelController* builder = nullptr;
    // A broken file throws out of this constructor and fails the test at once. The catalogues
    // reached through Instance() are loaded with the scene, so the tests read them while a Loaded
    // is in scope.
    Loaded() {
        Content::LoadScene(scene, kTowerFile);
        builder = scene.Find("Tower")->Get<LevelController>();
    }
};

}  // namespace

TEST(TowerContent, TwelveShapesOrMoreOfFourToTenSegmentsNoneTwice) {
    Loaded c;
    EnemyModleController* shapes = EnemyModleController::Instance();
    ASSERT_NE(shapes, nullptr);
    ASSERT_GE(shapes->m_list.size(), 12u);
    std::set<std::string> names;
    for (auto& s : shapes->m_list) {
        int n = s->Get<Enemy>()->m_numParts;
        EXPECT_GE(n, 4) << s->name;
        EXPECT_LE(n, 10) << s->name;
        // insert reports false for a name the set already holds, which catches a shape listed
        // twice.
        EXPECT_TRUE(names.insert(s->name).second) << s->name << " twice";
    }
}

TEST(TowerContent, EarlyLevelsBuildWithTheirRecordsAndRampUp) {
    Loaded c;
    const auto& recs = c.builder->m_settings;
    // Towers grow and their dense stretches close up level by level (the main stretches thin
    // out instead: docs/difficulty.md); the report measures the curve itself. Record 0 serves
    // level 1 alone, the tutorial: long, with sparse walls.
    for (size_t i = 1; i < recs.size(); ++i) {
        // Length is compared from record 2 on, since the long tutorial record 0 would make record
        // 1 look like a step back. The fill check below does include that pair.
        if (i > 1) {
            EXPECT_GE(recs[i].length, recs[i - 1].length) << "record " << i;
        }
        EXPECT_GE(recs[i].sectorFill, recs[i - 1].sectorFill) << "record " << i;
    }
    for (int level = 1; level <= 24; ++level) {
        // Copied as a number before Build runs, because for loop levels GetSettings writes the
        // length into a shared record.
        int want = c.builder->GetSettings(level).length;
        SceneObject* shape = EnemyModleController::Instance()->GetShape(level);
        const EnemySkinColor& skin = EnemySkinController::Instance()->GetSkin(level);
        // The same builder makes all 24 towers in turn, so each Build also has to clear away the
        // one before it.
        EXPECT_EQ(c.builder->Build(level, skin, shape), want) << "level " << level;
        SceneObject* core = c.builder->m_objCore;
        EXPECT_EQ(core->childCount(), static_cast<size_t>(want + 1));
        EXPECT_NE(core->child(core->childCount() - 1)->Get<FinishPark>(), nullptr);
        c.scene.Frame(0.02f, 0.02f);
    }
}

TEST(TowerContent, SegmentTriggersStayBelowTheRingTop) {
    // The bouncing ball's collider reaches 0.02 below a ring's top after a smash; the triggers
    // keep at least 0.03 below it (docs/content-notes.md).
    Loaded c;
    for (auto& s : EnemyModleController::Instance()->m_list) {
        // The first segment stands for the whole shape.
        SceneObject* seg = s->child(0);
        auto* hull = seg->Get<ConvexCollider>();
        ASSERT_NE(hull, nullptr) << s->name;
        EXPECT_TRUE(hull->isTrigger);
        // Heights in the ring's frame: the segment is tilted so decals project onto its top.
        Quat tilt = seg->localRotation();
        // Both maxima start far below any real height, so the first point always replaces them.
        float top = -1e9f, meshTop = -1e9f;
        // Only the rotation is applied, so heights are measured from the segment's own origin,
        // which must sit at the height of the ring's top for the limits below to hold.
        for (const Vec3& p : hull->points) top = std::max(top, (tilt * p).y);
        for (const Vec3& v : seg->Get<MeshFilter>()->mesh->vertices)
            meshTop = std::max(meshTop, (tilt * v).y);
        // With the trigger at -0.03 or lower and the ball reaching -0.02, at least 0.01 stays
        // between them, so a bounce does not smash the next ring.
        EXPECT_LE(top, -0.03f + 1e-5f) << s->name;
        EXPECT_NEAR(meshTop, 0, 1e-5f) << s->name;
        EXPECT_NEAR(Dot(tilt * Vec3::forward(), Vec3::down()), 1, 1e-5f)
            << s->name << ": +z points into the top";
    }
    // The shipped spacing has to be the 0.28 that the tower's other measurements count on.
    EXPECT_FLOAT_EQ(c.builder->m_offset, 0.28f);
}

TEST(TowerContent, SegmentsStandAtTheirOwnCentreAndFlyToTheirOwnSide) {
    Loaded c;
    SceneObject* core = c.builder->m_objCore;
    for (auto& s : EnemyModleController::Instance()->m_list) {
        SCOPED_TRACE(s->name);
        SceneObject* ring = c.scene.Instantiate(s, core);
        // The turn about y checks the segments in a ring that no longer stands at its template's
        // angle.
        ring->SetLocalRotation(FromEuler({0, 0.7f, 0}));
        Enemy* e = ring->Get<Enemy>();
        ASSERT_EQ(ring->childCount(), static_cast<size_t>(e->m_numParts));
        // Segments and their centres are collected before the smash, so the checks after it depend
        // neither on the ring's child list nor on where the pieces have moved.
        std::vector<Ref<SceneObject>> segs;
        std::vector<float> centreX;
        for (size_t i = 0; i < ring->childCount(); ++i) {
            SceneObject* seg = ring->child(i);
            Bounds b = seg->Get<MeshRenderer>()->bounds();
            // The object's origin is the middle of its segment seen from above.
            EXPECT_NEAR(seg->position().x, b.center.x, 0.1f) << "segment " << i;
            EXPECT_NEAR(seg->position().z, b.center.z, 0.1f) << "segment " << i;
            segs.push_back(seg);
            centreX.push_back(b.center.x);
        }
        // Rings look the same as when the segment's origin was the ring's: top at 0.
        for (auto& seg : segs) EXPECT_NEAR(seg->Get<MeshRenderer>()->bounds().max().y, 0, 1e-4f);
        // The velocities are read straight after this call with no frame between, so EnemyDeath
        // itself has to set them.
        e->EnemyDeath();
        int left = 0, right = 0;
        for (size_t i = 0; i < segs.size(); ++i) {
            float vx = segs[i]->Get<RigidBody>()->velocity().x;
            // A segment centred at x = -0.3 must fly towards negative x. One within 0.05 of the
            // middle belongs to neither side and may go either way.
            if (std::fabs(centreX[i]) > 0.05f) {
                EXPECT_EQ(vx < 0, centreX[i] < 0) << "segment " << i;
            }
            (vx < 0 ? left : right) += 1;
        }
        // A ring has to burst open to both sides; pieces that all flew one way would fail here.
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
    }
}

TEST(TowerContent, ThirtyPalettesOrMoreReadClearly) {
    Loaded c;
    const auto& list = EnemySkinController::Instance()->m_list;
    // No palette comes back within 30 levels.
    ASSERT_GE(list.size(), 30u);
    for (size_t i = 0; i < list.size(); ++i) {
        const EnemySkinColor& p = list[i];
        EXPECT_LT(Luminance(p.colWall), 0.06f) << "palette " << i << ": walls are dark";
        for (ColorRGBA ring : {p.colObj1, p.colObj2}) {
            EXPECT_GE(Distance(ring, p.colBall), 0.6f) << "palette " << i << ": ball against rings";
            // The smaller of the two distances counts, so a ring must stand out from whichever
            // background colour is closer to it.
            EXPECT_GE(std::min(Distance(ring, p.colBG1), Distance(ring, p.colBG2)), 0.3f)
                << "palette " << i << ": rings against the background";
        }
        // Every ring colour of the ramp from the top ring to the bottom one.
        for (int k = 0; k <= 10; ++k) {
            // Eleven samples from the top colour to the bottom one, both included. Two colours
            // that each stand clear of the ball can still blend into one close to it, which the
            // check of the ends alone would miss. The limit against the ball is a little lower
            // here, 0.5 instead of 0.6.
            ColorRGBA ring = Lerp(p.colObj1, p.colObj2, static_cast<float>(k) / 10);
            EXPECT_GE(Contrast(ring, p.colWall), 3)
                << "palette " << i << ": rings against walls at " << k * 10 << " %";
            EXPECT_GE(Distance(ring, p.colBall), 0.5f)
                << "palette " << i << ": ball against rings at " << k * 10 << " %";
        }
        EXPECT_GE(Contrast(p.colBall, p.colWall), 3) << "palette " << i << ": ball against walls";
    }
}

TEST(TowerContent, BrokenContentStopsWithFileEntryAndRule) {
    const Json good = Json::parse(ReadFile(kTowerFile));
    // The return type is spelled out as a reference; without it the lambda would hand back a copy
    // and the change would never reach the document. A missing Tower throws, so a renamed object
    // cannot leave a case unchanged.
    auto tower = [](Json& j) -> Json& {
        for (auto& o : j["objects"])
            if (o["name"] == "Tower") return o["components"][0];
        throw std::runtime_error("no Tower");
    };
    // Returns the whole component array: the cases use entry 0 for the shapes and entry 1 for the
    // palettes.
    auto catalogue = [](Json& j) -> Json& {
        for (auto& o : j["objects"])
            if (o["name"] == "Catalogue") return o["components"];
        throw std::runtime_error("no Catalogue");
    };
    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because several changes capture the
        // helpers above.
        std::function<void(Json&)> change;
        std::vector<std::string> expect;
    };
    // The expected words are pieces of one message: where relevant the file, the object or
    // component, the record's index and the key. 11 segments is one more than the largest shipped
    // shape may have.
    const std::vector<Case> cases = {
        {"11 segments",
         [](Json& j) { j["templates"][0]["components"][0]["m_numParts"] = 11; },
         {"content/tower.json", "Ring8", "m_numParts"}},
        {"sectorLenMin 0",
         [&](Json& j) { tower(j)["m_settings"][0]["sectorLenMin"] = 0; },
         {"Tower", "m_settings[0]", "sectorLenMin"}},
        {"length 1",
         [&](Json& j) { tower(j)["m_settings"][2]["length"] = 1; },
         {"m_settings[2]", "length"}},
        {"empty loop list",
         [&](Json& j) { tower(j)["m_seetingsLoop"] = Json::array(); },
         {"m_seetingsLoop"}},
        {"no palettes",
         [&](Json& j) { catalogue(j)[1]["m_list"] = Json::array(); },
         {"EnemySkinController", "m_list"}},
        {"no shapes",
         [&](Json& j) { catalogue(j)[0]["m_list"] = Json::array(); },
         {"EnemyModleController", "m_list"}},
        {"bad segment mesh",
         [](Json& j) { j["assets"][0]["params"]["gapDeg"] = 90; },
         {"Seg8", "gapDeg"}},
    };
    for (const Case& k : cases) {
        // Each case breaks its own copy, so good stays intact for the next one.
        Json j = good;
        k.change(j);
        Scene scene;
        try {
            // The name passed here is just a label for the text, and the first case checks that
            // the message repeats it.
            Content::LoadSceneText(scene, j.dump(), "content/tower.json");
            ADD_FAILURE() << k.what << ": loaded";
        } catch (const Content::Error& e) {
            for (const std::string& part : k.expect)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                    << k.what << ": " << e.what();
        }
        // A load that fails must leave the scene without a Tower, even where the Tower's own entry
        // was not the broken one.
        EXPECT_EQ(scene.Find("Tower"), nullptr) << k.what << ": nothing stays loaded";
    }
}
