// The start menu's title stays clear of the tower: on portrait phones of 9:16 and 9:19.5 and
// on a 3:4 tablet, all through the ball's bounce on the menu, the ball and the top of the
// column stay below the title's letters (and their outline).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/App.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"
#include "drivers/headless/HeadlessRender.h"
#include "platform/DrawList.h"
#include "platform/Layout.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "tower/LevelController.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

// The highest point on the screen (smallest y, pixels) of a mesh as drawn.
float TopOnScreen(const DrawList& l, const DrawMesh& m) {
    Bounds b = Transformed(m.mesh->bounds(), m.world);
    Mat4 vp = l.camera.projection * l.camera.view;
    float top = 1e9f;
    for (int i = 0; i < 8; ++i) {
        Vec3 c{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
               i & 4 ? b.max().z : b.min().z};
        Vec3 ndc = vp.MultiplyPoint(c);
        top = std::min(top, (0.5f - ndc.y * 0.5f) * static_cast<float>(l.height));
    }
    return top;
}

}  // namespace

TEST(TitleLayoutTest, TheTitleStaysClearOfTheBallAndTheColumnOnPhonesAndTablets) {
    const struct { int w, h; } screens[] = {{1080, 1920}, {1080, 2340}, {1536, 2048}};
    const fs::path dir = fs::temp_directory_path() / ("ringfall-title-" + std::to_string(getpid()));
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        app::Options o;
        o.headless = true;  // no player: the menu stays up
        o.screenWidth = s.w;
        o.screenHeight = s.h;
        o.screenGiven = true;
        o.seed = 1;
        o.dataDir = (dir / std::to_string(s.h)).string();
        rf::StringOut err;
        app::App game(err, &bot::StartAutoplay);
        ASSERT_EQ(game.Init(o), 0) << err.str();
        Scene& scene = *game.scene();
        scene.SetRender(std::make_unique<HeadlessRender>());
        scene.SetViewport(s.w, s.h);
        SceneObject* title = scene.Find("UI/Menu/Title");
        ASSERT_NE(title, nullptr);
        const Mesh* column = nullptr;
        for (Component* c : scene.liveComponents())
            if (auto* tower = dynamic_cast<LevelController*>(c))
                column = tower->m_objCylinder->Get<MeshFilter>()->mesh.get();
        ASSERT_NE(column, nullptr);
        std::vector<LaidOutWidget> laid;
        float ballHighest = 1e9f, columnTop = 1e9f, titleBottom = 0;
        for (int frame = 0; frame < 90; ++frame) {  // a second and a half: bounces on the top ring
            ASSERT_TRUE(game.Tick(1.0f / 60, 1.0f / 60));
            const DrawList& l = scene.drawList();
            for (const DrawMesh& m : l.meshes) {
                if (m.shading == Shading::Glossy)
                    ballHighest = std::min(ballHighest, TopOnScreen(l, m));
                if (m.mesh == column) columnTop = std::min(columnTop, TopOnScreen(l, m));
            }
            LayOutWidgets(scene, s.w, s.h, laid);
            for (const LaidOutWidget& w : laid)
                if (w.object == title) {
                    // The letters are capitals: their bottom lies at the middle of the rectangle
                    // plus half their height (about 0.75 of the font size), then the outline.
                    float size = w.text->fontSize * w.scale;
                    float bottom = w.rect.y + w.rect.height / 2 + 0.38f * size +
                                   w.text->outlineWidth * w.scale;
                    titleBottom = std::max(titleBottom, bottom);
                }
        }
        ASSERT_GT(titleBottom, 0) << "the title is laid out";
        EXPECT_GT(ballHighest, titleBottom) << "the ball's highest bounce";
        EXPECT_GT(columnTop, titleBottom) << "the column's top";
        std::printf("%dx%d: title ends at %.0f, ball's highest %.0f, column's top %.0f\n", s.w, s.h,
                    titleBottom, ballHighest, columnTop);
        game.Shutdown();
    }
    fs::remove_all(dir);
}
