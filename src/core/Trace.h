// Trace events: one JSON object per event, written by the runner when --trace is given.
#pragma once

#include "core/Json.h"

namespace rf::Trace {

using Sink = void (*)(const char* ev, const Json& fields);
void SetSink(Sink s);  // nullptr turns tracing off
Sink CurrentSink();    // for a sink that passes the events on to the one it replaces
bool On();             // check before building costly fields
void Emit(const char* ev, const Json& fields = Json::object());

}  // namespace rf::Trace
