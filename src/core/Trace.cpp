/*
 * Holds one process-wide sink pointer; Emit hands an event straight to it, or drops the event when
 * it is null.
 */
#include "core/Trace.h"

namespace rf::Trace {
namespace {
Sink g_sink = nullptr;
}
void SetSink(Sink s) {
    g_sink = s;
}
Sink CurrentSink() {
    return g_sink;
}
bool On() {
    return g_sink != nullptr;
}
void Emit(const char* ev, const Json& fields) {
    if (g_sink) g_sink(ev, fields);
}
}  // namespace rf::Trace
