/*
 * Exposes the splat template as a named field and checks that it can serve as one.
 */
#include "AppliquelSystem/AppliqueInq.h"

#include "AppliquelSystem/AppliqueInqDot.h"
#include "platform/Registry.h"

namespace rf {

void AppliqueInq::Fields(FieldVisitor& v) {
    Field(v, "m_prefInq", m_prefInq);
}

// Returns empty when both checks pass; the null test must come first, since the second
// dereferences t.
std::string AppliqueInq::Validate() const {
    const SceneObject* t = m_prefInq.get();
    if (!t) return "m_prefInq: the splat template is not set";
    if (!t->Get<AppliqueInqDot>()) return "m_prefInq: \"" + t->name + "\" has no AppliqueInqDot";
    return {};
}

RF_COMPONENT(AppliqueInq);

}  // namespace rf
