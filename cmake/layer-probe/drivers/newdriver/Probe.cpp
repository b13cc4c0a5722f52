// A new driver reaching into another driver; its own library is fine.
#include "drivers/newdriver/Probe.h"

#include <zlib.h>

#include "drivers/bullet/BulletPhysics.h"
#include "platform/Physics.h"
