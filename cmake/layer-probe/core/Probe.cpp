// Core reaching up into the platform.
#include <vector>

#include "core/Math.h"
#include "platform/Scene.h"
