/*
 * Checks that an instantiated hull collider shares its template's point array until it is given
 * different points, either by plain assignment or by a JSON content write. The tests compare data
 * pointers to detect sharing, then compare values to show that the template keeps kBox.
 */
#include <gtest/gtest.h>

#include "platform/Content.h"
#include "platform/Physics.h"

using namespace rf;

namespace {

const std::vector<Vec3> kBox = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};

struct HullPointsTest : ::testing::Test {
    Scene scene;
    SceneObject* templ = scene.CreateTemplate("Hull");
    ConvexCollider* original = templ->Add<ConvexCollider>();
    void SetUp() override { original->points = kBox; }
};

}  // namespace

TEST_F(HullPointsTest, CopiesShareThePointsUntilOneIsGivenNewOnes) {
    auto* copy = scene.Instantiate(templ)->Get<ConvexCollider>();
    // Comparing addresses is what proves sharing; comparing values would also pass for a separate
    // copy.
    EXPECT_EQ(copy->points.get().data(), original->points.get().data());
    copy->points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    EXPECT_EQ(copy->points.size(), 4u);
    EXPECT_EQ(original->points.get(), kBox);
}

TEST_F(HullPointsTest, ContentWritesReplaceOnlyTheCollidersTheyName) {
    auto* copy = scene.Instantiate(templ)->Get<ConvexCollider>();
    // The JSON spells out kBox again, so the parsed list is equal to the shared one.
    Content::SetFields(scene, *copy,
                       Json::parse(R"({"points": [[0,0,0],[1,0,0],[0,1,0],[0,0,1],[1,1,1]]})"),
                       copy->sceneObject(), "test");
    EXPECT_EQ(copy->points.get().data(), original->points.get().data())
        << "same values keep sharing";
    Content::SetFields(scene, *copy,
                       Json::parse(R"({"points": [[0,0,0],[3,0,0],[0,3,0],[0,0,3]]})"),
                       copy->sceneObject(), "test");
    EXPECT_EQ(copy->points.size(), 4u);
    EXPECT_EQ(copy->points[1], (Vec3{3, 0, 0}));
    EXPECT_EQ(original->points.get(), kBox);
}
