// Hull shapes of removed colliders are made use of again only for colliders with the very
// same points at the same scale.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/bullet/ColliderShape.h"
#include "platform/bullet/HullShapePool.h"

using namespace rf;

TEST(PhysicsHullPool, KeptShapesGoToCollidersWithTheSamePointsAndScale) {
    ConvexCollider original;
    original.points = physics_test::BoxPoints({1, 2, 3});
    ConvexCollider copy = original;  // shares the points, as template copies do
    ConvexCollider lookalike;
    lookalike.points = physics_test::BoxPoints({1, 2, 3});  // equal points of its own
    const Vec3 scale{1, 1, 1};

    HullShapePool pool;
    ColliderShape made = MakeColliderShape(original, scale);
    ASSERT_TRUE(made.shape);
    const btCollisionShape* shape = made.shape.get();
    pool.Give(std::move(made), scale);
    EXPECT_EQ(pool.size(), 1u);

    EXPECT_FALSE(pool.Take(lookalike, scale).shape) << "other points";
    EXPECT_FALSE(pool.Take(copy, {2, 1, 1}).shape) << "another scale";
    SphereCollider sphere;
    EXPECT_FALSE(pool.Take(sphere, scale).shape) << "not a hull";
    ColliderShape again = pool.Take(copy, {-1, 1, 1});  // a mirrored object has the same size
    EXPECT_EQ(again.shape.get(), shape);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_FALSE(pool.Take(copy, scale).shape) << "each kept shape is handed out once";

    pool.Give(MakeColliderShape(sphere, scale), scale);
    EXPECT_EQ(pool.size(), 0u) << "only hulls are kept";
}

namespace {
using PhysicsHullPoolScene = physics_test::PhysicsFixture;
}  // namespace

// A collider that moves to another body and scale gives up the shape it had; that shape goes
// only to a collider at the scale it was made for.
TEST_F(PhysicsHullPoolScene, AShapeGivenUpKeepsTheScaleItWasMadeFor) {
    SceneObject* a = Block("a", {0, 0, 0}, {1, 1, 1}, false, Shape::Hull);
    Step();
    SceneObject* big = scene.CreateObject("big");
    big->SetPosition({10, 0, 0});
    big->SetLocalScale({2, 2, 2});
    big->Add<RigidBody>()->isKinematic = true;
    a->SetParent(big, false);  // twice the size now, carried by big's body
    Step();
    SceneObject* twin = scene.CreateObject("twin");
    twin->SetPosition({20, 0, 0});
    twin->SetLocalScale({2, 2, 2});
    twin->Add<ConvexCollider>()->points = a->Get<ConvexCollider>()->points;
    Step();
    for (float x : {10.0f, 20.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(physics()->Raycast({x, 5, 0}, {0, -1, 0}, 10, hit)) << x;
        EXPECT_NEAR(hit.distance, 4, 1e-3f) << "the top of a unit hull at scale 2, x = " << x;
    }
}
