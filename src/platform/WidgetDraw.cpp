// The widgets' part of the draw list: the laid-out widgets turned into DrawWidget entries.
#include "platform/DrawList.h"
#include "platform/FrameHistory.h"
#include "platform/Input.h"
#include "platform/Layout.h"
#include "platform/Widgets.h"

namespace rf {

namespace {

// A button that takes no presses shows at this share of its opacity.
constexpr float kUnavailableAlpha = 0.5f;

void AppendImage(const LaidOutWidget& w, DrawList& out) {
    const UIImage& img = *w.image;
    DrawWidget d;
    d.kind = DrawWidget::Image;
    d.rect = w.rect;
    d.color = img.color;
    d.sprite = img.sprite.get();
    if (d.sprite && d.sprite->texture) {
        d.spriteTextureId = d.sprite->texture->id();
        d.spriteTextureRevision = d.sprite->texture->revision();
    }
    d.cornerRadius = img.cornerRadius * w.scale;
    d.fillAmount = img.fillAmount;
    d.fillMethod = img.fillMethod;
    d.pressed = w.button && w.button->held;
    if (w.button && !w.button->interactable) d.color.a *= kUnavailableAlpha;
    d.color.a *= w.alpha;
    out.widgets.push_back(d);
}

void AppendText(const LaidOutWidget& w, DrawList& out) {
    const UIText& label = *w.text;
    const std::string& plain = label.plain();
    const std::vector<TextRun>& runs = label.runs();
    DrawWidget d;
    d.kind = DrawWidget::Text;
    d.rect = w.rect;
    d.color = label.color;
    d.firstRun = static_cast<uint32_t>(out.runs.size());
    d.runCount = static_cast<uint32_t>(runs.size());
    // Glyphs are made at the canvas's size and their quads scaled by the groups', so a label
    // that punches or a window that eases in does not make new glyphs every frame.
    const float canvasScale = w.groupScale > 0 ? w.scale / w.groupScale : w.scale;
    d.fontSize = label.fontSize * canvasScale;
    d.textScale = w.groupScale;
    d.align = label.alignment;
    d.valign = label.verticalAlignment;
    d.font = label.bold ? FontFace::Bold : FontFace::Regular;
    d.outlineColor = label.outlineColor;
    d.outlineColor.a *= w.alpha;
    d.outlineWidth = label.outlineWidth * canvasScale;
    const auto base = static_cast<uint32_t>(out.text.size());
    out.text += plain;
    for (TextRun r : runs) {
        r.begin += base;
        r.color.a *= w.alpha;
        out.runs.push_back(r);
    }
    out.widgets.push_back(d);
}

}  // namespace

void AppendWidgets(Scene& scene, int width, int height, DrawList& out) {
    // Kept between frames in the scene's frame history, so that drawing an unchanged screen
    // allocates nothing.
    std::vector<LaidOutWidget>& widgets = scene.frameHistory().builder.widgets;
    LayOutWidgets(scene, width, height, widgets);
    const bool holding = Input::holdingControl(scene.services());
    for (const LaidOutWidget& w : widgets) {
        // A button stays held only while the press that took it lasts.
        if (w.button && w.button->held && !holding) w.button->held = false;
        if (w.alpha <= 0) continue;  // faded out
        if (w.image) AppendImage(w, out);
        if (w.text && !w.text->plain().empty()) AppendText(w, out);
    }
}

}  // namespace rf
