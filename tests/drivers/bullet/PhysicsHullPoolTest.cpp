// Hull shapes of removed colliders are made use of again only for colliders with the very
// same points, at the scale of the new collider.
#include <gtest/gtest.h>

#include "drivers/bullet/ColliderShape.h"
#include "drivers/bullet/HullShapePool.h"
#include "fixtures/PhysicsFixture.h"

using namespace rf;

namespace {

// The shape's bounds at the origin.
std::pair<btVector3, btVector3> ShapeBounds(const btCollisionShape& s) {
    btVector3 lo, hi;
    s.getAabb(btTransform::getIdentity(), lo, hi);
    return {lo, hi};
}

}  // namespace

TEST(PhysicsHullPool, KeptShapesGoToCollidersWithTheSamePointsAtTheirScale) {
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
    pool.Give(std::move(made));
    EXPECT_EQ(pool.size(), 1u);

    EXPECT_FALSE(pool.Take(lookalike, scale).shape) << "other points";
    SphereCollider sphere;
    EXPECT_FALSE(pool.Take(sphere, scale).shape) << "not a hull";
    // Resized to the new scale (a mirrored object has the size of its absolute scale): the
    // shape a new collider would get, to the bit.
    const Vec3 other{-2, 0.5f, 1.25f};
    ColliderShape again = pool.Take(copy, other);
    ASSERT_EQ(again.shape.get(), shape);
    EXPECT_EQ(pool.size(), 0u);
    ColliderShape fresh = MakeColliderShape(copy, other);
    EXPECT_EQ(ShapeBounds(*again.shape), ShapeBounds(*fresh.shape));
    EXPECT_EQ(again.shape->getLocalScaling(), fresh.shape->getLocalScaling());
    EXPECT_FLOAT_EQ(ColliderVolume(copy, again, other), ColliderVolume(copy, fresh, other));
    EXPECT_FALSE(pool.Take(copy, scale).shape) << "each kept shape is handed out once";

    pool.Give(MakeColliderShape(sphere, scale));
    EXPECT_EQ(pool.size(), 0u) << "only hulls are kept";
}

namespace {
using PhysicsHullPoolScene = physics_test::PhysicsFixture;
}  // namespace

// A collider that moves to another body and scale gives up the shape it had and takes one at
// its new size; a collider of yet another scale that takes a given-up shape has its own size.
TEST_F(PhysicsHullPoolScene, AShapeGivenUpTakesTheScaleOfItsNewCollider) {
    SceneObject* a = Block("a", {0, 0, 0}, {1, 1, 1}, false, Shape::Hull);
    SceneObject* b = Block("b", {0, 0, 30}, {1, 1, 1}, false, Shape::Hull);
    b->Get<ConvexCollider>()->points = a->Get<ConvexCollider>()->points;
    Step();
    SceneObject* big = scene.CreateObject("big");
    big->SetPosition({10, 0, 0});
    big->SetLocalScale({2, 2, 2});
    big->Add<RigidBody>()->isKinematic = true;
    a->SetParent(big, false);   // twice the size now, carried by big's body
    scene.DestroyImmediate(b);  // its shape, made at scale 1, is kept
    Step();
    SceneObject* twin = scene.CreateObject("twin");
    twin->SetPosition({20, 0, 0});
    twin->SetLocalScale({3, 3, 3});
    twin->Add<ConvexCollider>()->points = a->Get<ConvexCollider>()->points;
    Step();
    for (auto [x, top] : {std::pair(10.0f, 1.0f), std::pair(20.0f, 1.5f)}) {
        RaycastHit hit;
        ASSERT_TRUE(physics()->Raycast({x, 5, 0}, {0, -1, 0}, 10, hit)) << x;
        EXPECT_NEAR(hit.distance, 5 - top, 1e-3f) << "the top of a unit hull, x = " << x;
    }
}
