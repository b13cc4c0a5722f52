/*
 * Checks playing, copying, stopping and muting of named sounds through the controller's static
 * calls, and how a point's place before the camera becomes a stereo pan. Most of the tests run
 * once per audio server on a bank of four child objects, each with a source. A sound is started by
 * name, scene frames move the clock, and the sources' state, the bank's child count and the
 * recorded trace events show the result. The audio server is set before the sources are made, and
 * a frame has to pass before the controller can find them by name.
 */
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "drivers/headless/HeadlessAudio.h"
#include "drivers/openal/OpenAlAudio.h"
#include "platform/Audio.h"
#include "presentation/AudioController.h"

using namespace rf;

namespace {

// Record is a free function with no fixture at hand, so it reaches the running test's list through
// this pointer. It is null between tests, and Record then drops the event.
std::vector<Json>* g_events = nullptr;

void Record(const char* ev, const Json& f) {
    if (!g_events) return;
    // A copy, as the fields come in const; the event's name joins them under "ev", so a test can
    // check both in one object.
    Json e = f;
    e["ev"] = ev;
    g_events->push_back(e);
}

// A bank with sounds of known lengths; the clock runs in 0.05 s frames. The bank behaves the
// same on every audio server: the headless one, and OpenAL mixing into memory.
struct Bank : ::testing::TestWithParam<std::string> {
    Scene scene;
    SceneObject* bank = nullptr;
    std::vector<Json> events;

    void SetUp() override {
        g_events = &events;
        Trace::SetSink(Record);
        // The mute switch is static and outlives a scene, so it is reset both here and in TearDown
        // to keep one test from silencing the next.
        AudioController::MuteSFX(false);
        if (GetParam() == "openal") {
            std::string why;
            std::unique_ptr<AudioServer> mix = OpenAlAudio::OpenLoopback(nullptr, &why);
            // If the loopback can't be opened, this ends SetUp with the reason; googletest then
            // skips the test's body but still runs TearDown.
            ASSERT_NE(mix, nullptr) << why;
            scene.SetAudio(std::move(mix));
        } else {
            scene.SetAudio(CreateHeadlessAudio());
        }
        bank = scene.CreateObject("Audio");
        bank->Add<AudioController>();
        Add("jump", 0.5f, false);
        Add("brick", 0.2f, false);
        Add("fire_loop", 1.0f, true);
        Add("fire_start", 0.7f, false);
        Frame();  // the bank collects its sources
        // Events from the setup are dropped, so a test counts its own from zero.
        events.clear();
    }
    void TearDown() override {
        // The list dies with the fixture, so both the sink and the pointer to it are cleared here.
        Trace::SetSink(nullptr);
        g_events = nullptr;
        AudioController::MuteSFX(false);
    }
    AudioSource* Add(const std::string& name, float seconds, bool loop) {
        auto* s = scene.CreateObject(name, bank)->Add<AudioSource>();
        s->clip = std::make_shared<AudioClip>();
        s->clip->sampleRate = 1000;
        // At 1000 samples a second the length in seconds gives the count directly: 0.5 s is 500
        // samples.
        s->clip->samples.resize(static_cast<size_t>(seconds * 1000));
        s->loop = loop;
        return s;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(0.05f, 0.05f);
    }
    // The four bank sources are children 0 to 3, so a count of 5 means one copy, found at
    // child(4).
    size_t Children() const { return bank->childCount(); }
};

}  // namespace

TEST_P(Bank, OverlappingPlaysUseShortLivedCopies) {
    AudioSource* jump = AudioController::Find("jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_TRUE(AudioController::Play("jump", 0));
    EXPECT_TRUE(jump->isPlaying());
    EXPECT_EQ(Children(), 4u) << "a free source plays itself";
    // SetUp's frame left the clock at 0.05 s, when the first play began. Two frames on, at 0.15 s,
    // jump has 0.4 s left, so the next play needs a copy. That copy ends at 0.65 s, and after the
    // later 11 and 30 frames the clock reads 2.2 s, which is 2.05 s after it was made.
    Frame(2);
    EXPECT_TRUE(AudioController::Play("jump", 0));
    ASSERT_EQ(Children(), 5u) << "a busy one gets a copy";
    AudioSource* copy = bank->child(4)->Get<AudioSource>();
    EXPECT_TRUE(copy->isPlaying());
    Frame(11);  // t = 0.7 s: both plays are over, the copy still waits for its end
    EXPECT_FALSE(jump->isPlaying());
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(Children(), 5u);
    Frame(30);  // past 2 s after the copy was made
    EXPECT_EQ(Children(), 4u);
    EXPECT_TRUE(AudioController::Play("jump", 0));
    EXPECT_EQ(Children(), 4u) << "free again: no copy";
}

TEST_P(Bank, PlayPitchAlwaysCopiesAndLeavesTheBankSourceAlone) {
    AudioSource* brick = AudioController::Find("brick");
    // The bank's source is idle here, yet a copy is made: the pitch is set on the copy, so later
    // plain plays keep the bank's own.
    EXPECT_TRUE(AudioController::PlayPitch("brick", 1.12f, 0));
    ASSERT_EQ(Children(), 5u);
    AudioSource* copy = bank->child(4)->Get<AudioSource>();
    EXPECT_FLOAT_EQ(copy->pitch, 1.12f);
    EXPECT_FLOAT_EQ(brick->pitch, 1.0f);
    EXPECT_FALSE(brick->isPlaying());
    EXPECT_TRUE(copy->isPlaying());
    Frame(3);  // 0.15 s < 0.2 / 1.12
    EXPECT_TRUE(copy->isPlaying());
    Frame(1);  // 0.2 s > 0.179 s
    EXPECT_FALSE(copy->isPlaying()) << "a higher pitch ends sooner";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["ev"], "sound");
    EXPECT_EQ(events[0]["name"], "brick");
    EXPECT_NEAR(events[0]["pitch"].get<float>(), 1.12f, 1e-6f);
    EXPECT_EQ(events[0]["delay"], 0);
}

TEST_P(Bank, DelayedLoopStartsAfterTheStartSound) {
    AudioSource* loop = AudioController::Find("fire_loop");
    AudioSource* start = AudioController::Find("fire_start");
    AudioController::Play("fire_start", 0);
    AudioController::Play("fire_loop", 0.2f);
    EXPECT_DOUBLE_EQ(start->playStart, scene.time());
    EXPECT_NEAR(loop->playStart, scene.time() + 0.2, 1e-6);
    // 100 frames are 5 s, several times the clip's 1 s, so a source that didn't loop would have
    // ended.
    Frame(100);
    EXPECT_TRUE(loop->isPlaying()) << "a loop plays until stopped";
    EXPECT_TRUE(AudioController::Stop("fire_loop"));
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(events.back()["ev"], "sound_stop");
    EXPECT_EQ(events.back()["name"], "fire_loop");
}

TEST_P(Bank, MuteSilencesEveryCall) {
    AudioSource* loop = AudioController::Find("fire_loop");
    AudioController::Play("fire_loop", 0);
    AudioController::MuteSFX(true);
    // Drops the event of the play above, so the empty list at the end speaks of the muted calls
    // alone.
    events.clear();
    // While muted, a stop is refused like a play: it returns false, leaves the loop running and
    // traces nothing.
    EXPECT_FALSE(AudioController::Stop("fire_loop"));
    EXPECT_TRUE(loop->isPlaying()) << "muting does not stop what plays";
    EXPECT_FALSE(AudioController::Play("jump", 0));
    EXPECT_FALSE(AudioController::PlayPitch("brick", 1.5f, 0));
    EXPECT_FALSE(AudioController::Find("jump")->isPlaying());
    EXPECT_EQ(Children(), 4u);
    EXPECT_TRUE(events.empty());
    AudioController::MuteSFX(false);
    EXPECT_TRUE(AudioController::Play("jump", 0));
}

TEST_P(Bank, UnknownNamesPlayNothing) {
    EXPECT_FALSE(AudioController::Play("boom", 0));
    EXPECT_FALSE(AudioController::PlayPitch("boom", 1, 0));
    EXPECT_FALSE(AudioController::Stop("boom"));
    EXPECT_EQ(Children(), 4u);
    EXPECT_TRUE(events.empty());
}

TEST_P(Bank, ADestroyedSourceIsNoLongerPlayed) {
    // The controller collected this source during SetUp, so the play has to notice that it has
    // since gone.
    scene.DestroyImmediate(bank->FindChild("jump"));
    EXPECT_FALSE(AudioController::Play("jump", 0));
}

TEST_P(Bank, LayersPlayWithTheirSoundAtItsPitchAndAroundItsPlace) {
    SceneObject* brick = bank->FindChild("brick");
    // A layer is a source on a child of the sound's object. These are made after the bank was
    // collected, and no frame runs before the play, so layers count as soon as they exist.
    auto layer = [&](const char* name, float pitch, float pan) {
        auto* s = scene.CreateObject(name, brick)->Add<AudioSource>();
        s->clip = AudioController::Find("brick")->clip;
        s->pitch = pitch;
        s->panStereo = pan;
        return s;
    };
    AudioSource* left = layer("left", 0.9f, -0.5f);
    AudioSource* right = layer("right", 1.1f, 0.5f);

    EXPECT_TRUE(AudioController::PlayPitch("brick", 1.5f, 0, 0.25f));
    ASSERT_EQ(Children(), 5u);
    SceneObject* copy = bank->child(4);
    ASSERT_EQ(copy->childCount(), 2u);
    // The copy brings copies of its layers in child order. The played pitch multiplies a layer's
    // own, 0.9 * 1.5 = 1.35, while the pan is added to it: -0.5 + 0.25 = -0.25 and 0.5 + 0.25 =
    // 0.75.
    struct Expect {
        AudioSource* s;
        float pitch, pan;
    } played[] = {{copy->Get<AudioSource>(), 1.5f, 0.25f},
                  {copy->child(0)->Get<AudioSource>(), 0.9f * 1.5f, -0.25f},
                  {copy->child(1)->Get<AudioSource>(), 1.1f * 1.5f, 0.75f}};
    for (const Expect& e : played) {
        SCOPED_TRACE(e.s->sceneObject()->name);
        EXPECT_TRUE(e.s->isPlaying());
        EXPECT_FLOAT_EQ(e.s->pitch, e.pitch);
        EXPECT_FLOAT_EQ(e.s->panStereo, e.pan);
    }
    EXPECT_FALSE(left->isPlaying()) << "the bank's own layers are left alone";
    EXPECT_FLOAT_EQ(left->pitch, 0.9f);
    EXPECT_FLOAT_EQ(right->panStereo, 0.5f);
    EXPECT_EQ(events.size(), 1u) << "one sound in the trace, its layers being part of it";

    EXPECT_TRUE(AudioController::Play("brick", 0));
    EXPECT_TRUE(left->isPlaying() && right->isPlaying()) << "a plain play brings its layers too";
    // Stop reaches the bank's source and its layers but not the copy made by PlayPitch, which
    // sounds on as a play of its own.
    EXPECT_TRUE(AudioController::Stop("brick"));
    EXPECT_FALSE(left->isPlaying() || right->isPlaying()) << "and a stop ends them";
    EXPECT_TRUE(played[1].s->isPlaying()) << "the copy's layers play on";

    AudioController::MuteSFX(true);
    EXPECT_FALSE(AudioController::Play("brick", 0));
    EXPECT_FALSE(left->isPlaying());
}

// The strings arrive in SetUp through GetParam, and the lambda puts them in the test names, so a
// failure tells which server it came from.
INSTANTIATE_TEST_SUITE_P(Servers, Bank, ::testing::Values("headless", "openal"),
                         [](const auto& info) { return info.param; });

TEST(AudioControllerBank, LaterChildrenReplaceEarlierOnesOfTheSameName) {
    Scene scene;
    scene.SetAudio(CreateHeadlessAudio());
    SceneObject* bank = scene.CreateObject("Audio");
    bank->Add<AudioController>();
    scene.CreateObject("dup", bank)->Add<AudioSource>();
    AudioSource* second = scene.CreateObject("dup", bank)->Add<AudioSource>();
    scene.CreateObject("silent", bank);  // no source: not registered
    // This bank is built without the fixture, so it needs its own frame before Find knows its
    // sources.
    scene.Frame(0.02f, 0.02f);
    EXPECT_EQ(AudioController::Find("dup"), second);
    EXPECT_EQ(AudioController::Find("silent"), nullptr);
    EXPECT_EQ(AudioController::Instance(), bank->Get<AudioController>());
}

TEST(StereoPan, APointIsHeardFromItsPlaceOnTheCamerasScreen) {
    Scene scene;
    SceneObject* camera = scene.CreateObject("Camera");
    camera->SetPosition({0, 3, -7});
    camera->SetRotation(FromEulerDeg({27, 0, 0}));  // looking down at the tower, as the game's
    const Vec3 ahead = camera->TransformPoint({0, 0, 7});  // its +x is the screen's right
    // The pan must lie within lo and hi; where the two are equal it must be exact. Points are
    // given in the camera's own space, so its tilt drops out. What counts is sideways distance
    // over depth: 0.35 / 7 and 0.7 / 14 are both 0.05 and share one range, while 5 / 7 is far
    // enough out to be held at 1.
    struct Case {
        const char* what;
        Vec3 point;
        float lo, hi;
    } cases[] = {
        {"straight ahead: centred", ahead, 0, 0},
        {"a little right of the middle", camera->TransformPoint({0.35f, 0, 7}), 0.3f, 0.4f},
        {"as far left", camera->TransformPoint({-0.35f, 0, 7}), -0.4f, -0.3f},
        {"the same place on screen, twice as far", camera->TransformPoint({0.7f, 0, 14}), 0.3f,
         0.4f},
        {"off the stage: at the side", camera->TransformPoint({5, 0, 7}), 1, 1},
        {"above the middle: centred", camera->TransformPoint({0, 2, 7}), 0, 0},
        {"behind the camera: centred", camera->TransformPoint({2, 0, -3}), 0, 0},
        {"at the camera: centred", camera->position(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float pan = StereoPanOf(*camera, c.point);
        EXPECT_GE(pan, c.lo);
        EXPECT_LE(pan, c.hi);
    }
    camera->SetRotation(FromEulerDeg({0, 90, 0}));  // turned: its own right counts
    // After the quarter turn the camera's right is no longer the world's x, so a pan taken from
    // world x would fail here. 0.5 / 7 is about 0.07, further out than the 0.05 above, so the pan
    // exceeds 0.3.
    EXPECT_GT(StereoPanOf(*camera, camera->TransformPoint({0.5f, 0, 7})), 0.3f);
}
