// The program names drivers and libraries.
#include <SDL.h>

#include "drivers/sdl/SdlWindow.h"
