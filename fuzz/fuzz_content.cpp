// Content files: the scene, templates, palettes, settings lists and every other component
// field of the game, through the loader with the game's components registered. Any input
// either loads or raises Content::Error, and a failed load leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzLimits.h"
#include "platform/Content.h"
#include "platform/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rf::fuzz::UseSmallLimits();
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        rf::Scene scene;  // with services, and so an asset library, of its own
        try {
            rf::Content::LoadSceneText(scene, text, "fuzz.json");
        } catch (const rf::Content::Error&) {
            if (!scene.roots().empty() && !scene.roots().back()->IsDestroyed()) std::abort();
        }
        scene.Frame(0, 0);  // frees what was destroyed
    }
    return 0;
}
