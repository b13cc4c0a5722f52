// Where a bundle loader stands.
#pragma once

#include <cstdint>

namespace rf {

enum LoadState : int32_t { State_None = 0, State_Loading = 1, State_Error = 2, State_Complete = 3 };

}  // namespace rf
