// A game file reaching past the preference interface into SQLite and into the physics driver.
#include <sqlite3.h>

#include "drivers/bullet/BulletPhysics.h"
#include "platform/Prefs.h"
