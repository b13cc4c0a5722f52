// The physics backend on Bullet: the only thing the rest of the program sees of it.
#pragma once

#include <memory>

#include "platform/Physics.h"

namespace rf {

// Makes the Bullet-backed physics server.
std::unique_ptr<PhysicsServer> CreateBulletPhysics();

}  // namespace rf
