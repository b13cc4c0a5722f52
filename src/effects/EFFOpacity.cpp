/*
 * Writes an eased alpha to the target's image on each step.
 */
#include "effects/EFFOpacity.h"

#include "platform/Widgets.h"

namespace rf {

EFFOpacity::EFFOpacity(float a, float b, float fxTime, bool _next)
    : Effect(fxTime, _next), alphaFrom(a), alphaTo(b) {}

void EFFOpacity::SetOpacity(float f) {
    SceneObject* t = GetTargetObj();
    UIImage* image = t ? t->Get<UIImage>() : nullptr;
    if (!image) return;
    image->color.a = f;
}

// Shows the start alpha from the moment of Start, without waiting for the first Update.
void EFFOpacity::onStart() {
    SetOpacity(alphaFrom);
}

void EFFOpacity::Update() {
    SetOpacity(LerpF(alphaFrom, alphaTo, GetCoeff()));
}

}  // namespace rf
