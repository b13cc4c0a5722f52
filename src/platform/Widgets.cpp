/*
 * Implements the widget components: passing their fields through a FieldVisitor, checking the
 * values, placing rectangles and running press handlers. Enumerations travel as names; an unknown
 * name leaves a message in the component during Fields, and Validate returns it afterwards. Woken
 * canvases share one sorted list in the run's services, which Awake and OnDestroy maintain. Labels
 * are parsed when their plain text or runs are first asked for, and the result is reused until
 * text or colour changes.
 */
#include "platform/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"
#include "platform/RichText.h"
#include "platform/Services.h"

namespace rf {

RF_COMPONENT(Canvas);
RF_COMPONENT(RectTransform);
RF_COMPONENT(CanvasGroup);
RF_COMPONENT(UIImage);
RF_COMPONENT(UIText);
RF_COMPONENT(UIButton);
RF_COMPONENT(UIToggle);

namespace {

// The run's woken canvases, in drawing order.
struct Canvases {
    std::vector<Canvas*> all;
};

// Names of enumerations in content files, as a proxy field: the stored value is written as its
// name, a read name is turned back; a name that is none of them is kept for Validate.
template <class E, size_t N>
void NamedField(FieldVisitor& v, const char* field, E& value, const char* const (&names)[N],
                std::string& bad) {
    std::string name = names[static_cast<size_t>(value)];
    // A visitor that only writes leaves name alone, so the search below finds the same value again
    // and nothing changes.
    Field(v, field, name);
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            value = static_cast<E>(i);
            return;
        }
    // The value keeps what it had. A message reads: fillMethod: expected one of "none",
    // "horizontal", "radial"; got "round".
    bad = std::string(field) + ": expected one of";
    for (size_t i = 0; i < N; ++i) bad += std::string(i ? ", \"" : " \"") + names[i] + "\"";
    bad += "; got \"" + name + "\"";
}

// The order in these tables must follow the enumerators' values, because NamedField casts between
// index and value.
constexpr const char* kFillMethods[] = {"none", "horizontal", "radial"};
constexpr const char* kAligns[] = {"left", "center", "right"};
constexpr const char* kVAligns[] = {"top", "middle", "bottom"};

}  // namespace

// ---- Canvas

const std::vector<Canvas*>& Canvas::All(Services& run) {
    return run.Get<Canvases>().all;
}

void Canvas::Awake() {
    std::vector<Canvas*>& all = services().Get<Canvases>().all;
    if (std::find(all.begin(), all.end(), this) != all.end()) return;
    // upper_bound lands after equal orders: into 0, 1, 1 a new 0 goes second and a new 1 last.
    // sortOrder is read only here, so it has to be set before the canvas wakes.
    auto at = std::upper_bound(all.begin(), all.end(), sortOrder,
                               [](int order, const Canvas* c) { return order < c->sortOrder; });
    all.insert(at, this);
}

void Canvas::OnDestroy() {
    // Does nothing for a canvas that is not in the list.
    std::erase(services().Get<Canvases>().all, this);
}

void Canvas::Fields(FieldVisitor& v) {
    Field(v, "sortOrder", sortOrder);
    Field(v, "referenceWidth", referenceWidth);
    Field(v, "referenceHeight", referenceHeight);
}

std::string Canvas::Validate() const {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(referenceWidth >= 1 && referenceHeight >= 1 && std::isfinite(referenceWidth) &&
          std::isfinite(referenceHeight)))
        return "referenceWidth and referenceHeight must be at least 1";
    return {};
}

// ---- RectTransform

Rect RectTransform::Place(const Rect& parent, float scale) const {
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height,
          ay1 = parent.y + anchorMax.y * parent.height;
    // Anchors are fractions of a parent already in pixels, so only the offsets are scaled. With
    // equal anchors the span is 0 and sizeDelta is the size; with x anchors 0 and 1, a parent 1080
    // wide, scale 1 and sizeDelta.x -40, w is 1040.
    float w = ax1 - ax0 + sizeDelta.x * scale, h = ay1 - ay0 + sizeDelta.y * scale;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * scale;
    // Steps back from the pivot point to the top-left corner. In that example, with the parent at
    // x 0, pivot 0.5 and no anchoredPosition, px is 540 and x is 540 - 520 = 20, a margin of 20 on
    // both sides.
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

void RectTransform::Fields(FieldVisitor& v) {
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "anchoredPosition", anchoredPosition);
    Field(v, "sizeDelta", sizeDelta);
}

// ---- CanvasGroup

void CanvasGroup::Fields(FieldVisitor& v) {
    Field(v, "alpha", alpha);
    Field(v, "scale", scale);
    Field(v, "offset", offset);
    Field(v, "interactable", interactable);
}

std::string CanvasGroup::Validate() const {
    if (!(alpha >= 0 && alpha <= 1)) return "alpha must lie in 0..1";
    if (!(scale >= 0 && std::isfinite(scale))) return "scale must be 0 or more";
    return {};
}

// ---- UIImage

void UIImage::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "fillAmount", fillAmount);
    // NamedField writes the message only on failure, so without this an old one would outlive a
    // corrected name.
    badFillMethod_.clear();
    NamedField(v, "fillMethod", fillMethod, kFillMethods, badFillMethod_);
    Field(v, "sprite", sprite);
    Field(v, "cornerRadius", cornerRadius);
    Field(v, "raycastTarget", raycastTarget);
}

std::string UIImage::Validate() const {
    if (!badFillMethod_.empty()) return badFillMethod_;
    if (!(fillAmount >= 0 && fillAmount <= 1)) return "fillAmount must lie in 0..1";
    if (!(cornerRadius >= 0 && std::isfinite(cornerRadius)))
        return "cornerRadius must be 0 or more";
    return {};
}

// ---- UIText

void UIText::Parse() const {
    // The colour is compared as well because parsing takes it as input. A new parse refills the
    // same buffers, so references from plain or runs show the new content afterwards.
    if (parsed_ && parsedText_ == text && parsedColor_ == color) return;
    parsedText_ = text;
    parsedColor_ = color;
    parsed_ = true;
    plain_.clear();
    runs_.clear();
    ParseRichText(text, color, plain_, runs_);
}

const std::string& UIText::plain() const {
    Parse();
    return plain_;
}

const std::vector<TextRun>& UIText::runs() const {
    Parse();
    return runs_;
}

void UIText::Fields(FieldVisitor& v) {
    Field(v, "text", text);
    Field(v, "color", color);
    Field(v, "fontSize", fontSize);
    // Both alignments share one message, cleared once before either is read; if both names are
    // bad, the vertical one's message remains.
    badAlignment_.clear();
    NamedField(v, "alignment", alignment, kAligns, badAlignment_);
    NamedField(v, "verticalAlignment", verticalAlignment, kVAligns, badAlignment_);
    Field(v, "bold", bold);
    Field(v, "outlineColor", outlineColor);
    Field(v, "outlineWidth", outlineWidth);
}

std::string UIText::Validate() const {
    if (!badAlignment_.empty()) return badAlignment_;
    if (!(fontSize > 0 && std::isfinite(fontSize))) return "fontSize must be above 0";
    if (!(outlineWidth >= 0 && std::isfinite(outlineWidth)))
        return "outlineWidth must be 0 or more";
    return {};
}

// ---- UIButton

void UIButton::Click() {
    // Calling an empty std::function would throw, hence the test for a handler.
    if (interactable && onClick) onClick();
}

void UIButton::Fields(FieldVisitor& v) {
    Field(v, "interactable", interactable);
}

// ---- UIToggle

void UIToggle::SetIsOn(bool on) {
    // Done before the early return, so that setting the value it already has still brings a
    // graphic that is out of step back in line.
    if (graphic && graphic->activeSelf() != on) graphic->SetActive(on);
    if (isOn == on) return;
    // Stored before the handler runs, so the handler sees the new value, and a call to SetIsOn
    // with that value from inside it does not run it again.
    isOn = on;
    if (onValueChanged) onValueChanged(on);
}

void UIToggle::Press() {
    // interactable holds back presses only; code can still call SetIsOn.
    if (interactable) SetIsOn(!isOn);
}

void UIToggle::Awake() {
    // Matches the graphic to the starting value without running onValueChanged.
    if (graphic && graphic->activeSelf() != isOn) graphic->SetActive(isOn);
}

void UIToggle::Fields(FieldVisitor& v) {
    Field(v, "isOn", isOn);
    Field(v, "interactable", interactable);
    Field(v, "graphic", graphic);
}

}  // namespace rf
