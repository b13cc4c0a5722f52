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
