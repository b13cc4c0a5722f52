#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/Scene.h"

using namespace rf;

namespace {

struct Unrelated : ComponentOf<Unrelated> {};
struct CustomCollider : ComponentOf<CustomCollider, SphereCollider> {};

// The same answers as dynamic_cast, for exact types, derived types and strangers, asked in
// turns so that each answer is asked again after others have been cached.
template <class T>
void ExpectSameAsDynamicCast(const std::vector<Component*>& all) {
    for (int round = 0; round < 3; ++round)
        for (Component* c : all) {
            EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c))
                << typeid(*c).name() << " as " << typeid(T).name();
            const Component* k = c;
            EXPECT_EQ(ComponentCast<const T>(k), dynamic_cast<const T*>(k));
        }
}

}  // namespace

TEST(ComponentCast, AnswersAsDynamicCast) {
    RigidBody body;
    SphereCollider sphere;
    BoxCollider box;
    ConvexCollider hull;
    CustomCollider custom;
    Unrelated other;
    std::vector<Component*> all = {&body, &sphere, &box, &hull, &custom, &other};
    ExpectSameAsDynamicCast<Collider>(all);
    ExpectSameAsDynamicCast<RigidBody>(all);
    ExpectSameAsDynamicCast<SphereCollider>(all);
    ExpectSameAsDynamicCast<CustomCollider>(all);
    EXPECT_EQ(ComponentCast<Collider>(static_cast<Component*>(&custom)),
              static_cast<Collider*>(&custom));
}
