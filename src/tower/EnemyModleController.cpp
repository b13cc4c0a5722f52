#include "tower/EnemyModleController.h"

#include "platform/Registry.h"
#include "tower/Enemy.h"

namespace rf {

RF_COMPONENT(EnemyModleController);

EnemyModleController* EnemyModleController::_instance = nullptr;

void EnemyModleController::OnCreate() {
    _instance = this;
}

EnemyModleController::~EnemyModleController() {
    if (_instance == this) _instance = nullptr;
}

namespace {
// Remainder in [0, n): the same as % for the levels the game uses (1 and up), and still an
// index for a stored level that went negative.
size_t Wrap(int i, size_t n) {
    long long r = static_cast<long long>(i) % static_cast<long long>(n);
    return static_cast<size_t>(r < 0 ? r + static_cast<long long>(n) : r);
}
}  // namespace

SceneObject* EnemyModleController::GetShape(int level) const {
    if (m_list.empty()) return nullptr;
    return m_list[Wrap(level, m_list.size())];
}

void EnemyModleController::Fields(FieldVisitor& v) {
    Field(v, "m_list", m_list);
}

std::string EnemyModleController::Validate() const {
    if (m_list.empty()) return "m_list: at least one ring shape is needed";
    for (size_t i = 0; i < m_list.size(); ++i) {
        SceneObject* shape = m_list[i];
        if (!shape) return "m_list[" + std::to_string(i) + "]: no ring template";
        if (!shape->Get<Enemy>())
            return "m_list[" + std::to_string(i) + "]: " + shape->name +
                   " has no Enemy at its root";
    }
    return {};
}

}  // namespace rf
