#include "platform/Haptics.h"

#include "platform/Services.h"

namespace rf::Haptics {

namespace {
struct State {
    Backend backend;
};
}  // namespace

void Install(Backend backend) {
    Services::Current().Get<State>().backend = std::move(backend);
}

void Play(Pulse pulse) {
    if (const Backend& b = Services::Current().Get<State>().backend) b(pulse);
}

}  // namespace rf::Haptics
