// A game file that keeps to the game, the platform and the core.
#include <vector>

#include "core/Log.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"
