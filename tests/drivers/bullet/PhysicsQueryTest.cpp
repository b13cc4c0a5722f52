// Ray and sphere casts: the nearest hit, its collider, distance and normal, and what the
// filters leave out.
#include "fixtures/PhysicsFixture.h"

using namespace physics_test;

using PhysicsQueryTest = PhysicsFixture;

// Near spans z 4 to 6, so from z = -1 its face is 5 away. The direction has length 2, yet the
// distance must still come out as 5: it is in world units, not multiples of the direction. The
// zone's face at z = 1 is closer, but triggers don't count by default.
TEST_F(PhysicsQueryTest, RaycastFindsTheNearestSolid) {
    SceneObject* near = Block("near", {0, 0, 5}, {2, 2, 2}, false);
    Block("far", {0, 0, 9}, {2, 2, 2}, false);
    Block("zone", {0, 0, 2}, {2, 2, 2}, true);
    RaycastHit hit;
    ASSERT_TRUE(physics()->Raycast({0, 0, -1}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.collider, near->Get<Collider>());
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    ASSERT_TRUE(physics()->Raycast({0, 0, -1}, {0, 0, 1}, 100, hit, {}, true));
    EXPECT_EQ(hit.collider, scene.Find("zone")->Get<Collider>()) << "triggers when asked";
    // Near's face is 5 away, just past 4.5; the zone lies within reach but is a trigger.
    EXPECT_FALSE(physics()->Raycast({0, 0, -1}, {0, 0, 1}, 4.5f, hit)) << "beyond the distance";
    EXPECT_FALSE(physics()->Raycast({0, 0, -1}, {0, 1, 0}, 100, hit));
    EXPECT_FALSE(physics()->Raycast({0, 0, -1}, {0, 0, 0}, 100, hit)) << "no direction";
}

TEST_F(PhysicsQueryTest, LayersFilterTheColliders) {
    SceneObject* near = Block("near", {0, 0, 5}, {2, 2, 2}, false);
    near->layer = 4;
    SceneObject* far = Block("far", {0, 0, 9}, {2, 2, 2}, false);
    RaycastHit hit;
    // The mask has every bit set but bit 4, near's layer, so the cast has to go through near to
    // reach far.
    ASSERT_TRUE(physics()->Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, LayerMask{~(1u << 4)}));
    EXPECT_EQ(hit.collider, far->Get<Collider>());
    ASSERT_TRUE(physics()->SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, hit, LayerMask{~(1u << 4)}));
    EXPECT_EQ(hit.collider, far->Get<Collider>());
}

// Both casts start at the centre of a block spanning -1 to 1, and the sphere of radius 0.5 fits
// wholly inside it.
TEST_F(PhysicsQueryTest, CastsStartingInsideAColliderSkipIt) {
    Block("around", {0, 0, 0}, {2, 2, 2}, false);
    SceneObject* ahead = Block("ahead", {0, 0, 5}, {2, 2, 2}, false);
    RaycastHit hit;
    ASSERT_TRUE(physics()->Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, ahead->Get<Collider>());
    ASSERT_TRUE(physics()->SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, ahead->Get<Collider>());
}

TEST_F(PhysicsQueryTest, SphereCastStopsWhereTheSphereMeetsTheSurface) {
    SceneObject* floor = Block("floor", {0, -0.5f, 0}, {4, 1, 4}, false);
    RaycastHit hit;
    ASSERT_TRUE(physics()->SphereCast({1.5f, 3, 0}, 0.5f, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, floor->Get<Collider>());
    // The distance is how far the sphere's centre travels: from y = 3 to 0.5, one radius above the
    // floor's top at y = 0. The hit point is the contact on the surface, not the centre.
    EXPECT_NEAR(hit.distance, 2.5f, 2e-3f);
    EXPECT_NEAR(hit.point.y, 0, 2e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // A ray just beside the floor misses; a sphere of radius 0.5 still clips its edge.
    EXPECT_FALSE(physics()->Raycast({2.3f, 3, 0}, {0, -1, 0}, 10, hit));
    // The floor ends at x = 2, and the sphere covers x 1.8 to 2.8.
    EXPECT_TRUE(physics()->SphereCast({2.3f, 3, 0}, 0.5f, {0, -1, 0}, 10, hit));
}

// Queries see the tower where the scene has it, also between steps, and name the segment.
TEST_F(PhysicsQueryTest, QueriesNameTheSegmentOfATurnedTower) {
    SceneObject* core = scene.CreateObject("core");
    core->Add<RigidBody>()->isKinematic = true;
    std::vector<Collider*> segs;
    for (int i = 0; i < 10; ++i) {
        SceneObject* seg = scene.CreateObject("seg" + std::to_string(i), core);
        seg->Add<RigidBody>()->constraints = kFreezeAll;
        auto* hull = seg->Add<ConvexCollider>();
        hull->points = WedgePoints(i * 36.0f, (i + 1) * 36.0f, 1, 3, 0.4f);
        hull->isTrigger = i % 3 == 0;
        segs.push_back(hull);
    }
    // This is the only step. The loop turns the core after it, so each query has to pick up the
    // new pose without another step.
    Step();
    for (float turn : {0.0f, 50.0f, 170.0f, 290.0f}) {
        SCOPED_TRACE(turn);
        core->SetLocalRotation(AngleAxis(turn * kDeg2Rad, {0, 1, 0}));
        // Straight down at 18 degrees, radius 2: the segment at the core's local angle
        // 18 - turn.
        Vec3 from{2 * std::sin(18 * kDeg2Rad), 3, 2 * std::cos(18 * kDeg2Rad)};
        // Adding 360 keeps fmod's argument positive, since its result takes the sign of that
        // argument. A turn of 50 gives 328 and segment 9; 170 gives 208 and segment 5.
        float local = std::fmod(360 + 18 - turn, 360.0f);
        int expect = static_cast<int>(local / 36) % 10;
        RaycastHit hit;
        ASSERT_TRUE(physics()->Raycast(from, {0, -1, 0}, 10, hit, {}, true));
        EXPECT_EQ(hit.collider, segs[expect]);
        EXPECT_NEAR(hit.point.y, 0.4f, 1e-3f);
        // A ray that ignores triggers passes a trigger segment (nothing lies below it).
        bool solid = expect % 3 != 0;
        // Turns 0 and 50 land on trigger segments 0 and 9 and must miss; 170 and 290 land on solid
        // segments 5 and 2.
        EXPECT_EQ(physics()->Raycast(from, {0, -1, 0}, 10, hit), solid);
    }
}
