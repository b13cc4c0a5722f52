/*
 * Checks the ink content from the generated blot up to a painted platform. The first tests read
 * the blot's pixels, made directly or through a scene's content text. The SplatContent tests load
 * the shipped template, put an instance under a platform, place it, call Build and look at the
 * mesh that comes out. The last one feeds broken content to the loader and expects an error that
 * names the reason and leaves no template behind.
 */
#include <gtest/gtest.h>

#include <set>

#include "AppliquelSystem/AppliqueInq.h"
#include "AppliquelSystem/AppliqueInqDot.h"
#include "AppliquelSystem/InkBlotTexture.h"
#include "DecalFixture.h"
#include "platform/Content.h"

using namespace rf;
using namespace rf::test;

namespace {

uint8_t AlphaAt(const Texture& t, int x, int y) {
    // Four bytes a texel, row by row, alpha last: in a 64 wide texture the texel (32, 32) has its
    // alpha at (32 * 64 + 32) * 4 + 3 = 8323. It reads the pixels member directly, so the texture
    // must be painted already.
    return t.pixels
        [(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4 + 3];
}

struct SplatContent : ::testing::Test {
    Scene scene;
};

}  // namespace

TEST(InkBlot, SoftOpaqueBlotOnATransparentGround) {
    auto t = InkBlotTexture::Make(64, 3);
    ASSERT_EQ(t->width, 64);
    ASSERT_EQ(t->height, 64);
    ASSERT_EQ(t->pixels.size(), 64u * 64u * 4u);
    EXPECT_EQ(AlphaAt(*t, 32, 32), 255);
    // With the rows 0 and 63 below, the two columns give all four corners.
    for (int c : {0, 63}) {
        EXPECT_EQ(AlphaAt(*t, c, 0), 0);
        EXPECT_EQ(AlphaAt(*t, c, 63), 0);
    }
    // A hard cut-out would have two alpha values, 0 and 255; more than eight distinct ones prove a
    // gradient.
    std::set<uint8_t> levels;
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        EXPECT_EQ(t->pixels[i], 255);  // white: the material's colour tints it
        levels.insert(t->pixels[i + 3]);
    }
    EXPECT_GT(levels.size(), 8u) << "a soft rim, not a hard cut-out";
}

TEST(InkBlot, SameSeedSamePixels) {
    auto a = InkBlotTexture::Make(32, 5);
    auto b = InkBlotTexture::Make(32, 5);
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_NE(InkBlotTexture::Make(32, 6)->pixels, a->pixels);
    // Make brings a size out of range to the nearest limit, whereas the content loader refuses
    // one, as the last test shows with size 4.
    EXPECT_EQ(InkBlotTexture::Make(1, 5)->width, InkBlotTexture::kMinSize);
    EXPECT_EQ(InkBlotTexture::Make(1 << 20, 5)->width, InkBlotTexture::kMaxSize);
}

TEST(InkBlot, OnDemandTheContentsBlotIsSizedAtOnceAndPaintedAsMakeDoesWhenAsked) {
    Scene scene;
    // Has to be set before the load, which is where the choice between painting now and later
    // takes effect.
    Assets::SetOnDemand(scene.services(), true);
    Content::LoadSceneText(
        scene,
        R"({"assets": [{"type": "Texture", "name": "T", "generator": "inkBlot", "params": {"size": 48, "seed": 5}}]})",
        "blot.json");
    auto t = Assets::Find<Texture>(scene.services(), "T");
    ASSERT_NE(t, nullptr);
    // Checked before Pixels() is called below, since that call is what paints the blot.
    EXPECT_TRUE(t->pixels.empty());
    EXPECT_EQ(t->width, 48);
    EXPECT_EQ(t->height, 48);
    EXPECT_EQ(t->Pixels(), InkBlotTexture::Make(48, 5)->pixels);
}

TEST_F(SplatContent, ShippedSplatTemplateInksAPlatform) {
    Content::LoadScene(scene, RINGFALL_CONTENT_DIR "/splat.json");
    SceneObject* tpl = scene.FindTemplate("InkSplat");
    ASSERT_TRUE(tpl);
    auto* decal = tpl->Get<Appliquel>();
    ASSERT_TRUE(decal && decal->Material && decal->Sprite);
    EXPECT_TRUE(decal->Material->HasProperty("_Color"));
    // The decal's texture coordinates come from the sprite's place in its own texture, so the
    // material has to draw with that same texture.
    EXPECT_EQ(decal->Material->mainTexture, decal->Sprite->texture);

    // A segment-like platform on layer 8, its top at y = 0, the ink source above it.
    SceneObject* platform = scene.CreateObject("Segment");
    platform->layer = 8;
    platform->Add<MeshFilter>()->mesh = FloorMesh(1);
    platform->Add<MeshRenderer>();
    SceneObject* splat = scene.Instantiate(tpl, platform);
    // The quarter turn about x stands the box's z axis upright. At half size it reaches 0.25 up
    // and down from 0.17, so from 0.42 to -0.08, and the platform's top at 0 lies inside.
    splat->SetPosition({0.1f, 0.17f, 0.2f});
    splat->SetLocalScale({0.5f, 0.5f, 0.5f});
    splat->SetLocalRotation(FromEuler({kPi / 2, 0, 1.3f}));
    splat->Get<AppliqueInqDot>()->Build({0.2f, 0.6f, 1, 1});
    const Mesh* m = splat->Get<MeshFilter>()->mesh.get();
    ASSERT_TRUE(m);
    EXPECT_GT(m->triangles.size(), 0u);

    // The ball's own layer is not painted.
    platform->layer = 9;
    SceneObject* other = scene.Instantiate(tpl, platform);
    other->SetPosition({0.1f, 0.17f, 0.2f});
    other->SetLocalScale({0.5f, 0.5f, 0.5f});
    other->SetLocalRotation(FromEuler({kPi / 2, 0, 0}));
    other->Get<AppliqueInqDot>()->Build({1, 1, 1, 1});
    EXPECT_TRUE(other->Get<MeshFilter>()->mesh->triangles.empty());
}

TEST_F(SplatContent, SplatTurnedOnlyAboutItsZPaintsAPlatformWhoseZPointsIntoItsTop) {
    // A ring segment passes no tilt, so its own frame must look into its top: here the
    // platform's object is turned a quarter about x (its +z points down) and its mesh is
    // written in that frame, the top face at z = 0 and the body at z > 0.
    Content::LoadScene(scene, RINGFALL_CONTENT_DIR "/splat.json");
    SceneObject* tpl = scene.FindTemplate("InkSplat");
    ASSERT_TRUE(tpl);
    struct Case {
        Quat frame;
        std::shared_ptr<Mesh> mesh;
        bool painted;
    };
    auto zDownTop =
        QuadMesh({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0});  // faces -z: up in the world
    // In the first case the splat's +z points down into the top face and paints it. In the second
    // it lies level, the floor is seen edge-on, and the shipped template must leave it bare.
    const Case cases[] = {{FromEulerDeg({90, 0, 0}), zDownTop, true},
                          {Quat::identity(), FloorMesh(1), false}};
    for (const Case& c : cases) {
        SceneObject* segment = scene.CreateObject("Segment");
        segment->layer = 8;
        segment->SetLocalRotation(c.frame);
        segment->Add<MeshFilter>()->mesh = c.mesh;
        segment->Add<MeshRenderer>();
        SceneObject* splat = scene.Instantiate(tpl, segment);
        splat->SetPosition({0.1f, 0.17f, 0.2f});
        splat->SetLocalScale({0.5f, 0.5f, 0.5f});
        // A local turn about z leaves the splat's z axis on the segment's own, so the segment's
        // frame alone decides where it looks.
        splat->SetLocalRotation(FromEuler({0, 0, 2.5f}));
        splat->Get<AppliqueInqDot>()->Build({1, 0, 0, 1});
        EXPECT_EQ(!splat->Get<MeshFilter>()->mesh->triangles.empty(), c.painted);
        // Removed at once, so that the next case's splat finds only its own segment.
        scene.DestroyImmediate(segment);
    }
}

TEST_F(SplatContent, BadSplatContentIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // In order: a size below the minimum, a misspelt param, a material and a sprite on two
    // different textures, an AppliqueInqDot without the decal beside it, and an AppliqueInq
    // without its m_prefInq.
    const Case cases[] = {
        {R"({"assets": [{"type": "Texture", "name": "T", "generator": "inkBlot", "params": {"size": 4}}]})",
         "size must be"},
        {R"({"assets": [{"type": "Texture", "name": "T", "generator": "inkBlot", "params": {"sise": 64}}]})",
         "unknown param \"sise\""},
        {R"({"assets": [{"type": "Texture", "name": "T", "generator": "inkBlot"},
                        {"type": "Texture", "name": "U", "generator": "inkBlot", "params": {"seed": 2}},
                        {"type": "Sprite", "name": "S", "texture": "T"},
                        {"type": "Material", "name": "M", "texture": "U"}],
             "templates": [{"name": "Splat", "components": [{"type": "AppliqueInqDot"},
                            {"type": "Appliquel", "Material": "M", "Sprite": "S"}]}]})",
         "main texture"},
        {R"({"templates": [{"name": "Splat", "components": [{"type": "AppliqueInqDot"}]}]})",
         "needs an Appliquel"},
        {R"({"objects": [{"name": "Ball", "components": [{"type": "AppliqueInq"}]}]})",
         "m_prefInq"},
    };
    for (const Case& c : cases) {
        try {
            Content::LoadSceneText(scene, c.text, "splat-test.json");
            // Reached only if the load did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Content::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // The scene is shared by the cases, so a template left by a failed load would show here.
        // The third and fourth cases name one "Splat".
        EXPECT_EQ(scene.FindTemplate("Splat"), nullptr) << "nothing stays loaded";
    }
}
