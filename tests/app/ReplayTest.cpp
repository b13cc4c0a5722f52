// Replays: the file's form (every kind of event read back as written, every fault refused with
// its reason), and runs of the real game recorded and played again in this process: a bot
// run, a scripted one, one from a stored level and one with served remote settings each give
// their trace again; the replay reads nothing of the data folder; and no change of one byte
// anywhere in a replay makes the program do anything but refuse the file, report where the run
// diverged, or play it. (Replay files the program refuses: BadInput.Replay.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/App.h"
#include "app/Replay.h"
#include "bot/Autoplay.h"
#include "core/Hash.h"
#include "core/TextOut.h"
#include "fixtures/LocalHttpServer.h"
#include "fixtures/TraceFile.h"
#include "platform/FolderLock.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;
using app::DecodeReplay;
using app::EncodeReplay;
using app::Replay;
using app::ReplayEvent;
using namespace std::string_literals;

const std::string kContent = std::string(RINGFALL_BIN_DIR) + "/content";
const std::string kScript = std::string(RINGFALL_TEST_DIR) + "/app/data/input.script";

// Returns an empty string for a file that cannot be opened, so callers that need content check it
// through what they do with the result. Binary mode keeps the bytes as they are on disk.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary: it replaces any earlier content and is flushed and closed at the
    // end of this statement, so a run started next reads the whole file.
    std::ofstream(p, std::ios::binary) << bytes;
}

// The lines of a trace file that its hash covers (TraceHash.h): all but "log", "run", "end".
std::string HashedLines(const std::string& trace) {
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // The searched text is 7 characters long, so at + 7 is the first letter of the event's
        // name, which runs to the next quote. This relies on "ev" being present in the line and
        // not being its first member, since the comma is part of the search.
        size_t at = line.find(",\"ev\":\"");
        std::string ev = line.substr(at + 7, line.find('"', at + 7) - at - 7);
        if (ev != "log" && ev != "run" && ev != "end") out += line + "\n";
    }
    return out;
}

// A replay's bytes with its checksum made right again, after a change.
std::string Resealed(std::string bytes) {
    // The checksum is the last four bytes and covers all bytes before them; it is stored low byte
    // first. For a sum of 0x11223344 the loop writes 44 33 22 11. The input must hold at least
    // four bytes.
    uint32_t sum = app::ReplayChecksum(std::string_view(bytes).substr(0, bytes.size() - 4));
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

// init is what Init returned. exit is what Shutdown returned, or the value of init when the run
// never started, so a test that looks at exit alone still sees a failed start.
struct Outcome {
    int init = 0, exit = 0;
    std::string err;
};

// One run of the program's application in this process, ticked as the headless runner does.
Outcome Play(const app::Options& o) {
    Outcome out;
    // The text sink is declared outside the block so that it outlives the application, and it is
    // read only after the application is destroyed. Anything reported up to and including the
    // destructor is therefore in err.
    rf::StringOut err;
    {
        app::App a(err, &bot::StartAutoplay);
        out.init = a.Init(o);
        if (out.init == 0) {
            // The frame rate is taken from the application after Init, not from o: a replay's
            // options leave it unset, and the rate comes with the recording. The script case
            // recorded at 50 has to be ticked by 0.02 s both times.
            float dt = static_cast<float>(1.0 / a.options().fps);
            while (a.Tick(dt, dt)) {
            }
            out.exit = a.Shutdown();
        } else {
            out.exit = out.init;
        }
    }
    out.err = err.str();
    return out;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of a
        // string. Each test gets a new folder of its own.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-replay-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot fail a test
        // whose checks have passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The name keeps runs apart: each gets its own data folder and trace file. Two runs share a
    // store only when a test reuses the options or sets dataDir itself.
    app::Options Headless(const std::string& name) const {
        app::Options o;
        o.headless = true;
        o.contentDir = kContent;
        o.dataDir = (dir_ / (name + "-data")).string();
        o.traceFile = (dir_ / (name + ".jsonl")).string();
        return o;
    }
    // The replay of the file, headless, its trace written beside it.
    app::Options Replaying(const std::string& file, const std::string& name) const {
        // Seed, frame rate, screen size and start level are deliberately not passed on here: the
        // replay file carries them.
        app::Options o = Headless(name);
        o.replayFile = file;
        return o;
    }
    fs::path dir_;
};

// ---- the file

ReplayEvent Event(ReplayEvent::Kind kind, long frame, bool before = false) {
    // Fields that are not set here keep the defaults of ReplayEvent; the caller fills in those
    // that belong to the kind.
    ReplayEvent e;
    e.kind = kind;
    e.frame = frame;
    e.beforeFrame = before;
    return e;
}

// A replay of every field and every kind of event, in both phases.
Replay Sample() {
    Replay r;
    r.content = 0x0123456789abcdefull;
    // The top bit is set, so a seed that went through a signed or shortened number would not come
    // back equal.
    r.seed = 0xfffffff9u;
    r.fps = 50;
    r.frames = 3000;
    r.screenWidth = 720;
    r.screenHeight = 1600;
    r.quality = 1;
    r.startLevel = 12;
    // A negative launch value, -259195, to show that the sign survives.
    r.launch = -86400 * 3 + 5;
    // The stored values cover a whole number, a fraction, a text and a negative number. They are
    // set out of alphabetical order, while the file holds its keys sorted, which the refusal of
    // keys out of order depends on.
    r.stored.Set("curr_level", 7);
    r.stored.Set("init_ads_delay", 0.1f);
    r.stored.Set("first_start_day", std::string("Thursday, 24 December 2026"));
    r.stored.Set("best_scores", -5);
    r.remote = {{"banner_level", 4}, {"ratio", 1.5f}, {"on", true}, {"url", std::string("x")}};
    app::ReplayEventWriter w;
    std::vector<ReplayEvent> events;
    auto add = [&](ReplayEvent e) {
        events.push_back(e);
        w.Add(e);
    };
    // Events have to be added in the order of play: frames never go back, and within one frame the
    // events before the frame come ahead of those in it. Here the frames run 1, 1, 1, 200, 201,
    // 201, 202, 202, 2999, 2999, 3000.
    ReplayEvent e = Event(ReplayEvent::Remote, 1);
    e.status = 200;
    e.fromServer = e.changed = true;
    e.values = {{"a", 1}, {"b", std::string("two")}};
    add(e);
    e = Event(ReplayEvent::Remote, 1);
    e.status = 0;
    add(e);
    e = Event(ReplayEvent::Touch, 1);
    e.pressed = true;
    add(e);
    add(Event(ReplayEvent::Touch, 200));  // a step beyond one byte
    e = Event(ReplayEvent::Pointer, 201, true);
    e.pressed = true;
    e.x = 12.25f;
    e.y = 1599.75f;
    add(e);
    e = Event(ReplayEvent::Pointer, 201);
    e.x = -1;  // the space bar's place: the long form
    e.y = 0.1f;
    add(e);
    e = Event(ReplayEvent::Pointer, 202);
    e.x = -0.0f;
    e.y = 3e6f;
    add(e);
    e = Event(ReplayEvent::Click, 202);
    e.control = "Restart";
    add(e);
    e = Event(ReplayEvent::ClickSaid, 2999);
    e.control = "Restart";  // named once, then referred to
    add(e);
    e = Event(ReplayEvent::ClickSaid, 2999);
    e.control = "nothing_here";
    add(e);
    e = Event(ReplayEvent::Screen, 3000, true);
    e.width = 0;
    e.height = 8192;
    add(e);
    // The writer's bytes and its count go into the replay separately, and the decoder compares the
    // two.
    r.events = w.bytes();
    r.eventCount = w.count();
    // One check for each 30 of the 3000 frames. The values use both bytes of the 16 bits and wrap:
    // i = 67 gives 65459, and i = 68 gives 66436, which is kept as 900.
    r.checks.resize(100);
    for (size_t i = 0; i < r.checks.size(); ++i) r.checks[i] = static_cast<uint16_t>(i * 977);
    // Any digest will do here, as the format tests only carry it through and play no run to
    // compare it with.
    r.trace = Hash::Sha1("the trace");
    return r;
}

std::vector<ReplayEvent> SampleEvents(const Replay& r) {
    std::vector<ReplayEvent> out;
    // Next returns false at the end of the events as well as at a fault; only an empty reason
    // tells that the end was reached. The number of frames is handed over as the limit that no
    // event may pass.
    app::ReplayEventReader reader(r.events, r.frames);
    ReplayEvent e;
    std::string why;
    while (reader.Next(e, &why)) out.push_back(e);
    EXPECT_EQ(why, "");
    return out;
}

TEST(ReplayFormat, EveryFieldAndKindOfEventReadsBackAsWritten) {
    Replay want = Sample();
    std::string bytes = EncodeReplay(want);
    Replay got;
    std::string why;
    ASSERT_TRUE(DecodeReplay(bytes, got, &why)) << why;
    EXPECT_EQ(got.content, want.content);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.fps, 50);
    EXPECT_EQ(got.frames, 3000);
    // Sample leaves checkEvery alone, so this is the default carried through the file.
    EXPECT_EQ(got.checkEvery, app::kReplayCheckEvery);
    EXPECT_EQ(got.screenWidth, 720);
    EXPECT_EQ(got.screenHeight, 1600);
    EXPECT_EQ(got.quality, 1);
    EXPECT_EQ(got.startLevel, 12);
    EXPECT_EQ(got.launch, want.launch);
    // Copied into ordered maps, so the comparison does not depend on the order in which either
    // store lists its keys.
    EXPECT_EQ(std::map(got.stored.begin(), got.stored.end()),
              std::map(want.stored.begin(), want.stored.end()));
    EXPECT_EQ(got.remote, want.remote);
    EXPECT_EQ(got.checks, want.checks);
    EXPECT_EQ(got.trace, want.trace);
    // Encoding the decoded replay gives the same bytes again, so one replay has one form. The
    // refusals of long varints and needless long positions below guard the same rule from the
    // reading side.
    EXPECT_EQ(EncodeReplay(got), bytes) << "one spelling";

    std::vector<ReplayEvent> events = SampleEvents(got);
    ASSERT_EQ(events.size(), 11u);
    // One letter for each event of Sample in order. The string "TPCSWR" in the loop is indexed by
    // the enumerator's value, so it has to follow the order of ReplayEvent::Kind: Touch is 0 and
    // Remote is 5. Reordering the enum means changing this string.
    const char* kinds = "RRTTPPPCSSW";
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ("TPCSWR"[events[i].kind], kinds[i]) << "event " << i;
    EXPECT_EQ(events[0].values, (RemoteSettings::Values{{"a", 1}, {"b", std::string("two")}}));
    EXPECT_TRUE(events[0].fromServer && events[0].changed);
    EXPECT_EQ(events[0].status, 200);
    EXPECT_FALSE(events[1].fromServer || events[1].changed);
    EXPECT_TRUE(events[2].pressed);
    EXPECT_EQ(events[3].frame, 200);
    EXPECT_FALSE(events[3].pressed);
    EXPECT_TRUE(events[4].beforeFrame);
    EXPECT_EQ(events[4].x, 12.25f);
    EXPECT_EQ(events[4].y, 1599.75f);
    EXPECT_FALSE(events[5].beforeFrame);
    EXPECT_EQ(events[5].x, -1.0f);
    EXPECT_EQ(events[5].y, 0.1f);
    // -0.0f compares equal to 0.0f, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(events[6].x)) << "-0 keeps its sign";
    EXPECT_EQ(events[6].y, 3e6f);
    EXPECT_EQ(events[7].control, "Restart");
    EXPECT_EQ(events[8].control, "Restart");
    EXPECT_EQ(events[8].kind, ReplayEvent::ClickSaid);
    EXPECT_EQ(events[9].control, "nothing_here");
    EXPECT_EQ(events[10].frame, 3000);
    EXPECT_TRUE(events[10].beforeFrame);
    EXPECT_EQ(events[10].height, 8192);
}

// Byte helpers for the faults below.
std::string Varint(uint64_t v) {
    std::string s;
    while (v >= 0x80) {
        s.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    s.push_back(static_cast<char>(v));
    return s;
}

TEST(ReplayFormat, AFileThatIsNotWholeOrRightIsRefusedNamingWhy) {
    const std::string good = EncodeReplay(Sample());
    // This is byte 17, the place the expected messages below name. The version and the frame rate
    // of 50 take one byte each, and the 3000 frames after them take two, so the case without
    // frames cuts out the bytes at fpsAt + 1 and fpsAt + 2.
    const size_t fpsAt = 4 + 1 + 8 + 4;  // after the tag, the version, the content and the seed
    // A replay of few events, whose event bytes the cases set.
    auto withEvents = [](std::string events, uint64_t count, long frames = 10) {
        Replay r;
        r.frames = frames;
        // The checks must fit the number of frames, or the replay could be refused for them before
        // its events are read. The division drops a partial interval: the usual 10 frames have no
        // check at all.
        r.checks.resize(static_cast<size_t>(frames / r.checkEvery));
        r.events = std::move(events);
        r.eventCount = count;
        return EncodeReplay(r);
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        // Changes the first occurrence in the good sample. The uses below put in text of the same
        // length, so the fields after it stay where they were, and resealing leaves the changed
        // field as the only fault.
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        return Resealed(s);
    };
    // A leading 1 byte for the long form, then the four bytes of a float, low byte first: 7fc00000
    // is a NaN. The length is given because the bytes contain zeros, at which a plain literal
    // would end.
    std::string nan = "\x01";
    nan += std::string("\x00\x00\xc0\x7f", 4);
    // 41200000 is 10.0f, a value the short form can hold, so writing it in the long form is a
    // second spelling and must be refused.
    std::string longForm = "\x01";
    longForm += std::string("\x00\x00\x20\x41", 4);  // 10.0f
    // Each case breaks one thing, and why is a part of the message, not all of it. Cases built
    // with Resealed, replaced or withEvents have a right checksum and reach the field they damage.
    // The others are stopped earlier: by the tag, the version, the lack of room for a checksum, or
    // the checksum itself. For the overlong varint, b2 00 is 50 written in two bytes where 32
    // alone would do.
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"empty", "", "not a replay file (it does not start with \"RFRP\")"},
        {"another tag", "RFBN" + good.substr(4), "not a replay file"},
        {"another version", Resealed("RFRP" + Varint(2) + good.substr(5)),
         "replay format version 2; this program reads version 1"},
        {"the tag alone", "RFRP", "damaged: byte 4: the format version: the file ends inside it"},
        {"cut before its checksum", good.substr(0, 7),
         "damaged: the file ends before its checksum"},
        {"one bit changed", good.substr(0, 40) + char(good[40] ^ 1) + good.substr(41),
         "damaged: its checksum does not match its bytes"},
        {"cut short", Resealed(good.substr(0, good.size() - 10)), "bytes after the events, where"},
        {"a byte too many",
         Resealed(good.substr(0, good.size() - 4) + "x" + good.substr(good.size() - 4)),
         "bytes after the events, where"},
        {"no frames", Resealed(good.substr(0, fpsAt + 1) + Varint(0) + good.substr(fpsAt + 3)),
         "the number of frames 0 is outside 1..1000000000"},
        {"a frame rate of 0", Resealed(good.substr(0, fpsAt) + Varint(0) + good.substr(fpsAt + 1)),
         "byte 17: the frame rate 0 is outside 1..1000"},
        {"a varint longer than it needs",
         Resealed(good.substr(0, fpsAt) + "\xb2" + Varint(0) + good.substr(fpsAt + 1)),
         "byte 17: the frame rate: not in its shortest form"},
        {"stored keys out of order", replaced("init_ads_delay", "aaaa_ads_delay"), "is not after"},
        {"a stored value of an unknown type",
         replaced(std::string("curr_level\x00", 11), std::string("curr_level\x07", 11)),
         "a stored value of unknown type 7"},
        {"a remote flag of 2", replaced(std::string("on\x03\x01", 4), std::string("on\x03\x02", 4)),
         "a remote flag that is neither 0 nor 1"},
        {"an event after the last frame", withEvents("\x2d", 1, 10),
         "an event after the last frame (10)"},
        {"an event in frame 0", withEvents("\x01", 1), "an event before the first frame"},
        {"more events than announced", withEvents("\x05\x04", 1),
         "the events hold 2 entries, not the 1"},
        {"an event before its frame after one in it", withEvents("\x05\x13\x00"s, 2),
         "an event before frame 1 after one in its input phase"},
        {"a marker before a screen change", withEvents("\x13\x2b\x10\x10", 1),
         "a marker before a screen change"},
        {"a control never named", withEvents("\x23\x05", 1), "control number 5 was never named"},
        {"a control named twice", withEvents("\x23\x00\x01z\x23\x01\x01z"s, 2),
         "control \"z\" named twice"},
        {"an unknown kind of event", withEvents("\x37", 1), "an event of unknown kind 5"},
        {"a position that is not a number", withEvents("\x0e" + nan + "\x00"s, 1),
         "a pointer position is not a finite number"},
        {"a position in the long form the short one holds",
         withEvents("\x0e" + longForm + "\x00"s, 1),
         "a pointer position in the long form that the short one holds"},
        {"an event cut short", withEvents("\x0e", 1),
         "a pointer position: the file ends inside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay r;
        std::string why;
        EXPECT_FALSE(DecodeReplay(c.bytes, r, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // The reason ends up in a one-line message of the program, so it must not bring a line
        // break of its own.
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
}

// ---- runs

TEST_F(ReplayTest, RecordedRunsPlayBackToTheTraceTheyRecorded) {
    // Answers each request with the same settings, whatever the path, and counts them for the
    // check at the end. The server must outlive the loop, since the last case takes its address
    // from it.
    LocalHttpServer server([](const std::string&) {
        return LocalHttpServer::Reply{200, R"({"rate_level": 2, "banner_level": 1})", "", 0};
    });
    // Each case only adds to the headless options; the loop below then runs it plain, recorded and
    // replayed.
    struct Case {
        const char* name;
        std::function<void(app::Options&)> set;
    } cases[] = {
        {"bot",
         [](app::Options& o) {
             o.autoplay = true;
             o.levels = 2;
             o.seed = 4;
         }},
        {"script",
         [](app::Options& o) {
             o.scriptFile = kScript;
             o.seed = 8;
             o.frames = 200;
             o.fps = 50;
             o.screenWidth = 720;
             o.screenHeight = 1600;
         }},
        {"stored level",
         [](app::Options& o) {
             o.autoplay = true;
             o.startLevel = 23;
             o.seed = 23;
             o.player = "human";
             o.attempts = 2;
         }},
        {"remote settings",
         [&](app::Options& o) {
             o.autoplay = true;
             o.seed = 2;
             o.remoteSettingsUrl = server.Url("/settings.json");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Options o = Headless(c.name);
        c.set(o);
        Outcome plain = Play(o);
        ASSERT_EQ(plain.init, 0) << plain.err;
        // Read before the next run, which writes its trace to the same file.
        std::string unrecorded = ReadAll(o.traceFile);
        // Without this the recorded run would start from the progress the plain run saved, and its
        // trace would differ for a reason that has nothing to do with recording.
        fs::remove_all(o.dataDir);
        o.recordFile = (dir_ / (std::string(c.name) + ".rfr")).string();
        Outcome recorded = Play(o);
        // Compared with the plain run's exit and not with 0: a run that ends with another code is
        // still a valid recording. The replay's own exit below must be 0, which says that it
        // matched.
        ASSERT_EQ(recorded.exit, plain.exit) << recorded.err;
        std::string trace = ReadAll(o.traceFile);
        // The comparison is made inside EXPECT_TRUE so that a failure prints the message and not
        // two whole traces.
        EXPECT_TRUE(trace == unrecorded) << "recording changed the run";

        Replay r;
        std::string why;
        ASSERT_TRUE(DecodeReplay(ReadAll(o.recordFile), r, &why)) << why;
        // Ties the hash the recorder kept to the trace file through a separate calculation in this
        // test, so the recorder and the replay cannot agree on a wrong hash unnoticed.
        EXPECT_EQ(Hash::ToHex(r.trace), Hash::Sha1Hex(HashedLines(trace)))
            << "the hash is that of the trace's lines";
        EXPECT_GT(r.eventCount, 3u);

        app::Options again = Replaying(o.recordFile, std::string(c.name) + "-again");
        Outcome replayed = Play(again);
        EXPECT_EQ(replayed.exit, 0) << replayed.err;
        // The whole error output is compared, so an extra warning of any kind fails the case too.
        EXPECT_EQ(replayed.err, "[notice] replay " + o.recordFile + ": " +
                                    std::to_string(r.frames) + " frames played as recorded\n");
        std::string replayedTrace = ReadAll(again.traceFile);
        EXPECT_TRUE(HashedLines(replayedTrace) == HashedLines(trace));
        // The frame count is read from the last line of the trace and checked on its own, because
        // HashedLines may leave that line out of the comparison above.
        EXPECT_EQ(ParseTrace(replayedTrace).back().at("frames"), r.frames);
    }
    // One request from the plain run and one from the recorded run of the last case. A third would
    // mean that the replay asked the server instead of using the recorded values.
    EXPECT_EQ(server.requests(), 2) << "the replay fetches nothing";
}

TEST_F(ReplayTest, TheReplayLeavesTheDataFolderAsItWasAndPlaysFromItsOwnStore) {
    // Recorded from a store at level 7 ...
    app::Options o = Headless("recorded");
    o.startLevel = 7;
    o.frames = 10;
    ASSERT_EQ(Play(o).exit, 0);
    // The short run above left level 7 in the store. With the start level unset again, the
    // recorded run can only get it from there, which the check of its first build confirms.
    o.startLevel.reset();
    o.frames.reset();
    o.autoplay = true;
    o.seed = 3;
    o.recordFile = (dir_ / "level7.rfr").string();
    ASSERT_EQ(Play(o).exit, 0);
    std::vector<Json> builds = EventsNamed(ReadTrace(o.traceFile), "build");
    ASSERT_FALSE(builds.empty());
    ASSERT_EQ(builds[0].at("level"), 7);

    // ... and played back over a folder at level 2 that another copy holds.
    app::Options theirs = Headless("theirs");
    theirs.frames = 10;
    theirs.startLevel = 2;
    ASSERT_EQ(Play(theirs).exit, 0);
    // A snapshot of the folder by file name, so that a changed, missing or added file makes the
    // two maps differ.
    std::map<std::string, std::string> before;
    for (const auto& f : fs::directory_iterator(theirs.dataDir))
        before[f.path().filename().string()] = ReadAll(f.path());
    // The lock lives until the end of the test, so the replay below runs while the folder is
    // taken.
    std::unique_ptr<FolderLock> lock;
    std::string why;
    ASSERT_EQ(FolderLock::Take(theirs.dataDir, lock, &why), FolderLock::Result::Held) << why;

    app::Options again = Replaying(o.recordFile, "again");
    again.dataDir = theirs.dataDir;
    Outcome replayed = Play(again);
    EXPECT_EQ(replayed.exit, 0) << replayed.err;
    // Level 7 comes from the store inside the replay; level 2 would mean that the folder had been
    // read.
    EXPECT_EQ(EventsNamed(ReadTrace(again.traceFile), "build")[0].at("level"), 7);
    std::map<std::string, std::string> after;
    for (const auto& f : fs::directory_iterator(theirs.dataDir))
        after[f.path().filename().string()] = ReadAll(f.path());
    EXPECT_TRUE(after == before) << "the folder's files, byte for byte, and no new ones";

    // Without a folder at all, nothing is made either.
    again.dataDir = (dir_ / "none").string();
    EXPECT_EQ(Play(again).exit, 0);
    EXPECT_FALSE(fs::exists(again.dataDir));
}

// --no-save (a shared run's level tried in the browser): the level asked for is played on a
// store in memory that starts empty, and the data folder of a player is neither read nor
// changed; its run records and replays like any other.
TEST_F(ReplayTest, NoSavePlaysTheLevelWithoutTouchingTheDataFolder) {
    app::Options theirs = Headless("theirs");
    theirs.frames = 10;
    theirs.startLevel = 2;
    ASSERT_EQ(Play(theirs).exit, 0);
    std::map<std::string, std::string> before;
    for (const auto& f : fs::directory_iterator(theirs.dataDir))
        before[f.path().filename().string()] = ReadAll(f.path());

    app::Options o = Headless("tried");
    // Points at the other player's folder on purpose. Its store is at level 2 and the run asks for
    // 9, so the first build tells which of them counted.
    o.dataDir = theirs.dataDir;
    o.noSave = true;
    o.startLevel = 9;
    o.autoplay = true;
    o.seed = 3;
    o.recordFile = (dir_ / "tried.rfr").string();
    Outcome tried = Play(o);
    ASSERT_EQ(tried.exit, 0) << tried.err;
    std::vector<Json> trace = ReadTrace(o.traceFile);
    ASSERT_FALSE(EventsNamed(trace, "build").empty());
    EXPECT_EQ(EventsNamed(trace, "build")[0].at("level"), 9);
    ASSERT_EQ(EventsNamed(trace, "finish").size(), 1u);
    EXPECT_EQ(EventsNamed(trace, "finish")[0].at("level"), 9);
    std::map<std::string, std::string> after;
    for (const auto& f : fs::directory_iterator(theirs.dataDir))
        after[f.path().filename().string()] = ReadAll(f.path());
    EXPECT_TRUE(after == before) << "the folder's files, byte for byte, and no new ones";

    Outcome replayed = Play(Replaying(o.recordFile, "tried-again"));
    EXPECT_EQ(replayed.exit, 0) << replayed.err;
    o.dataDir = (dir_ / "none").string();
    // Cleared so that this last run does not record again over the file just replayed.
    o.recordFile.clear();
    EXPECT_EQ(Play(o).exit, 0);
    EXPECT_FALSE(fs::exists(o.dataDir)) << "no folder made";
}

// Every byte of a small replay, changed: with the checksum as it was the file is refused as
// damaged; with the checksum made right the change reaches the reader and the run, which
// refuse it, say where the run diverged, or (a change that does not alter the run) play it.
TEST_F(ReplayTest, EveryOneByteChangeIsRefusedOrReportedAndNoneCrashes) {
    app::Options o = Headless("recorded");
    o.scriptFile = kScript;
    o.frames = 130;  // the script's presses, its clicks, four checks and a partial interval
    // Leaves the run without a trace, which the many replays below do not need either; they are
    // judged by exit code and message.
    o.traceFile.clear();
    o.recordFile = (dir_ / "small.rfr").string();
    ASSERT_EQ(Play(o).exit, 0);
    const std::string bytes = ReadAll(o.recordFile);
    // Keeps the loop short, as nearly each byte costs two runs: 119 bytes would give 119 + 115 =
    // 234.
    ASSERT_LT(bytes.size(), 120u);
    int refused = 0, diverged = 0, same = 0;
    std::map<std::string, int> reasons;
    for (size_t at = 0; at < bytes.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string changed = bytes;
        // Adding 1 always changes the byte; ff wraps to 00.
        changed[at] = static_cast<char>(changed[at] + 1);
        for (bool reseal : {false, true}) {
            // Resealing would write the right checksum back over a change in the last four bytes
            // and so play the unchanged replay. Of 100 bytes, 96 to 99 are left out here.
            if (reseal && at + 4 >= bytes.size()) continue;  // the checksum itself
            WriteAll(dir_ / "changed.rfr", reseal ? Resealed(changed) : changed);
            app::Options again = Replaying((dir_ / "changed.rfr").string(), "again");
            again.traceFile.clear();
            Outcome out = Play(again);
            // One line: the refusal, the divergence or the notice that it played as recorded.
            EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << out.err;
            if (!reseal) {
                EXPECT_EQ(out.init, 2);
                // The first five bytes are the tag and the version, which are looked at before the
                // checksum, so their messages speak of a replay file or format. A change further
                // on is caught by the checksum.
                EXPECT_NE(out.err.find(at < 5 ? "replay" : "damaged"), std::string::npos)
                    << out.err;
                continue;
            }
            // Init returns 2 for a file that is refused before any frame is played. Otherwise the
            // run was started, and exit 1 means it parted from the recording.
            if (out.init == 2) {
                ++refused;
                for (const char* why :
                     {"damaged", "not a replay", "format version", "other content"})
                    if (out.err.find(why) != std::string::npos) reasons[why]++;
            } else if (out.exit == 1) {
                ++diverged;
                EXPECT_NE(out.err.find("the run diverged from the recording "), std::string::npos)
                    << out.err;
            } else {
                ++same;
                EXPECT_EQ(out.exit, 0) << out.err;
            }
        }
    }
    std::cout << bytes.size() << " bytes: " << refused << " refused, " << diverged << " diverged, "
              << same << " played as recorded\n";
    for (const auto& [why, n] : reasons) std::cout << "  " << n << " x " << why << "\n";
    // Both ways of failing must occur at least once, or the loop would not have tested them. The
    // number played as recorded is only printed.
    EXPECT_GT(refused, 0);
    EXPECT_GT(diverged, 0);
}

}  // namespace
}  // namespace rf::test
