// The face planes of hulls and boxes, and the quick look at a sphere that they give the touch
// tests: its answers must be the exact test's (GJK) wherever it gives one.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <memory>

#include "drivers/bullet/Convert.h"
#include "drivers/bullet/ShapePlanes.h"
#include "fixtures/PhysicsFixture.h"

using namespace rf;
using physics_test::BoxPoints;
using physics_test::WedgePoints;

namespace {

constexpr btScalar kReach = 1e-3f, kSure = 1e-3f;

std::unique_ptr<btConvexHullShape> Hull(const std::vector<Vec3>& points, Vec3 scale) {
    std::vector<btVector3> p;
    for (Vec3 v : points) p.push_back(ToBt(v));
    auto shape = std::make_unique<btConvexHullShape>(p[0].m_floats, static_cast<int>(p.size()),
                                                     static_cast<int>(sizeof(btVector3)));
    shape->setMargin(0);
    shape->setLocalScaling(ToBt(scale));
    return shape;
}

// The sphere's distance from the shape as Bullet's closest-point test reports it (negative
// when they overlap).
btScalar ExactDistance(const btConvexShape& shape, const btVector3& centre, btScalar radius) {
    btSphereShape sphere(radius);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&sphere, &shape, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = btTransform(btQuaternion::getIdentity(), centre);
    in.m_transformB = btTransform::getIdentity();
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult ? out.m_distance : BT_LARGE_FLOAT;
}

struct HullCase {
    const char* name;
    std::vector<Vec3> points;
    Vec3 scale;
    size_t faces;
};

class HullFaces : public ::testing::TestWithParam<HullCase> {};

}  // namespace

// Each plane has every point of the shape on or below it and at least three on it; there is
// one plane a face however many points the face holds.
TEST_P(HullFaces, OnePlaneAFaceWithEveryPointBelow) {
    const HullCase& c = GetParam();
    auto shape = Hull(c.points, c.scale);
    ShapePlaneCache cache;
    std::vector<FacePlane> planes = PlanesOf(*shape, HullPoints(c.points), cache);
    EXPECT_EQ(planes.size(), c.faces);
    for (const FacePlane& f : planes) {
        EXPECT_NEAR(f.normal.length(), 1, 1e-5f);
        int on = 0;
        for (Vec3 p : c.points) {
            btScalar h = f.normal.dot(ToBt(Scale(p, c.scale))) - f.d;
            EXPECT_LE(h, 1e-5f);
            on += std::fabs(h) < 1e-4f;
        }
        EXPECT_GE(on, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HullFaces,
    ::testing::Values(
        HullCase{"Cube", BoxPoints({1, 1, 1}), {1, 1, 1}, 6},
        HullCase{"CubeWithInnerAndRepeatedPoints",
                 [] {
                     std::vector<Vec3> p = BoxPoints({2, 2, 2});
                     p.push_back({0, 0, 0});
                     p.push_back({0.5f, -0.2f, 0.1f});
                     p.push_back(p[3]);
                     p.push_back({1, 0, 0});  // in the middle of a face
                     return p;
                 }(),
                 {1, 1, 1},
                 6},
        HullCase{"Tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, 4},
        // Top, bottom, the inner face, four outer faces and the two sides.
        HullCase{"RingWedge", WedgePoints(0, 36, 1, 3, 0.3f), {1, 1, 1}, 9},
        HullCase{"ScaledWedge", WedgePoints(72, 108, 1, 3, 0.3f), {1.3f, 0.5f, 2}, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Spheres all round a wedge, a scaled wedge and a box, inside, on and near every face, edge
// and corner: Apart only where the exact test finds no touch, Touching only where it does.
TEST(ShapePlanes, QuickAnswersAreTheExactTestsAnswers) {
    struct Shape {
        const char* name;
        std::unique_ptr<btConvexShape> shape;
        HullPoints points;
    };
    std::vector<Shape> shapes;
    std::vector<Vec3> wedge = WedgePoints(0, 36, 1, 3, 0.3f);
    shapes.push_back({"wedge", Hull(wedge, {1, 1, 1}), HullPoints(wedge)});
    shapes.push_back({"scaled wedge", Hull(wedge, {1.2f, 0.7f, 1.5f}), HullPoints(wedge)});
    auto box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.2f, 1));
    box->setMargin(0);
    shapes.push_back({"box", std::move(box), {}});
    ShapePlaneCache cache;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        std::vector<FacePlane> planes = PlanesOf(*s.shape, s.points, cache);
        ASSERT_FALSE(planes.empty());
        btVector3 lo, hi;
        s.shape->getAabb(btTransform::getIdentity(), lo, hi);
        int settled = 0, total = 0;
        for (btScalar radius : {btScalar(0.12f), btScalar(0.25f)}) {
            btVector3 pad(radius + 0.05f, radius + 0.05f, radius + 0.05f);
            btVector3 from = lo - pad, size = hi - lo + pad * 2;
            const int n = 23;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j)
                    for (int k = 0; k <= n; ++k) {
                        btVector3 c = from + size * btVector3(i, j, k) / n;
                        SphereLies look = WhereSphereLies(planes, c, radius, kReach, kSure);
                        ++total;
                        if (look == SphereLies::Near) continue;
                        ++settled;
                        btScalar d = ExactDistance(*s.shape, c, radius);
                        if (look == SphereLies::Apart)
                            ASSERT_GT(d, kReach) << "at " << c.x() << " " << c.y() << " " << c.z();
                        else
                            ASSERT_LE(d, kReach) << "at " << c.x() << " " << c.y() << " " << c.z();
                    }
        }
        EXPECT_GT(settled, total / 2) << "the quick look settles most places";
    }
}

// The places where only the exact test can tell are a sphere near the slop, or over an edge.
TEST(ShapePlanes, SpheresNearTheSlopOrOverAnEdgeAreLeftToTheExactTest) {
    ShapePlaneCache cache;
    std::vector<FacePlane> planes =
        PlanesOf(*Hull(BoxPoints({2, 2, 2}), {1, 1, 1}), HullPoints(BoxPoints({2, 2, 2})), cache);
    const btScalar r = 0.25f;
    struct Case {
        const char* name;
        btVector3 centre;
        SphereLies expect;
    };
    for (const Case& c : std::vector<Case>{
             {"deep inside", {0.2f, 0.1f, 0}, SphereLies::Touching},
             {"inside next to a face", {0.9999f, 0, 0}, SphereLies::Touching},
             {"over a face within the slop",
              {1 + r + 0.5f * kReach - kSure, 0, 0},
              SphereLies::Touching},
             {"over a face at the slop", {1 + r + kReach, 0, 0}, SphereLies::Near},
             {"over a face past the slop", {1 + r + kReach + 2 * kSure, 0, 0}, SphereLies::Apart},
             {"over an edge", {1 + 0.15f, 1 + 0.15f, 0}, SphereLies::Near},
             {"past an edge's reach", {1 + 0.2f, 1 + 0.2f, 0}, SphereLies::Near},
             {"far off", {5, 5, 5}, SphereLies::Apart},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhereSphereLies(planes, c.centre, r, kReach, kSure), c.expect);
    }
}

// Hulls made anew with the same points share their planes; other points get their own.
TEST(ShapePlanes, HullsWithTheSamePointsShareTheirPlanes) {
    ShapePlaneCache cache;
    const std::vector<FacePlane>& a = cache.Of(HullPoints(BoxPoints({1, 1, 1})));
    const std::vector<FacePlane>* first = &a;
    EXPECT_EQ(&cache.Of(HullPoints(BoxPoints({1, 1, 1}))), first);
    EXPECT_NE(&cache.Of(HullPoints(BoxPoints({1, 2, 1}))), first);
    std::vector<Vec3> many;
    for (size_t i = 0; i <= ShapePlaneCache::kMaxPoints; ++i)
        many.push_back({std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 2.9f)});
    EXPECT_TRUE(cache.Of(HullPoints(many)).empty()) << "too many points: the exact test only";
}
