/*
 * Turns the bytes of content files into meshes (JSON), textures (binary netpbm) and sounds (WAV).
 * Each decoder checks sizes and ranges before it reads or allocates by them, and reports a fault
 * by throwing a runtime_error, so a caller gets either a complete asset or an exception. The
 * texture and sound decoders name the byte offset of the fault through Fail, while the mesh
 * decoder names the JSON key where one is involved.
 */
#include "platform/AssetDecoders.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/Excerpt.h"
#include "core/Json.h"
#include "platform/Content.h"
#include "platform/Resources.h"

namespace rf::AssetDecoders {

namespace {

// Being noreturn, it can stand as the last statement of a branch or of a function that returns a
// value, as at the end of DecodeSound.
[[noreturn]] void Fail(size_t at, const std::string& what) {
    throw std::runtime_error("byte " + std::to_string(at) + ": " + what);
}

float Number(const Json& j, const char* what) {
    float v = 0;
    if (!j.is_number()) throw std::runtime_error(std::string(what) + ": expected numbers");
    if (!JsonFloat(j, v))
        throw std::runtime_error(std::string(what) + ": " + j.dump() +
                                 " is outside the range of a float");
    return v;
}

// N is the number of components each entry must have. A missing key gives an empty vector, just
// like an empty list, and DecodeMesh relies on that to treat normals and uv as optional.
template <class V, size_t N>
std::vector<V> Vectors(const Json& doc, const char* key) {
    std::vector<V> out;
    if (!doc.contains(key)) return out;
    const Json& list = doc[key];
    if (!list.is_array()) throw std::runtime_error(std::string(key) + ": expected a list");
    out.reserve(list.size());
    for (const Json& e : list) {
        if (!e.is_array() || e.size() != N)
            throw std::runtime_error(std::string(key) + ": expected [" +
                                     (N == 3 ? "x, y, z" : "u, v") + "] entries");
        if constexpr (N == 3)
            out.push_back({Number(e[0], key), Number(e[1], key), Number(e[2], key)});
        else
            out.push_back({Number(e[0], key), Number(e[1], key)});
    }
    return out;
}

// netpbm header token: skips white space and # comments.
struct Cursor {
    std::span<const uint8_t> b;
    size_t pos = 0;
    void SkipSpace() {
        while (pos < b.size()) {
            // The comment's line end is left in place and goes as white space on the next round.
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n') ++pos;
            } else if (std::isspace(b[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    }
    // Stops before the separator without consuming it, which lets DecodeTexture check the exact
    // byte ahead of the pixels. The cap of 64 bytes keeps a file without white space from being
    // copied whole into an error text. At the end of the input the result is empty.
    std::string Token() {
        SkipSpace();
        size_t start = pos;
        while (pos < b.size() && !std::isspace(b[pos]) && b[pos] != '#' && pos - start < 64) ++pos;
        return std::string(reinterpret_cast<const char*>(b.data() + start), pos - start);
    }
    int Int(const char* what, int lo, int hi) {
        // Spaces are skipped first so that the offset in an error points at the number itself and
        // not at the gap before it.
        size_t at = (SkipSpace(), pos);
        std::string t = Token();
        // Digits alone are accepted, so no sign gets through, and at most nine of them: 999999999
        // still fits an int, so stoi can't overflow.
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
            Fail(at, std::string("expected the ") + what);
        int v = std::stoi(t);
        if (v < lo || v > hi)
            Fail(at, std::string(what) + " " + t + " is outside " + std::to_string(lo) + ".." +
                         std::to_string(hi));
        return v;
    }
};

// Low byte first, as WAV stores it: the bytes 0x10 0x27 give 0x2710, which is 10000.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::shared_ptr<Mesh> DecodeMesh(std::span<const uint8_t> bytes) {
    // Checked before parsing, because the parsed document can take far more memory than its text.
    size_t limit = Content::CurrentLimits().fileBytes;
    if (bytes.size() > limit)
        throw std::runtime_error("larger than the limit of " + Resources::SizeText(limit));
    Json doc =
        ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!doc.is_object()) throw std::runtime_error("expected a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "vertices" && it.key() != "triangles" && it.key() != "normals" &&
            it.key() != "uv")
            throw std::runtime_error("unknown key " + Excerpt(it.key()));
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(Vectors<Vec3, 3>(doc, "vertices"));
    // The vertices are read first since their count bounds the triangle indices and fixes the
    // length of the normals and uv lists.
    size_t n = mesh->vertices.size();
    if (doc.contains("triangles")) {
        const Json& t = doc["triangles"];
        if (!t.is_array() || t.size() % 3 != 0)
            throw std::runtime_error("triangles: expected a list of 3 indices each");
        mesh->triangles.reserve(t.size());
        for (const Json& i : t) {
            // Compared as long long, so a huge index is refused here and not cut down to a
            // valid-looking int below. With 4 vertices, 0 to 3 pass.
            if (!i.is_number_integer() || i.get<long long>() < 0 ||
                i.get<long long>() >= static_cast<long long>(n))
                throw std::runtime_error("triangles: an index is not a vertex number 0.." +
                                         std::to_string(n) + " - 1");
            mesh->triangles.push_back(i.get<int>());
        }
    }
    mesh->normals = Vectors<Vec3, 3>(doc, "normals");
    mesh->uv = Vectors<Vec2, 2>(doc, "uv");
    if (!mesh->normals.empty() && mesh->normals.size() != n)
        throw std::runtime_error("normals: " + std::to_string(mesh->normals.size()) +
                                 " normals for " + std::to_string(n) + " vertices");
    if (!mesh->uv.empty() && mesh->uv.size() != n)
        throw std::runtime_error("uv: " + std::to_string(mesh->uv.size()) + " coordinates for " +
                                 std::to_string(n) + " vertices");
    // Comes after the triangles are filled in, since normals are worked out from the faces.
    // Normals given by the file are kept.
    if (mesh->normals.empty() && n > 0) mesh->RecalculateNormals();
    return mesh;
}

// Reads a P6 header (three fixed numbers, RGB) or a P7 header (named lines, RGB or RGBA) and then
// shares one path for the pixels, which come out as RGBA in both cases.
std::shared_ptr<Texture> DecodeTexture(std::span<const uint8_t> bytes) {
    Cursor c{bytes};
    std::string magic = c.Token();
    int w = 0, h = 0, depth = 3;
    if (magic == "P6") {
        w = c.Int("width", 1, kMaxTextureSide);
        h = c.Int("height", 1, kMaxTextureSide);
        // Read only to be checked: a maximum of 255 means one byte per sample, which the size sum
        // below depends on.
        c.Int("maximum value 255", 255, 255);
        // Exactly one byte is passed over. SkipSpace would be wrong here, as the first pixels may
        // themselves hold the values of a space or a "#".
        if (c.pos >= bytes.size() || !std::isspace(bytes[c.pos]))
            Fail(c.pos, "expected one space before the pixels");
        ++c.pos;
    } else if (magic == "P7") {
        std::string type;
        bool seen[4] = {};
        // The lines may come in any order, and a repeated one overrides the earlier value.
        // TUPLTYPE is optional, so it has no slot in seen.
        for (;;) {
            size_t at = (c.SkipSpace(), c.pos);
            std::string key = c.Token();
            if (key.empty()) Fail(at, "the header has no ENDHDR");
            if (key == "ENDHDR") break;
            int slot = key == "WIDTH"    ? 0
                       : key == "HEIGHT" ? 1
                       : key == "DEPTH"  ? 2
                       : key == "MAXVAL" ? 3
                                         : -1;
            if (key == "TUPLTYPE") {
                type = c.Token();
                continue;
            }
            if (slot < 0) Fail(at, "unknown header line " + Excerpt(key));
            seen[slot] = true;
            if (slot == 0) w = c.Int("width", 1, kMaxTextureSide);
            if (slot == 1) h = c.Int("height", 1, kMaxTextureSide);
            if (slot == 2) depth = c.Int("depth (3 or 4)", 3, 4);
            if (slot == 3) c.Int("maximum value 255", 255, 255);
        }
        if (!seen[0] || !seen[1] || !seen[2] || !seen[3])
            Fail(c.pos, "the header needs WIDTH, HEIGHT, DEPTH and MAXVAL");
        if (!type.empty() && type != (depth == 4 ? "RGB_ALPHA" : "RGB"))
            Fail(c.pos,
                 "tuple type " + Excerpt(type) + " does not match depth " + std::to_string(depth));
        if (c.pos >= bytes.size() || bytes[c.pos] != '\n')
            Fail(c.pos, "expected a line end after ENDHDR");
        ++c.pos;
    } else {
        Fail(0, "not a binary netpbm image (expected \"P6\" or \"P7\")");
    }
    size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(depth);
    // The match must be exact, so both missing and surplus bytes are refused. A 2x2 image of depth
    // 3 needs 12. This is also what keeps the copy loop inside the input.
    if (bytes.size() - c.pos != need)
        Fail(c.pos, std::to_string(bytes.size() - c.pos) + " bytes of pixels for a " +
                        std::to_string(w) + "x" + std::to_string(h) + " image of depth " +
                        std::to_string(depth) + " (" + std::to_string(need) + " expected)");
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    tex->pixels.resize(static_cast<size_t>(w) * h * 4);
    const uint8_t* src = bytes.data() + c.pos;
    // The rows are turned over, so the file's first row ends up last: with h = 2, row 0 is written
    // to row 1 and row 1 to row 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = src + (static_cast<size_t>(y) * w + x) * depth;
            uint8_t* d = tex->pixels.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = depth == 4 ? s[3] : 255;
        }
    return tex;
}

// Walks the chunks after the 12-byte header, skipping unknown ones, and returns at the first data
// chunk. Stereo is mixed down to a single channel.
std::shared_ptr<AudioClip> DecodeSound(std::span<const uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        Fail(0, "not a WAV file (no RIFF/WAVE header)");
    size_t pos = 12;
    int channels = 0, rate = 0;
    bool haveFormat = false;
    while (pos < b.size()) {
        if (b.size() - pos < 8) Fail(pos, "chunk header cut short");
        std::string id(reinterpret_cast<const char*>(b.data() + pos), 4);
        size_t len = U32(b.data() + pos + 4);
        size_t at = pos;
        pos += 8;
        // Compared with the bytes left and not as pos + len against the size, so a huge length
        // can't wrap around.
        if (len > b.size() - pos)
            Fail(at + 4, "chunk " + Excerpt(id) + " length " + std::to_string(len) +
                             " is larger than the " + std::to_string(b.size() - pos) +
                             " bytes left");
        const uint8_t* d = b.data() + pos;
        if (id == "fmt ") {
            if (len < 16) Fail(at, "format chunk shorter than 16 bytes");
            if (U16(d) != 1)
                Fail(pos, "only PCM samples are supported (format " + std::to_string(U16(d)) + ")");
            channels = U16(d + 2);
            rate = static_cast<int>(U32(d + 4));
            if (channels != 1 && channels != 2)
                Fail(pos + 2, std::to_string(channels) + " channels (1 or 2 supported)");
            // A stored rate above the int range turns negative in the cast and is caught by the
            // lower bound.
            if (rate < 1 || rate > 384000)
                Fail(pos + 4, "sample rate " + std::to_string(rate) + " is out of range");
            if (U16(d + 14) != 16)
                Fail(pos + 14, std::to_string(U16(d + 14)) + "-bit samples (16 supported)");
            haveFormat = true;
        } else if (id == "data") {
            // The channel count from the format chunk sets the frame size; without it the division
            // below would be by zero.
            if (!haveFormat) Fail(at, "sample data before the format chunk");
            size_t frame = 2 * static_cast<size_t>(channels);
            if (len % frame != 0)
                Fail(at + 4, "data length " + std::to_string(len) + " is not whole sample frames");
            auto clip = std::make_shared<AudioClip>();
            clip->sampleRate = rate;
            clip->samples.resize(len / frame);
            for (size_t i = 0; i < clip->samples.size(); ++i) {
                const uint8_t* s = d + i * frame;
                int v = static_cast<int16_t>(U16(s));
                // The sum is formed in an int, so it can't overflow 16 bits: 30000 and 20000 give
                // 25000.
                if (channels == 2) v = (v + static_cast<int16_t>(U16(s + 2))) / 2;
                clip->samples[i] = static_cast<int16_t>(v);
            }
            return clip;
        }
        // A 5-byte chunk moves on by 6. If a last odd chunk lacks its padding, pos lands one past
        // the end and the loop test still stops.
        pos += len + (len & 1);  // chunks are padded to an even length
    }
    Fail(b.size(), "no sample data chunk");
}

}  // namespace rf::AssetDecoders
