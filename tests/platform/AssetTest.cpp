// Generated assets whose data is put off: made once, when asked for or when added to a library
// that makes everything at load; what the game reads without the data is known before.
#include <gtest/gtest.h>

#include "platform/Asset.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Services.h"

using namespace rf;

namespace {

// Makes a clip of 250 samples at 1000 per second, so 0.25 s long. The callback adds to *makes on
// each run, so the counter must outlive the clip.
std::shared_ptr<AudioClip> LaterClip(int* makes) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "later";
    clip->sampleRate = 1000;
    clip->MakeSamplesLater(250, [makes] {
        ++*makes;
        return std::vector<int16_t>(250, 7);
    });
    return clip;
}

}  // namespace

TEST(AssetMadeLater, TheLibraryMakesItAtAddUnlessOnDemand) {
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "on demand" : "at load");
        Services run;
        // Set before Add, because Add is the moment at which the library decides whether to run
        // the maker.
        Assets::SetOnDemand(run, onDemand);
        int makes = 0;
        auto clip = LaterClip(&makes);
        EXPECT_FLOAT_EQ(clip->length(), 0.25f) << "known before the samples";
        Assets::Add(run, clip);
        EXPECT_EQ(makes, onDemand ? 0 : 1);
        EXPECT_EQ(clip->madeLater(), onDemand);
        // Reads the field itself, which doesn't start the making. It has to come before the
        // Samples() calls below, the first of which runs a maker still pending.
        EXPECT_EQ(clip->samples.empty(), onDemand);
        EXPECT_EQ(clip->Samples(), std::vector<int16_t>(250, 7));
        EXPECT_EQ(clip->Samples().size(), 250u);
        EXPECT_EQ(makes, 1) << "made once";
        EXPECT_FALSE(clip->madeLater());
        EXPECT_FLOAT_EQ(clip->length(), 0.25f);
    }
}

TEST(AssetMadeLater, ATexturesSizeIsKnownAndItsRevisionStaysWhenItsPixelsAreMade) {
    Texture t;
    t.MakePixelsLater(3, 2, [](Texture& tex) { tex.pixels.assign(3 * 2 * 4, 9); });
    // Read while the pixels are still pending, to compare after Pixels() has made them.
    const uint32_t revision = t.revision();
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    // The plain field shows that nothing was made yet; Pixels() on the next line fills it with 3 *
    // 2 * 4 = 24 bytes.
    EXPECT_TRUE(t.pixels.empty());
    EXPECT_EQ(t.Pixels(), std::vector<uint8_t>(24, 9));
    EXPECT_EQ(t.revision(), revision) << "the draw list's hash reads the revision, not the pixels";
    EXPECT_FALSE(t.madeLater());
}
