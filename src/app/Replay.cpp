/*
 * Turns a replay into bytes and back, and computes the content hash and launch time kept in it.
 * EncodeReplay and DecodeReplay go through the same fields in the same order, so a change to one
 * needs the same change in the other. Reading goes through Bytes, which keeps the first fault and
 * its offset. Events are packed as steps from the previous event's frame and numbers for control
 * names, so ReplayEventWriter and ReplayEventReader must build up the same state, from the first
 * event on. DecodeReplay hands its result over only after reading every event through once.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/Excerpt.h"
#include "core/ReadFile.h"

namespace rf::app {

namespace {

// Limits of what a replay may hold, beyond which a file is refused as damaged.
constexpr uint64_t kMaxFrames = 1'000'000'000;  // --frames' own limit
// The limits from here to the launch date are checked in reading alone: the encoder writes what it
// is given, so lowering one makes recordings above it unreadable.
constexpr uint64_t kMaxFps = 1000;
constexpr uint64_t kMaxCheckEvery = 3600;
constexpr uint64_t kMaxScreen = 65535;
constexpr uint64_t kMaxLevel = 1'000'000;
constexpr int64_t kMaxLaunch = int64_t{1} << 36;  // about 2,000 years either side of 1970
// Tables, keys, texts and names are bounded by the file's own size alone: a recording holds
// whatever the run read, and must be read back.
constexpr uint64_t kMaxTableEntries = 1 << 20;
// Coordinates in quarter pixels fit a varint as long as a float holds them exactly.
constexpr float kMaxQuarters = 16777216.0f;

// Event heads: the low two bits say the kind; the rest hold the frame step.
enum : uint64_t { kTouchUp = 0, kTouchDown = 1, kPointer = 2, kOther = 3 };
// The kinds after kOther, in the next three bits.
enum : uint64_t { kClick = 0, kClickSaid = 1, kScreen = 2, kRemote = 3, kBefore = 4 };
// Value types of the stored and the remote tables.
enum : uint8_t { kInt = 0, kFloat = 1, kString = 2, kBool = 3 };

// Writes seven bits a byte, lowest first, with the high bit set on each byte but the last. 300
// becomes 0xAC 0x02, and 0 is a single zero byte. This is the shortest form, the only one
// Bytes::Varint accepts.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit, so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// Undoes ZigZag: for 3 the shift gives 1 and the low bit gives a mask of all ones, so the result
// is -2.
int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Lowest byte first whatever the machine's own order: 0x0102 in two bytes is 02 01.
void PutFixed(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void PutFloat(std::string& out, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    PutFixed(out, bits, 4);
}

// The length in bytes goes first, so the text may hold any byte, zero included.
void PutString(std::string& out, const std::string& s) {
    PutVarint(out, s.size());
    out += s;
}

// Whether v is a whole number of quarter pixels that the short form holds (-0 is not: it
// keeps its sign in the long form).
bool InQuarters(float v) {
    // 10.25 gives 41 and passes; 10.3 gives no whole number and fails. A NaN fails the first
    // comparison and an infinity one of the first two.
    float q = v * 4;
    return q >= 0 && q < kMaxQuarters && q == std::floor(q) && !std::signbit(v);
}

// A coordinate in quarter pixels when that is exact, else the float's bits.
void PutCoordinate(std::string& out, float v) {
    // The lowest bit of the varint tells the form. 10.25 is 41 quarters, written as 82 in one
    // byte; 10.3 is written as a 1 and then four bytes of float.
    float q = v * 4;
    if (InQuarters(v)) {
        PutVarint(out, static_cast<uint64_t>(q) << 1);
    } else {
        PutVarint(out, 1);
        PutFloat(out, v);
    }
}

// NextKey accepts keys in increasing byte order only, so the map has to be walked in that order. A
// type byte stands before each value and tells the reader how to read it.
void PutRemoteValues(std::string& out, const RemoteSettings::Values& values) {
    PutVarint(out, values.size());
    for (const auto& [key, v] : values) {
        PutString(out, key);
        if (const int* i = std::get_if<int>(&v)) {
            out.push_back(static_cast<char>(kInt));
            PutVarint(out, ZigZag(*i));
        } else if (const float* f = std::get_if<float>(&v)) {
            out.push_back(static_cast<char>(kFloat));
            PutFloat(out, *f);
        } else if (const bool* b = std::get_if<bool>(&v)) {
            out.push_back(static_cast<char>(kBool));
            out.push_back(*b ? 1 : 0);
        } else {
            out.push_back(static_cast<char>(kString));
            PutString(out, std::get<std::string>(v));
        }
    }
}

void PutStoredValues(std::string& out, const Prefs::Values& values) {
    // The count stands before the entries, so they are walked once just to be counted.
    uint64_t n = 0;
    for (auto it = values.begin(); it != values.end(); ++it) ++n;
    PutVarint(out, n);
    for (const auto& [key, v] : values) {
        PutString(out, key);
        if (const int* i = std::get_if<int>(&v)) {
            out.push_back(static_cast<char>(kInt));
            PutVarint(out, ZigZag(*i));
        } else if (const float* f = std::get_if<float>(&v)) {
            out.push_back(static_cast<char>(kFloat));
            PutFloat(out, *f);
        } else {
            out.push_back(static_cast<char>(kString));
            PutString(out, std::get<std::string>(v));
        }
    }
}

// Reads the fields of a replay in order; the first fault stops it and names the byte offset.
class Bytes {
public:
    // origin: where in counts from in the file, for the messages.
    explicit Bytes(std::string_view in, size_t origin = 0) : in_(in), origin_(origin) {}

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    size_t at() const { return at_; }
    // Cannot wrap below zero, because each read checks the length before it moves at_.
    size_t left() const { return in_.size() - at_; }

    // Keeps only the first fault, so a caller further up may call this again, even with an empty
    // text, without losing the message. The offset is where the last marked field starts: origin
    // 40 and start 3 give "byte 43". The result is false so that callers can return it directly.
    bool Fail(const std::string& what) {
        if (why_.empty()) why_ = "byte " + std::to_string(origin_ + start_) + ": " + what;
        return false;
    }
    // Marks where the field being read starts, for the message.
    void Field() { start_ = at_; }

    bool Varint(uint64_t& v, const char* what) {
        Field();
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= in_.size()) return Fail(std::string(what) + ": the file ends inside it");
            uint8_t b = static_cast<uint8_t>(in_[at_++]);
            // The tenth byte has room for bit 63 alone. Anything above 1 there is either a value
            // too large or a sign that more bytes follow, and the loop ends in the refusal below.
            if (shift == 63 && b > 1) break;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                // The shortest form only, so that a file has one spelling.
                if (b == 0 && shift > 0)
                    return Fail(std::string(what) + ": not in its shortest form");
                return true;
            }
        }
        return Fail(std::string(what) + ": more than 64 bits");
    }
    // A varint from lo to hi.
    bool Whole(uint64_t& v, uint64_t lo, uint64_t hi, const char* what) {
        if (!Varint(v, what)) return false;
        // The bounds are inclusive. v keeps the refused value on failure, so callers must look at
        // the result before using it.
        if (v < lo || v > hi)
            return Fail(std::string(what) + " " + std::to_string(v) + " is outside " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        return true;
    }
    bool Signed(int64_t& v, int64_t lo, int64_t hi, const char* what) {
        uint64_t z = 0;
        if (!Varint(z, what)) return false;
        // The range applies to the signed number, after the sign is unfolded: a raw 3 is checked
        // as -2.
        v = UnZigZag(z);
        if (v < lo || v > hi)
            return Fail(std::string(what) + " " + std::to_string(v) + " is outside " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        return true;
    }
    bool Fixed(uint64_t& v, int bytes, const char* what) {
        Field();
        // The whole width is checked before the first byte is taken, so a cut field moves nothing.
        // bytes may be 8 at most, the width of v.
        if (left() < static_cast<size_t>(bytes))
            return Fail(std::string(what) + ": the file ends inside it");
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<uint8_t>(in_[at_++])) << (8 * i);
        return true;
    }
    bool Float(float& f, const char* what) {
        uint64_t bits = 0;
        if (!Fixed(bits, 4, what)) return false;
        uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, sizeof f);
        // Refuses NaN and the infinities for coordinates and table values alike, as both are read
        // through here.
        if (!std::isfinite(f)) return Fail(std::string(what) + " is not a finite number");
        return true;
    }
    bool Byte(uint8_t& b, const char* what) {
        uint64_t v = 0;
        if (!Fixed(v, 1, what)) return false;
        b = static_cast<uint8_t>(v);
        return true;
    }
    bool String(std::string& s, uint64_t most, const char* what) {
        uint64_t n = 0;
        if (!Varint(n, what)) return false;
        // The length is held against the limit and the bytes left before the text is copied, so a
        // damaged length cannot ask for more memory than the input is long.
        if (n > most)
            return Fail(std::string(what) + ": " + std::to_string(n) + " bytes, more than " +
                        std::to_string(most));
        if (n > left()) return Fail(std::string(what) + ": the file ends inside it");
        s.assign(in_.substr(at_, n));
        at_ += n;
        return true;
    }
    // Hands out a view into the input without copying, good only as long as the bytes behind it.
    bool Raw(std::string_view& s, uint64_t n, const char* what) {
        Field();
        if (n > left()) return Fail(std::string(what) + ": the file ends inside it");
        s = in_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    std::string_view in_;
    // origin_ is used in messages only; at_ and start_ count from the beginning of in_.
    size_t origin_, at_ = 0, start_ = 0;
    std::string why_;
};

// A varint of 1 announces the long form, an even one is twice the number of quarter pixels, and
// any other odd one is refused. 82 is 41 quarters, or 10.25 pixels.
bool ReadCoordinate(Bytes& b, float& v) {
    uint64_t c = 0;
    if (!b.Varint(c, "a pointer position")) return false;
    if (c == 1) {
        if (!b.Float(v, "a pointer position")) return false;
        // One spelling a position: those the short form holds come in it.
        if (InQuarters(v))
            return b.Fail("a pointer position in the long form that the short one holds");
        return true;
    }
    if (c & 1) return b.Fail("a pointer position of an unknown form");
    // Below this limit the quarters convert to float exactly, so the position comes back as it was
    // recorded.
    if ((c >> 1) >= static_cast<uint64_t>(kMaxQuarters))
        return b.Fail("a pointer position beyond " + std::to_string(int(kMaxQuarters / 4)) +
                      " pixels");
    v = static_cast<float>(c >> 1) / 4;
    return true;
}

// Keys in increasing byte order, each once: a table has one spelling.
bool NextKey(Bytes& b, std::string& key, const std::string& last, bool first, const char* what) {
    if (!b.String(key, kMaxReplayBytes, what)) return false;
    if (key.empty()) return b.Fail(std::string(what) + ": an empty key");
    // std::string compares chars as unsigned bytes, so the order does not hang on the locale or on
    // char being signed. An equal key is refused too, which rules out duplicates.
    if (!first && key <= last)
        return b.Fail(std::string(what) + ": " + Excerpt(key, 20) + " is not after " +
                      Excerpt(last, 20) + " (keys go in byte order, each once)");
    return true;
}

// One value of a table, as its type byte says: an int, a float, a string, or a flag in the
// remote settings (stored values have no flags).
template <typename Value>
bool ReadTableValue(Bytes& b, const char* what, Value& v) {
    uint8_t type = 0;
    if (!b.Byte(type, (std::string(what) + "'s type").c_str())) return false;
    switch (type) {
        case kInt: {
            int64_t x = 0;
            // The bounds are those of a 32-bit int, so the cast below loses nothing.
            if (!b.Signed(x, INT32_MIN, INT32_MAX, what)) return false;
            v = static_cast<int>(x);
            return true;
        }
        case kFloat: {
            float f = 0;
            if (!b.Float(f, what)) return false;
            v = f;
            return true;
        }
        case kString: {
            std::string text;
            if (!b.String(text, kMaxReplayBytes, what)) return false;
            v = std::move(text);
            return true;
        }
        case kBool:
            // Compiled for remote settings only. For stored values type 3 leaves the switch and is
            // refused as unknown, matching PutStoredValues, which never writes it.
            if constexpr (std::is_same_v<Value, RemoteSettings::Value>) {
                uint8_t x = 0;
                if (!b.Byte(x, what)) return false;
                if (x > 1) return b.Fail("a remote flag that is neither 0 nor 1");
                v = x == 1;
                return true;
            }
            break;
    }
    return b.Fail(std::string(what) + " of unknown type " + std::to_string(type));
}

// A table: its number of entries, then each key (in byte order, each once) and its value.
template <typename Value, typename Put>
bool ReadTable(Bytes& b, const char* count, const char* what, Put put) {
    uint64_t n = 0;
    // Nothing is reserved from the count, so one that is too high simply fails at the first key
    // that is not there. On failure put has already received the entries before the fault.
    if (!b.Whole(n, 0, kMaxTableEntries, count)) return false;
    std::string last;
    for (uint64_t i = 0; i < n; ++i) {
        std::string key;
        if (!NextKey(b, key, last, i == 0, what)) return false;
        Value v;
        if (!ReadTableValue(b, what, v)) return false;
        put(key, std::move(v));
        // The key is moved only after put has used it; the next round compares against it.
        last = std::move(key);
    }
    return true;
}

bool ReadRemoteValues(Bytes& b, RemoteSettings::Values& out) {
    return ReadTable<RemoteSettings::Value>(
        b, "the number of remote settings", "a remote setting",
        [&out](const std::string& key, RemoteSettings::Value v) {
            out.emplace(key, std::move(v));
        });
}

bool ReadStoredValues(Bytes& b, Prefs::Values& out) {
    return ReadTable<Prefs::Value>(
        b, "the number of stored values", "a stored value",
        [&out](const std::string& key, Prefs::Value v) { out.Set(key, std::move(v)); });
}

}  // namespace

// ---- events

void ReplayEventWriter::Add(const ReplayEvent& e) {
    // Events have to come in frame order: a lower frame than the last one would wrap to a huge
    // step. Events at frames 10, 10 and 13 give steps of 0 and 3 after the first.
    uint64_t step = static_cast<uint64_t>(e.frame - frame_);
    frame_ = e.frame;
    ++count_;
    // The marker is the single byte 19 (3 plus 4 << 2) and holds no step of its own. A screen
    // change needs none, as the reader takes it as before its frame anyway.
    if (e.beforeFrame && e.kind != ReplayEvent::Screen) {
        PutVarint(out_, kOther | kBefore << 2);  // a step of 0: the next event's
    }
    // A control seen for the first time gets the next free number, followed by its name; after
    // that the number alone is enough. The first control is written as 0 and its name, and its
    // next click has just 0. The reader rebuilds names_ the same way.
    auto name = [this](const std::string& control) {
        auto it = std::find(names_.begin(), names_.end(), control);
        PutVarint(out_, static_cast<uint64_t>(it - names_.begin()));
        if (it == names_.end()) {
            PutString(out_, control);
            names_.push_back(control);
        }
    };
    switch (e.kind) {
        case ReplayEvent::Touch:
            // The step starts at bit 2, so a touch down three frames after the last event is 1 +
            // 12 = 13. Steps up to 31 fit in one byte.
            PutVarint(out_, (e.pressed ? kTouchDown : kTouchUp) | step << 2);
            break;
        case ReplayEvent::Pointer:
            // Bit 2 holds pressed and the step starts at bit 3: a pressed pointer one frame on is
            // 2 + 4 + 8 = 14.
            PutVarint(out_, kPointer | uint64_t(e.pressed) << 2 | step << 3);
            PutCoordinate(out_, e.x);
            PutCoordinate(out_, e.y);
            break;
        case ReplayEvent::Click:
        case ReplayEvent::ClickSaid:
            // Bits 2 to 4 hold the kind and the step starts at bit 5: one frame on, a Click is 3 +
            // 32 = 35 and a ClickSaid 3 + 4 + 32 = 39.
            PutVarint(out_, kOther | (e.kind == ReplayEvent::Click ? kClick : kClickSaid) << 2 |
                                step << 5);
            name(e.control);
            break;
        case ReplayEvent::Screen:
            PutVarint(out_, kOther | kScreen << 2 | step << 5);
            PutVarint(out_, static_cast<uint64_t>(e.width));
            PutVarint(out_, static_cast<uint64_t>(e.height));
            break;
        case ReplayEvent::Remote:
            PutVarint(out_, kOther | kRemote << 2 | step << 5);
            PutVarint(out_, ZigZag(e.status));
            // Bit 0 says whether a table of values follows, so the reader must see this byte
            // before the table.
            out_.push_back(static_cast<char>((e.fromServer ? 1 : 0) | (e.changed ? 2 : 0)));
            if (e.fromServer) PutRemoteValues(out_, e.values);
            break;
    }
}

bool ReplayEventReader::Next(ReplayEvent& e, std::string* why) {
    // False means either the end or a fault. At the end why is left alone, and this is how
    // DecodeReplay tells the two apart.
    if (atEnd()) return false;
    // A new Bytes starts at each event, with an origin that makes its offsets count from the start
    // of the file. at_, frame_ and lastBefore_ change only once the event has passed every check.
    Bytes b(in_.substr(at_), origin_ + at_);
    auto fail = [&](const std::string& what) {
        // With an empty text this passes on the fault b already holds, as Fail keeps the first
        // one.
        b.Fail(what);
        if (why) *why = b.why();
        return false;
    };
    bool before = false;
    uint64_t head = 0;
    if (!b.Varint(head, "an event")) return fail("");
    if ((head & 3) == kOther && ((head >> 2) & 7) == kBefore) {
        // The step belongs to the event after the marker, so these bits must be zero here.
        if (head >> 5) return fail("a marker of an event before its frame with a frame step");
        before = true;
        if (b.left() == 0) return fail("a marker of an event before its frame with no event");
        if (!b.Varint(head, "an event")) return fail("");
        if ((head & 3) == kOther && ((head >> 2) & 7) == kScreen)
            return fail("a marker before a screen change, which always comes before its frame");
    }
    // Clears what an earlier call left, since an event sets only the fields of its own kind.
    e = ReplayEvent{};
    uint64_t kind = head & 3, step = 0;
    switch (kind) {
        case kTouchUp:
        case kTouchDown:
            e.kind = ReplayEvent::Touch;
            e.pressed = kind == kTouchDown;
            step = head >> 2;
            break;
        case kPointer:
            e.kind = ReplayEvent::Pointer;
            e.pressed = (head >> 2) & 1;
            step = head >> 3;
            if (!ReadCoordinate(b, e.x) || !ReadCoordinate(b, e.y)) return fail("");
            break;
        default: {
            step = head >> 5;
            uint64_t sub = (head >> 2) & 7;
            if (sub == kClick || sub == kClickSaid) {
                e.kind = sub == kClick ? ReplayEvent::Click : ReplayEvent::ClickSaid;
                uint64_t i = 0;
                if (!b.Varint(i, "a control")) return fail("");
                // A number below the size is a known name and one equal to it brings a new name. A
                // higher one skips a name, which the writer cannot produce.
                if (i < names_.size()) {
                    e.control = names_[i];
                } else if (i == names_.size()) {
                    if (!b.String(e.control, kMaxReplayBytes, "a control's name")) return fail("");
                    if (e.control.empty()) return fail("a control with an empty name");
                    // The writer would have used the number it already had, so a second naming is
                    // refused.
                    if (std::find(names_.begin(), names_.end(), e.control) != names_.end())
                        return fail("control " + Excerpt(e.control, 20) + " named twice");
                    names_.push_back(e.control);
                } else {
                    return fail("control number " + std::to_string(i) + " was never named");
                }
            } else if (sub == kScreen) {
                e.kind = ReplayEvent::Screen;
                uint64_t w = 0, h = 0;
                if (!b.Whole(w, 0, kMaxScreen, "a screen width") ||
                    !b.Whole(h, 0, kMaxScreen, "a screen height"))
                    return fail("");
                e.width = static_cast<int>(w);
                e.height = static_cast<int>(h);
                // Set without a marker, so the order check below treats a screen change like any
                // other event before its frame.
                before = true;
            } else if (sub == kRemote) {
                e.kind = ReplayEvent::Remote;
                int64_t status = 0;
                uint8_t flags = 0;
                if (!b.Signed(status, INT32_MIN, INT32_MAX, "a remote status") ||
                    !b.Byte(flags, "a remote completion"))
                    return fail("");
                if (flags > 3) return fail("a remote completion of unknown form");
                e.status = static_cast<int>(status);
                e.fromServer = flags & 1;
                e.changed = flags & 2;
                if (e.fromServer && !ReadRemoteValues(b, e.values)) return fail("");
            } else if (sub == kBefore) {
                // Reached only after one marker was consumed above, so this is the second in a
                // row.
                return fail("two markers of an event before its frame in a row");
            } else {
                return fail("an event of unknown kind " + std::to_string(sub));
            }
        }
    }
    if (!b.ok()) return fail("");
    // The step is held against kMaxFrames before the cast, because a head can carry a step so
    // large that the sum would overflow.
    if (step > kMaxFrames || frame_ + static_cast<long>(step) > frames_)
        return fail("an event after the last frame (" + std::to_string(frames_) + ")");
    long frame = frame_ + static_cast<long>(step);
    if (frame < 1) return fail("an event before the first frame");
    // Within a frame, the events before it come first.
    if (step == 0 && before && !lastBefore_)
        return fail("an event before frame " + std::to_string(frame) +
                    " after one in its input phase");
    e.frame = frame;
    e.beforeFrame = before;
    frame_ = frame;
    lastBefore_ = before;
    at_ += b.at();
    return true;
}

// ---- the file

uint32_t ReplayChecksum(std::string_view body) {
    // Takes the digest's first four bytes with the first one lowest, so PutFixed writes them to
    // the file in the digest's own order.
    Hash::Sha1Digest d = Hash::Sha1(body);
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

std::string EncodeReplay(const Replay& r) {
    std::string out(kReplayMagic, sizeof kReplayMagic);
    PutVarint(out, kReplayVersion);
    // The hash and the seed have a fixed width, as values spread over all bits would often be
    // longer as varints.
    PutFixed(out, r.content, 8);
    PutFixed(out, r.seed, 4);
    PutVarint(out, static_cast<uint64_t>(r.fps));
    PutVarint(out, static_cast<uint64_t>(r.frames));
    PutVarint(out, static_cast<uint64_t>(r.checkEvery));
    PutVarint(out, static_cast<uint64_t>(r.screenWidth));
    PutVarint(out, static_cast<uint64_t>(r.screenHeight));
    PutVarint(out, static_cast<uint64_t>(r.quality));
    PutVarint(out, static_cast<uint64_t>(r.startLevel));
    PutVarint(out, ZigZag(r.launch));
    PutStoredValues(out, r.stored);
    PutRemoteValues(out, r.remote);
    PutVarint(out, r.eventCount);
    PutVarint(out, r.events.size());
    out += r.events;
    // The number of checks is not written: the reader works it out as frames / checkEvery, so
    // r.checks must hold exactly that many.
    for (uint16_t c : r.checks) PutFixed(out, c, 2);
    out.append(reinterpret_cast<const char*>(r.trace.data()), r.trace.size());
    // Covers everything written before it, the tag and the version included, so it has to come
    // last.
    PutFixed(out, ReplayChecksum(out), 4);
    return out;
}

bool DecodeReplay(std::string_view bytes, Replay& out, std::string* why, bool checkSum) {
    auto refuse = [why](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (bytes.size() < sizeof kReplayMagic ||
        std::memcmp(bytes.data(), kReplayMagic, sizeof kReplayMagic) != 0)
        return refuse("not a replay file (it does not start with \"RFRP\")");
    uint64_t v = 0;
    {
        // The version is read before the checksum and the fields, so that a file of another format
        // is reported as such and not as damaged.
        Bytes head(bytes.substr(sizeof kReplayMagic), sizeof kReplayMagic);
        if (!head.Varint(v, "the format version")) return refuse("damaged: " + head.why());
        if (v != kReplayVersion)
            return refuse("replay format version " + std::to_string(v) +
                          "; this program reads version " + std::to_string(kReplayVersion));
    }
    // Room for the tag, at least one byte of version and the checksum; it also keeps the
    // subtraction below from wrapping.
    if (bytes.size() < sizeof kReplayMagic + 1 + 4)
        return refuse("damaged: the file ends before its checksum");
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    // Without checkSum only this comparison is skipped: the four bytes must still be there, and
    // the checks of the fields and events still run.
    if (checkSum) {
        uint32_t kept = 0;
        for (int i = 0; i < 4; ++i)
            kept |= uint32_t(static_cast<uint8_t>(bytes[body.size() + i])) << (8 * i);
        if (kept != ReplayChecksum(body))
            return refuse("damaged: its checksum does not match its bytes");
    }

    // Starts again at the first byte, so offsets in messages are those of the file. The tag and
    // the version are read once more just to get past them.
    Bytes b(body);
    std::string_view skip;
    b.Raw(skip, sizeof kReplayMagic, "the tag");
    b.Varint(v, "the format version");
    Replay r;
    auto whole = [&](auto& field, uint64_t lo, uint64_t hi, const char* what) {
        if (!b.Whole(v, lo, hi, what)) return false;
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);
        return true;
    };
    int64_t launch = 0;
    // The chain runs in the order of EncodeReplay and stops at the first fault. The seed is read
    // into v, so the comma expression moves it to its field before the next read overwrites v. A
    // checkEvery of at least 1 keeps the division below from dividing by zero.
    bool ok = b.Fixed(r.content, 8, "the content hash") && b.Fixed(v, 4, "the seed") &&
              (r.seed = static_cast<uint32_t>(v), true) &&
              whole(r.fps, 1, kMaxFps, "the frame rate") &&
              whole(r.frames, 1, kMaxFrames, "the number of frames") &&
              whole(r.checkEvery, 1, kMaxCheckEvery, "the frames between checks") &&
              whole(r.screenWidth, 0, kMaxScreen, "the screen width") &&
              whole(r.screenHeight, 0, kMaxScreen, "the screen height") &&
              whole(r.quality, 0, 2, "the quality level") &&
              whole(r.startLevel, 0, kMaxLevel, "the start level") &&
              b.Signed(launch, -kMaxLaunch, kMaxLaunch, "the launch date") &&
              ReadStoredValues(b, r.stored) && ReadRemoteValues(b, r.remote) &&
              b.Whole(r.eventCount, 0, UINT64_MAX, "the number of events");
    uint64_t eventBytes = 0;
    std::string_view events;
    ok = ok && b.Whole(eventBytes, 0, b.left(), "the length of the events") &&
         b.Raw(events, eventBytes, "the events");
    if (!ok) return refuse("damaged: " + b.why());
    r.launch = launch;
    r.events.assign(events);
    // Where the events begin in the file, for the offsets in the reader's messages; b stands just
    // past them here.
    size_t eventsAt = b.at() - events.size();

    // 150 frames with a check every 60 have 2 checks, so 4 bytes and the trace hash must remain.
    // The remainder has to match exactly, which rules out stray bytes and bounds the resize below
    // by the file's size.
    uint64_t checks = static_cast<uint64_t>(r.frames) / static_cast<uint64_t>(r.checkEvery);
    uint64_t rest = 2 * checks + r.trace.size();
    if (b.left() != rest)
        return refuse("damaged: byte " + std::to_string(b.at()) + ": " + std::to_string(b.left()) +
                      " bytes after the events, where " + std::to_string(r.frames) +
                      " frames with a check every " + std::to_string(r.checkEvery) + " need " +
                      std::to_string(rest));
    r.checks.resize(checks);
    for (uint16_t& c : r.checks) {
        // The remaining length has just been found exact, so this read and the trace hash below
        // cannot run short and their results are not looked at.
        b.Fixed(v, 2, "a check");
        c = static_cast<uint16_t>(v);
    }
    std::string_view trace;
    b.Raw(trace, r.trace.size(), "the trace hash");
    std::memcpy(r.trace.data(), trace.data(), r.trace.size());

    // The events, read through once: the player reads them again as it goes.
    ReplayEventReader reader(r.events, r.frames, eventsAt);
    ReplayEvent e;
    uint64_t n = 0;
    std::string bad;
    while (reader.Next(e, &bad)) ++n;
    // An empty text means the reader stopped at the end, not at a fault.
    if (!bad.empty()) return refuse("damaged: " + bad);
    if (n != r.eventCount)
        return refuse("damaged: the events hold " + std::to_string(n) + " entries, not the " +
                      std::to_string(r.eventCount) + " the file announces");
    // The first write to out, so a refused file leaves the caller's replay as it was.
    out = std::move(r);
    return true;
}

// ---- the content

uint64_t ContentHash(const std::string& dir, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string rel = fs::relative(entry.path(), dir, ec).generic_string();
        if (ec) break;
        // Only a folder of this name directly under dir is left out: deeper down, rel would hold
        // the folders above it.
        if (entry.is_directory(ec) && rel == "bundles-sample") {
            it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file(ec)) files.push_back(rel);
    }
    if (ec) {
        if (why) *why = dir + ": " + ec.message();
        return 0;
    }
    // Directory iteration has no set order, so without sorting the same files could give different
    // hashes.
    std::sort(files.begin(), files.end());
    Hash::Sha1Stream sha;
    for (const std::string& rel : files) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(dir + "/" + rel, bytes)) {
            if (why) *why = dir + "/" + rel + ": cannot be read";
            return 0;
        }
        // The path, a zero byte and the length come before the contents, so bytes cannot pass from
        // one part to another unnoticed: a file "a" holding "bc" hashes differently from a file
        // "ab" holding "c".
        std::string head = rel;
        head.push_back('\0');
        PutFixed(head, bytes.size(), 8);
        sha.Add(head);
        sha.Add(bytes.data(), bytes.size());
    }
    Hash::Sha1Digest d = sha.Digest();
    uint64_t h = 0;
    // The digest's first byte becomes the lowest, the order ContentHashText prints them in.
    for (int i = 0; i < 8; ++i) h |= uint64_t(d[i]) << (8 * i);
    return h;
}

std::string ContentHashText(uint64_t hash) {
    // In the order of the bytes: the first 16 digits of the SHA-1.
    char buf[17];
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator lands in buf[16].
    for (int i = 0; i < 8; ++i)
        std::snprintf(buf + 2 * i, 3, "%02x", static_cast<unsigned>((hash >> (8 * i)) & 0xff));
    return buf;
}

// ---- the launch date

int64_t LocalWallSeconds(int64_t unixSeconds) {
    // Breaks the time into local date and clock fields, then counts those as if they were UTC. In
    // a zone two hours ahead, 0 becomes 02:00 and so 7200. A time that cannot be converted comes
    // back unchanged.
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return unixSeconds;
    return static_cast<int64_t>(timegm(&tm));
}

int64_t UnixSecondsOfLocalWall(int64_t wallSeconds) {
    std::time_t t = static_cast<std::time_t>(wallSeconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return wallSeconds;
    // Lets mktime work out whether summer time applies; gmtime_r leaves 0 here, which would shift
    // summer dates by the zone's summer offset. In a zone two hours ahead, 7200 gives 0 again. A
    // clock time that occurs twice when clocks go back has two answers, and mktime picks one.
    tm.tm_isdst = -1;
    std::time_t local = std::mktime(&tm);
    return local == static_cast<std::time_t>(-1) ? wallSeconds : static_cast<int64_t>(local);
}

}  // namespace rf::app
