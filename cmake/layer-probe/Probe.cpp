// A game file that breaks the layers, for the test of the layer check: it reaches past the
// preference interface into SQLite and into the physics backend.
#include <sqlite3.h>

#include "platform/Prefs.h"
#include "platform/bullet/BulletPhysics.h"
