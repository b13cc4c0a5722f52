// The licences text is wrapped by hand (the renderer breaks lines only at '\n'): measured with
// the renderer's own glyphs, every line fits the width of the screen's text box and a page of
// lines its height, so nothing runs off the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/bullet/Bullet.h"
#include "drivers/gl/GlyphAtlas.h"
#include "platform/Content.h"
#include "platform/Resources.h"
#include "platform/RichText.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "ui/UILicencesView.h"

namespace rf::test {
namespace {

const std::vector<std::string> kFonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// Decodes one UTF-8 code point at s[i], moving i past it.
uint32_t Next(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = more ? c & (0x3F >> more) : c;
    for (; more > 0 && i < s.size(); --more)
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

float Width(gl::GlyphAtlas& atlas, int face, const std::string& text, float px) {
    float x = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = Next(text, i);
        if (prev) x += atlas.Kerning(face, prev, cp, px);
        x += atlas.Get(face, cp, px).advance;
        prev = cp;
    }
    return x;
}

}  // namespace

TEST(LicencesTextTest, EveryLineFitsTheScreensTextBoxAndAPageItsHeight) {
    Scene scene;
    scene.SetPhysics(CreateBulletPhysics());
    Content::LoadScene(scene, std::string(RINGFALL_CONTENT_DIR) + "/scene.json");
    SceneObject* licences = scene.Find("UI/Menu/Licences");
    SceneObject* body = scene.Find("UI/Menu/Licences/Card/Body");
    ASSERT_TRUE(licences && body);
    const UIText* text = body->Get<UIText>();
    const RectTransform* box = body->Get<RectTransform>();
    const UILicencesView* view = licences->Get<UILicencesView>();
    ASSERT_TRUE(text && box && view);
    // Reference pixels: the layout scales the box and the font alike.
    const float px = text->fontSize, width = box->sizeDelta.x, height = box->sizeDelta.y;

    gl::GlyphAtlas atlas;
    std::string why;
    ASSERT_TRUE(atlas.Load(kFonts, &why)) << why;
    const int face = text->bold ? 0 : 1;
    gl::GlyphAtlas::Metrics m = atlas.MetricsOf(face, px);
    float lineHeight = m.ascent - m.descent + m.lineGap;
    EXPECT_LE(lineHeight * static_cast<float>(view->m_linesPerPage) - m.lineGap, height)
        << view->m_linesPerPage << " lines of " << lineHeight << " px";

    std::optional<std::string> all =
        Resources::ReadTextFile(std::string(RINGFALL_CONTENT_DIR) + "/licences.txt");
    ASSERT_TRUE(all);
    size_t begin = 0, lineNo = 0;
    float widest = 0;
    while (begin < all->size()) {
        size_t end = all->find('\n', begin);
        if (end == std::string::npos) end = all->size();
        ++lineNo;
        std::string plain;
        std::vector<TextRun> runs;
        ParseRichText(std::string_view(*all).substr(begin, end - begin), text->color, plain, runs);
        float w = Width(atlas, face, plain, px);
        widest = std::max(widest, w);
        EXPECT_LE(w, width) << "line " << lineNo << " is " << w << " px wide: " << plain;
        begin = end + 1;
    }
    EXPECT_GT(widest, width * 0.8f) << "lines are wrapped near the box's width, not far inside";
}

}  // namespace rf::test
