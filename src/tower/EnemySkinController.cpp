/*
 * Registers the live palette holder in a static pointer and hands out a palette for whatever index
 * it is given, wrapping round the list.
 */
#include "tower/EnemySkinController.h"

#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(EnemySkinController);

EnemySkinController* EnemySkinController::_instance = nullptr;

void EnemySkinController::OnCreate() {
    _instance = this;
}

EnemySkinController::~EnemySkinController() {
    // A newer controller may have taken the pointer over, and its registration must survive this
    // one's end.
    if (_instance == this) _instance = nullptr;
}

const EnemySkinColor& EnemySkinController::GetSkin(int i) const {
    // Static, because the caller gets a reference that must outlive the call.
    static const EnemySkinColor kNone;
    if (m_list.empty()) return kNone;
    long long n = static_cast<long long>(m_list.size());
    long long r = static_cast<long long>(i) % n;
    // C++ remainders take the sign of the dividend: with 5 palettes, 7 gives 2, while -1 gives -1
    // and is lifted to 4.
    return m_list[static_cast<size_t>(r < 0 ? r + n : r)];
}

void EnemySkinController::Fields(FieldVisitor& v) {
    Field(v, "m_list", m_list);
}

std::string EnemySkinController::Validate() const {
    if (m_list.empty()) return "m_list: at least one palette is needed";
    return {};
}

}  // namespace rf
