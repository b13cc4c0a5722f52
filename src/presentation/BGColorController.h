// The two colours of the background gradient ("_Color0", "_Color1" of its material), set at
// once or blended over a time.
#pragma once

#include <string>

#include "platform/Scene.h"

namespace rf {

class Material;

class BGColorController : public ComponentOf<BGColorController> {
public:
    BGColorController() = default;
    BGColorController(const BGColorController& o);  // the copy has no material yet
    ~BGColorController() override;
    void OnCreate() override;

    // The controller made last; null once it is destroyed.
    static BGColorController* Instance() { return _instance; }

    // Sets "_Color0" = c1 and "_Color1" = c2 at once; the blend pair is not touched.
    void SetColor(ColorRGBA c1, ColorRGBA c2);
    // New target pair, reached over time seconds (at once for 0).
    void ChangeColor(ColorRGBA c1, ColorRGBA c2, float time);
    // Starts the blend to the target pair, or applies it at once when time is 0.
    void NewMethod(float time);
    ColorRGBA GetC1(int id) const;  // red
    ColorRGBA GetC2(int id) const;  // black
    // A 2-second blend to red and black.
    void RandColor();
    void Init() {}
    // "#RRGGBB", "0xRRGGBB" or with an AA alpha pair. Throws std::invalid_argument for fewer
    // than six hexadecimal digits or a character that is not one.
    static ColorRGBA HexToColor(std::string hex);

    Material* material() const { return _mat; }

    // Finds the background's renderer; shows red and black until the first SetColor.
    void Awake() override;
    void Update() override;
    std::string Validate() const override;

private:
    static BGColorController* _instance;
    Material* _mat = nullptr;  // the renderer's own copy
    Ref<Component> matOwner_;  // the renderer holding _mat; _mat is dropped with it
    ColorRGBA _c1, _c2;
    ColorRGBA _cNew1, _cNew2;
    float _timeUpdate = 0;  // seconds left in the blend
    float _lengthTime = 0;  // seconds the blend lasts
};

}  // namespace rf
