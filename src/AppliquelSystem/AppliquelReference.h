// The decal build done step by step as plainly as it can be: every triangle read, mapped and
// angle-tested, a new list per clipping pass, a fan welded by a scan of all vertices so far.
// Slow (the weld alone grows with the square of the vertex count); kept as the reference that
// AppliquelBuilder's result is checked against in tests and measured against in benchmarks.
#pragma once

#include "AppliquelSystem/MeshCreater.h"

namespace rf {

class Appliquel;

class AppliquelReference {
public:
    // AppliquelBuilder::Build with the plain geometry below; use a LinearScan builder.
    static void Build(MeshCreater& builder, Appliquel& decal);
    // AppliquelBuilder::Build_, plainly.
    static void Build_(MeshCreater& builder, const Appliquel& decal);
};

}  // namespace rf
