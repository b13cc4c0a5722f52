// The platform reaching for a window library.
#include <SDL.h>

#include "platform/Scene.h"
