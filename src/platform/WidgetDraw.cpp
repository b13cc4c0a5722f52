// Placeholder until the screens' widget layout lands: it appends no widgets, so the draw list
// holds only the 3D scene. The layout replaces this file.
#include "platform/DrawList.h"

namespace rf {

void AppendWidgets(Scene&, int, int, DrawList&) {}

}  // namespace rf
