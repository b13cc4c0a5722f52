#include "platform/Services.h"

namespace rf {

namespace {
Services* g_current = nullptr;
}  // namespace

Services& Services::Current() {
    static Services process;
    return g_current ? *g_current : process;
}

void Services::MakeCurrent() {
    if (g_current == this) return;
    previous_ = g_current;
    madeCurrent_ = true;
    g_current = this;
}

Services::~Services() {
    if (madeCurrent_ && g_current == this) g_current = previous_;
    // Later services go first: a store that commits on closing may still log and trace.
    while (!slots_.empty()) slots_.pop_back();
}

}  // namespace rf
