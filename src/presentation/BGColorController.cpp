/*
 * Blends a material's two gradient colours from a start pair to a target pair. Awake takes the
 * material from the renderer on the same object and applies red and black; without a material
 * SetColor does nothing. ChangeColor and RandColor set the targets and a countdown, which Update
 * runs down frame by frame, and when it ends the targets become the next start pair.
 */
#include "presentation/BGColorController.h"

#include <cctype>
#include <stdexcept>

#include "core/Log.h"
#include "core/Random.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace rf {

RF_COMPONENT(BGColorController);

BGColorController* BGColorController::_instance = nullptr;

BGColorController::BGColorController(const BGColorController& o)
    : ComponentOf<BGColorController>(o) {
    // The copied pointer comes from the source's renderer, so the copy drops it; its own Awake
    // fetches the material from its own object.
    _mat = nullptr;
    matOwner_ = nullptr;
}

void BGColorController::OnCreate() {
    _instance = this;
}

BGColorController::~BGColorController() {
    // A newer controller may hold the slot by now, and destroying an older one must not clear it.
    if (_instance == this) _instance = nullptr;
}

void BGColorController::Awake() {
    auto* renderer = sceneObject()->Get<MeshRenderer>();
    if (!renderer) {
        // Validate stops content without a renderer; a controller added in code stays inert.
        Log::Error("BGColorController: argument null: component (no renderer on " +
                   sceneObject()->name + ")");
        return;
    }
    _mat = renderer->material();
    matOwner_ = renderer;
    _cNew1 = ColorRGBA::red();
    _cNew2 = ColorRGBA::black();
    NewMethod(0);
}

void BGColorController::SetColor(ColorRGBA c1, ColorRGBA c2) {
    if (!matOwner_) _mat = nullptr;  // the renderer went away with its material
    if (!_mat) return;
    _mat->SetColor("_Color0", c1);
    _mat->SetColor("_Color1", c2);
}

void BGColorController::ChangeColor(ColorRGBA c1, ColorRGBA c2, float time) {
    _cNew1 = c1;
    _cNew2 = c2;
    NewMethod(time);
}

void BGColorController::NewMethod(float time) {
    if (time != 0) {
        _timeUpdate = time;
        _lengthTime = time;
    } else {
        _c1 = _cNew1;
        _c2 = _cNew2;
        SetColor(_cNew1, _cNew2);
    }
}

void BGColorController::Update() {
    if (_timeUpdate <= 0) return;
    // k is the share of time left: with 0.5 s of a 2 s blend to go, k is 0.25 and f is 0.75. The
    // countdown drops only after drawing, so a blend's first frame has f = 0, the start pair.
    float k = _lengthTime == 0 ? 0 : Clamp(_timeUpdate / _lengthTime, 0, 1);
    float f = 1 - k;
    SetColor(Lerp(_c1, _cNew1, f), Lerp(_c2, _cNew2, f));
    _timeUpdate -= scene()->deltaTime();
    if (_timeUpdate <= 0) {
        _c1 = _cNew1;
        _c2 = _cNew2;
        // The frames above stop one frame short of the targets; the blend ends on them.
        SetColor(_c1, _c2);
    }
}

ColorRGBA BGColorController::GetC1(int /*id*/) const {
    return ColorRGBA::red();
}
ColorRGBA BGColorController::GetC2(int /*id*/) const {
    return ColorRGBA::black();
}

void BGColorController::RandColor() {
    (void)scene()->random().Range(0, 999);  // drawn for the shared sequence; the value is not used
    _cNew1 = ColorRGBA::red();
    _cNew2 = ColorRGBA::black();
    _timeUpdate = _lengthTime = 2;
}

ColorRGBA BGColorController::HexToColor(std::string hex) {
    for (size_t p; (p = hex.find("0x")) != std::string::npos;) hex.erase(p, 2);
    for (size_t p; (p = hex.find('#')) != std::string::npos;) hex.erase(p, 1);
    if (hex.size() < 6)
        throw std::invalid_argument("HexToColor: fewer than six hexadecimal digits in \"" + hex +
                                    "\"");
    size_t used = hex.size() == 8 ? 8 : 6;
    // Checked before parsing because std::stoi would accept a sign or stop quietly at a bad second
    // character. Of seven characters, the last is ignored and unchecked.
    for (size_t i = 0; i < used; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])))
            throw std::invalid_argument("HexToColor: \"" + hex + "\" is not hexadecimal");
    auto byte = [&](size_t at) {
        return static_cast<float>(std::stoi(hex.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    // "#FF8000" arrives here as "FF8000" and gives 1, 0.502, 0 with alpha 1.
    return {byte(0), byte(2), byte(4), used == 8 ? byte(6) : 1.0f};
}

std::string BGColorController::Validate() const {
    if (!sceneObject()->Get<MeshRenderer>())
        return "needs a MeshRenderer on its object (the background)";
    return {};
}

}  // namespace rf
