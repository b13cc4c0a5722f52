/*
 * Checks that the effect moves its target through move requests on the rigid body and leaves the
 * object's own position alone. Each test queues the effect, steps the fixture frame by frame and
 * reads the body's pending request.
 */
#include <gtest/gtest.h>

#include "effects/EFFMoveRigidTo.h"
#include "effects/EffectFixture.h"
#include "platform/Physics.h"

using namespace rf;
using rf::test::EffectFixture;

namespace {
using EFFMoveRigidToTest = EffectFixture;
}

TEST_F(EFFMoveRigidToTest, RequestsBodyMovesFromTheStartPointToTheTarget) {
    // No physics server: the requests stay pending where the test can read them.
    RigidBody* body = obj->Add<RigidBody>();
    obj->SetPosition({1, 1, 1});
    EFFMoveRigidTo* fx = Queue<EFFMoveRigidTo>(Vec3{1, 5, 1}, 0.25f, false);
    EXPECT_EQ(fx->endPos(), (Vec3{1, 5, 1}));
    EXPECT_FALSE(body->hasMoveRequest);

    obj->SetPosition({2, 1, 1});  // moved after queuing: the start is read when it starts
    Step();
    EXPECT_EQ(fx->startPos(), (Vec3{2, 1, 1}));
    EXPECT_TRUE(body->hasMoveRequest);
    EXPECT_EQ(body->moveTarget, (Vec3{2, 1, 1}));

    // Cleared by hand, so that the flag can only be set again by a new request in the next step.
    body->hasMoveRequest = false;
    Step();
    EXPECT_TRUE(body->hasMoveRequest);
    // Halfway through, the request lies strictly between the start (2,1,1) and the target (1,5,1).
    EXPECT_GT(body->moveTarget.y, 1.0f);
    EXPECT_LT(body->moveTarget.y, 5.0f);
    EXPECT_GT(body->moveTarget.x, 1.0f);
    EXPECT_LT(body->moveTarget.x, 2.0f);

    Step();
    EXPECT_FALSE(pc->HasEffects());
    EXPECT_EQ(body->moveTarget, (Vec3{1, 5, 1}));
}

TEST_F(EFFMoveRigidToTest, TargetWithoutABodyStaysWhereItIs) {
    obj->SetPosition({0, 3, 0});
    Queue<EFFMoveRigidTo>(Vec3{0, 0, 0}, 0.25f, false);
    // Without a body the effect still takes its time: steps at 0, 0.125 and 0.25 seconds.
    EXPECT_EQ(RunOut(), 3);
    EXPECT_EQ(obj->position(), (Vec3{0, 3, 0}));
}
