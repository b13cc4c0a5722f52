/*
 * Registers the finish marker as a component; its trigger handler is empty.
 */
#include "tower/FinishCircle.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(FinishCircle);

}  // namespace rf
