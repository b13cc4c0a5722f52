#include "core/Trace.h"

namespace rf::Trace {
namespace {
Sink g_sink = nullptr;
}
void SetSink(Sink s) {
    g_sink = s;
}
bool On() {
    return g_sink != nullptr;
}
void Emit(const char* ev, const Json& fields) {
    if (g_sink) g_sink(ev, fields);
}
}  // namespace rf::Trace
