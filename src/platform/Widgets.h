// Widget components of the screen UI: the canvas at the root of a screen tree, the
// rectangle each widget takes (RectTransform), images, text labels, buttons and toggles. The
// layout (Layout.h) places them for a screen size, the renderer draws them; handlers are bound
// by code when the scene is set up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf {

// The root of a tree of widgets covering the whole screen. Offsets below it are in reference
// pixels of a referenceWidth x referenceHeight portrait screen, scaled by
// min(width / referenceWidth, height / referenceHeight): on phones from 9:16 to 9:21 that is
// the width's ratio, so one layout fits from 720 to 1440 pixels wide.
class Canvas : public ComponentOf<Canvas> {
public:
    int sortOrder = 0;  // canvases draw in increasing order (ties: the one woken first)
    float referenceWidth = 1080, referenceHeight = 1920;

    // The canvases woken in the run's scenes, in drawing order (the run's services keep the
    // list; a canvas leaves it when destroyed).
    static const std::vector<Canvas*>& All(Services& run);

    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

// A widget's rectangle, relative to its parent's (screen coordinates: origin top-left, y
// down). As in common UI toolkits: the anchors are fractions of the parent's rectangle (0,0
// its top-left corner, 1,1 its bottom-right), the pivot a fraction of this rectangle, and
// the rectangle is the anchors' span plus sizeDelta, with its pivot anchoredPosition away
// from the anchors' point at the pivot fraction. Offsets in reference pixels (Canvas).
// An object under a canvas without one takes its parent's rectangle.
class RectTransform final : public ComponentOf<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // This rectangle inside parent, with offsets multiplied by scale (pixels per reference pixel).
    Rect Place(const Rect& parent, float scale) const;

    void Fields(FieldVisitor& v) override;
};

// Fades, scales and moves a widget and everything under it as one piece (a window that eases
// in and out, a label that punches). Nested groups multiply their opacities and compose their
// moves.
class CanvasGroup final : public ComponentOf<CanvasGroup> {
public:
    float alpha = 1;  // 0..1, multiplies the opacity of every image and label below
    float scale = 1;  // about the centre of this object's rectangle; labels' text scales too
    Vec2 offset;      // reference pixels, applied after the scaling
    // False: the buttons and toggles below take no presses (images that hold presses back,
    // such as backdrops, still do).
    bool interactable = true;
    // Drawn while its object is inactive (a window fading out after it was closed); nothing
    // below it takes presses then.
    bool drawnWhileInactive = false;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

class UIImage final : public ComponentOf<UIImage> {
public:
    ColorRGBA color = ColorRGBA::white();
    std::shared_ptr<Sprite> sprite;  // none: a plain rectangle, rounded by cornerRadius
    // Share of the image drawn, 0 (nothing) to 1 (all), by fillMethod: Horizontal from the
    // left (bars), Radial clockwise from the top (the round fire meter).
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    float cornerRadius = 0;  // reference pixels
    // Takes presses (doing nothing with them), so they do not reach what lies below: for the
    // backdrops of screens that hold the game.
    bool raycastTarget = false;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    std::string badFillMethod_;  // a content value that names no method
};

class UIText final : public ComponentOf<UIText> {
public:
    std::string text;  // rich-text colour tags allowed (RichText.h)
    ColorRGBA color = ColorRGBA::white();
    float fontSize = 48;  // reference pixels
    TextAlign alignment = TextAlign::Center;
    TextVAlign verticalAlignment = TextVAlign::Middle;
    bool bold = false;
    // A band of this colour round the glyphs, outlineWidth reference pixels wide (0: none).
    ColorRGBA outlineColor{1, 1, 1, 1};
    float outlineWidth = 0;

    // The visible text and its colour runs (offsets into plain), parsed again only after
    // text or color changed.
    const std::string& plain() const;
    const std::vector<TextRun>& runs() const;

    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    void Parse() const;
    mutable std::string parsedText_;
    mutable ColorRGBA parsedColor_;
    mutable bool parsed_ = false;
    mutable std::string plain_;
    mutable std::vector<TextRun> runs_;
    std::string badAlignment_;
};

class UIButton final : public ComponentOf<UIButton> {
public:
    // A button that is not interactable ignores presses.
    bool interactable = true;
    std::function<void()> onClick;
    // A press of the button: runs onClick when interactable and a handler is bound.
    void Click();
    // Held down by the pointer that pressed it (drawn pressed); the UI clears it on release.
    bool held = false;
    void Fields(FieldVisitor& v) override;
};

class UIToggle final : public ComponentOf<UIToggle> {
public:
    bool isOn = true;
    bool interactable = true;
    // Shown while the toggle is on (a check mark, a switch's lit state); may be none.
    Ref<SceneObject> graphic;
    std::function<void(bool)> onValueChanged;
    // Sets isOn and shows the graphic to match; the handler runs only when the value changes.
    void SetIsOn(bool on);
    // A press: flips isOn when interactable.
    void Press();

    void Awake() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
