/*
 * Keeps one backend in the run's Services and hands it each pulse; while it is empty, pulses are
 * dropped silently.
 */
#include "platform/Haptics.h"

#include "platform/Services.h"

namespace rf::Haptics {

namespace {
struct State {
    Backend backend;
};
}  // namespace

void Install(Services& run, Backend backend) {
    run.Get<State>().backend = std::move(backend);
}

void Play(Services& run, Pulse pulse) {
    if (const Backend& b = run.Get<State>().backend) b(pulse);
}

}  // namespace rf::Haptics
