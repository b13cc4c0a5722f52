/*
 * Creates the shared life flag on demand and clears it at destruction, so outstanding references
 * read null.
 */
#include "core/Object.h"

namespace rf {

Object::~Object() {
    if (life_) *life_ = false;
}

const std::shared_ptr<bool>& Object::LifeToken() const {
    if (!life_) life_ = std::make_shared<bool>(!destroyed_);
    return life_;
}

void Object::MarkDestroyed() {
    destroyed_ = true;
    if (life_) *life_ = false;
}

}  // namespace rf
