#include "drivers/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "drivers/gl/GlApi.h"
#include "drivers/gl/GlShaders.h"
#include "drivers/gl/GlyphAtlas.h"
#include "platform/Render.h"

namespace rf::gl {

QualitySettings QualityFor(int level, float pixelRatio) {
    QualitySettings q;
    switch (std::clamp(level, 0, 2)) {
        case 0:
            q = {0.7f, 0, Quality::ParticleShare(0)};
            break;
        case 1:
            q = {0.85f, 2, Quality::ParticleShare(1)};
            break;
        default:
            q = {1.0f, 4, Quality::ParticleShare(2)};
            break;
    }
    if (pixelRatio > kSceneDensity) {
        q.resolutionScale *= kSceneDensity / pixelRatio;
        q.samples = 0;
    }
    return q;
}

std::string DescribeQuality(int level, float pixelRatio) {
    QualitySettings q = QualityFor(level, pixelRatio);
    auto pct = [](float f) {
        return std::to_string(static_cast<int>(std::lround(f * 100))) + " %";
    };
    return "level " + std::to_string(std::clamp(level, 0, 2)) + " (3D at " +
           pct(q.resolutionScale) + " resolution, " +
           (q.samples ? std::to_string(q.samples) + "x multisampling" : "no multisampling") + ", " +
           pct(q.particleShare) + " of the particles)";
}

namespace {

// Light and look of the scene, in the shader's terms.
constexpr float kKeyDir[3] = {0.36f, 0.82f, -0.45f};  // towards the key light: above, right, front
// Ambient: white from the sky and a soft grey from below, each a little tinted by the
// background at that end, so the rings sit in the level's colours.
constexpr float kSkyTint = 0.25f, kGroundTint = 0.35f;
constexpr float kGroundGrey = 0.55f;
// How much of a glowing particle's light adds to what is behind (1 all, 0 it covers).
constexpr float kGlowAdd = 0.6f;

GLuint Compile(GLenum stage, const std::string& src, std::string& err) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, bool es, std::string& err) {
    GLuint v = Compile(GL_VERTEX_SHADER, WithHeader(vs, es), err);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, WithHeader(fs, es), err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct MeshVertex {
    float pos[3];
    float normal[3];
};

struct Instance {
    float world[16];
    float color[4];
};

struct EffectVertex {
    float pos[3];
    float uv[2];
    float color[4];
    float mode[2];
};

struct UiVertex {
    float pos[2];
    float uv[2];
    float color[4];
    float shape[4];
    float params[4];
};

enum EffectShape { kSoft = 0, kRibbon = 1, kChip = 2, kShadow = 3, kDecal = 4 };
enum UiMode { kRect = 0, kGlyph = 1, kSprite = 2 };

// A streaming vertex buffer: refilled every frame.
struct Stream {
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;
    // Makes the buffer and its vertex array, left bound for the attributes to be set.
    void Create() {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    }
    void Upload(const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

void Attrib(GLuint index, int count, size_t stride, size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

void Put(float* dst, ColorRGBA c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

// UTF-8 to code points; bad bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t& i, size_t end) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= end || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Which way a mesh's outside winds, so that its inside can be culled: +1 when it is closed
// (every edge joins two triangles that run along it in opposite directions, vertices at the
// same place counting as one) and its triangles wind counter-clockwise seen from outside, -1
// when closed and wound the other way, 0 when open (both sides may show).
int ClosedWinding(const std::vector<MeshVertex>& verts, const std::vector<GLuint>& idx) {
    // Places on a grid a hundred-thousandth of the mesh's size: the seam of a swept shape
    // meets its start at sin and cos of angles a turn apart, which differ in the last bits.
    float size = 0;
    for (const MeshVertex& v : verts)
        for (float c : v.pos) size = std::max(size, std::abs(c));
    if (!(size > 0) || !std::isfinite(size)) return 0;
    const float cell = size * 1e-5f;
    struct Key {
        int32_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
                   (static_cast<size_t>(k.z) * 83492791u);
        }
    };
    auto grid = [&](float c) { return static_cast<int32_t>(std::lround(c / cell)); };
    std::unordered_map<Key, uint32_t, KeyHash> places;
    std::vector<uint32_t> place(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Key k{grid(verts[i].pos[0]), grid(verts[i].pos[1]), grid(verts[i].pos[2])};
        place[i] = places.emplace(k, static_cast<uint32_t>(places.size())).first->second;
    }
    std::unordered_map<uint64_t, int> edges;  // directed, from place to place
    double volume = 0, scale = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        uint32_t a = place[idx[t]], b = place[idx[t + 1]], c = place[idx[t + 2]];
        if (a == b || b == c || c == a) continue;  // no area, nothing drawn
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
            if (++edges[(uint64_t{from} << 32) | to] > 1) return 0;
        const float* p0 = verts[idx[t]].pos;
        const float* p1 = verts[idx[t + 1]].pos;
        const float* p2 = verts[idx[t + 2]].pos;
        Vec3 v0{p0[0], p0[1], p0[2]}, v1{p1[0], p1[1], p1[2]}, v2{p2[0], p2[1], p2[2]};
        volume += Dot(v0, Cross(v1, v2));
        scale += Length(v0) * Length(Cross(v1 - v0, v2 - v0));
    }
    if (edges.empty()) return 0;
    for (const auto& [e, n] : edges)
        if (!edges.count((e << 32) | (e >> 32))) return 0;
    if (std::abs(volume) <= 1e-6 * scale) return 0;  // flat: both sides face somewhere
    return volume > 0 ? 1 : -1;
}

// The sign of the determinant of the whole matrix (of its upper 3 x 3 when affine): negative
// when it mirrors.
float Det3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}
float Det4(const Mat4& m) {
    float d = 0;
    for (int c = 0; c < 4; ++c) {
        Mat4 minor;  // the 3 x 3 left without column c and row 3, in the top left
        for (int cc = 0, k = 0; cc < 4; ++cc) {
            if (cc == c) continue;
            for (int r = 0; r < 3; ++r) minor.m[k][r] = m.m[cc][r];
            ++k;
        }
        float sign = ((c + 3) % 2 == 0) ? 1.0f : -1.0f;
        d += sign * m.m[c][3] * Det3(minor);
    }
    return d;
}

// The view's six planes from the view-projection matrix (a point p is inside a plane when
// Dot(normal, p) + d >= 0), normals of unit length.
struct Frustum {
    Vec3 normal[6];
    float d[6];
    explicit Frustum(const Mat4& vp) {
        auto row = [&](int r) {
            return std::array<float, 4>{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]};
        };
        std::array<float, 4> w = row(3);
        for (int i = 0; i < 6; ++i) {
            std::array<float, 4> a = row(i / 2);
            float s = (i % 2 == 0) ? 1.0f : -1.0f;
            Vec3 n{w[0] + s * a[0], w[1] + s * a[1], w[2] + s * a[2]};
            float len = Length(n);
            float k = len > 0 ? 1 / len : 0;
            normal[i] = n * k;
            d[i] = (w[3] + s * a[3]) * k;
        }
    }
    // False only when the sphere lies wholly outside one of the planes.
    bool MayShow(Vec3 center, float radius) const {
        for (int i = 0; i < 6; ++i)
            if (Dot(normal[i], center) + d[i] < -radius) return false;
        return true;
    }
};

}  // namespace

struct GlRenderer::Impl {
    bool es = false;
    GLuint meshProgram = 0, gradientProgram = 0, copyProgram = 0, effectProgram = 0, uiProgram = 0;
    GLint uMeshViewProj = -1, uCamera = -1, uKeyDir = -1, uSky = -1, uGround = -1, uFog = -1,
          uFogBottom = -1, uFogTop = -1, uViewportHeight = -1, uGlossy = -1;
    GLint uGradBottom = -1, uGradTop = -1, uCopyImage = -1;
    GLint uEffectViewProj = -1, uEffectTexture = -1;
    GLint uUiScreen = -1, uUiFont = -1, uUiSprite = -1;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    Stream effects, ui;
    GLuint fontTexture = 0, whiteTexture = 0;
    GlyphAtlas atlas;
    uint32_t atlasGeneration = ~0u;

    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        int winding = 0;  // ClosedWinding: 0 open
        uint32_t revision = 0;
        long lastUsed = 0;
    };
    std::unordered_map<uint64_t, GpuMesh> meshes;
    struct GpuTexture {
        GLuint tex = 0;
        uint32_t revision = 0;
        long lastUsed = 0;
    };
    std::unordered_map<uint64_t, GpuTexture> textures;
    long frame = 0;

    // The 3D part's framebuffers, when it renders below full size or multisampled: it draws
    // into sceneFbo; a multisampled image is resolved into resolveFbo; image, the colour of
    // the one that is not multisampled, is drawn over the window (none when a multisampled
    // image of the window's size is resolved straight into it).
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint resolveFbo = 0, image = 0;
    int fboW = 0, fboH = 0, fboSamples = -1;
    int maxSamples = 0;  // the context's
    int maxSide = 0;     // the largest drawing a side (kMaxDrawableSide or the context's limits)
    // The frame, when the window is larger than the game draws: everything is drawn into it
    // and it is then scaled over the window. target is the framebuffer that stands for the
    // window (0, or frameFbo).
    GLuint frameFbo = 0, frameTex = 0, target = 0;
    int frameW = 0, frameH = 0;

    // Scratch lists kept between frames.
    struct Group {
        uint64_t meshId;
        Shading shading;
        bool mirrored;  // the world matrices turn the mesh inside out
        size_t first, count;
    };
    std::vector<const DrawMesh*> opaque;
    // By index in the draw list: squared distance to the camera, and whether the world matrix
    // mirrors.
    std::vector<float> depths;
    std::vector<char> mirrors;
    std::vector<Instance> instances;
    std::vector<Group> groups;
    std::vector<EffectVertex> effectVerts;
    struct EffectBatch {
        GLuint texture;
        size_t first, count;
    };
    std::vector<EffectBatch> effectBatches;
    std::vector<UiVertex> uiVerts;
    struct UiBatch {
        GLuint sprite;
        size_t first, count;
    };
    std::vector<UiBatch> uiBatches;

    ~Impl() {
        for (auto& [id, m] : meshes) FreeMesh(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
        FreeTargets();
        FreeFrame();
        GLuint progs[] = {meshProgram, gradientProgram, copyProgram, effectProgram, uiProgram};
        for (GLuint p : progs)
            if (p) glDeleteProgram(p);
        GLuint vaos[] = {emptyVao, effects.vao, ui.vao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[] = {instanceVbo, effects.vbo, ui.vbo};
        glDeleteBuffers(3, bufs);
        GLuint texs[] = {fontTexture, whiteTexture};
        glDeleteTextures(2, texs);
    }

    static void FreeMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[] = {m.vbo, m.ebo};
        glDeleteBuffers(2, b);
    }

    void FreeFrame() {
        glDeleteFramebuffers(1, &frameFbo);
        glDeleteTextures(1, &frameTex);
        frameFbo = frameTex = target = 0;
        frameW = frameH = 0;
    }

    // Makes target the framebuffer the game's w x h drawing goes to: the window's own when it
    // has that size, else the frame.
    void BindFrame(int w, int h, int windowW, int windowH) {
        if (w >= windowW && h >= windowH) {
            if (frameFbo) FreeFrame();
            target = 0;
            return;
        }
        if (w != frameW || h != frameH) {
            FreeFrame();
            frameW = w;
            frameH = h;
            glGenFramebuffers(1, &frameFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
            glGenTextures(1, &frameTex);
            glBindTexture(GL_TEXTURE_2D, frameTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex,
                                   0);
        }
        target = frameFbo;
    }

    // The frame, scaled over the whole window.
    void PresentFrame(int windowW, int windowH) {
        if (!target) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, frameW, frameH, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void FreeTargets() {
        GLuint fbos[] = {sceneFbo, resolveFbo};
        glDeleteFramebuffers(2, fbos);
        GLuint rbs[] = {sceneColor, sceneDepth};
        glDeleteRenderbuffers(2, rbs);
        glDeleteTextures(1, &image);
        sceneFbo = resolveFbo = sceneColor = sceneDepth = image = 0;
        fboW = fboH = 0;
        fboSamples = -1;
    }

    std::string Init(const std::vector<std::string>& fonts) {
        std::string err;
        if (!(meshProgram = Link(kMeshVertex, kMeshFragment, es, err))) return err;
        if (!(gradientProgram = Link(kFullScreenVertex, kGradientFragment, es, err))) return err;
        if (!(copyProgram = Link(kFullScreenVertex, kCopyFragment, es, err))) return err;
        if (!(effectProgram = Link(kEffectVertex, kEffectFragment, es, err))) return err;
        if (!(uiProgram = Link(kUiVertex, kUiFragment, es, err))) return err;
        if (!atlas.Load(fonts, &err)) return err;

        uMeshViewProj = glGetUniformLocation(meshProgram, "uViewProj");
        uCamera = glGetUniformLocation(meshProgram, "uCamera");
        uKeyDir = glGetUniformLocation(meshProgram, "uKeyDir");
        uSky = glGetUniformLocation(meshProgram, "uSky");
        uGround = glGetUniformLocation(meshProgram, "uGround");
        uFog = glGetUniformLocation(meshProgram, "uFog");
        uFogBottom = glGetUniformLocation(meshProgram, "uFogBottom");
        uFogTop = glGetUniformLocation(meshProgram, "uFogTop");
        uViewportHeight = glGetUniformLocation(meshProgram, "uViewportHeight");
        uGlossy = glGetUniformLocation(meshProgram, "uGlossy");
        uGradBottom = glGetUniformLocation(gradientProgram, "uBottom");
        uGradTop = glGetUniformLocation(gradientProgram, "uTop");
        uCopyImage = glGetUniformLocation(copyProgram, "uImage");
        uEffectViewProj = glGetUniformLocation(effectProgram, "uViewProj");
        uEffectTexture = glGetUniformLocation(effectProgram, "uTexture");
        uUiScreen = glGetUniformLocation(uiProgram, "uScreen");
        uUiFont = glGetUniformLocation(uiProgram, "uFont");
        uUiSprite = glGetUniformLocation(uiProgram, "uSprite");

        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        GLint viewport[2] = {0, 0}, renderbuffer = 0, texture = 0;
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        maxSide = kMaxDrawableSide;
        for (GLint limit : {viewport[0], viewport[1], renderbuffer, texture})
            if (limit > 0) maxSide = std::min(maxSide, static_cast<int>(limit));

        effects.Create();
        Attrib(0, 3, sizeof(EffectVertex), offsetof(EffectVertex, pos));
        Attrib(1, 2, sizeof(EffectVertex), offsetof(EffectVertex, uv));
        Attrib(2, 4, sizeof(EffectVertex), offsetof(EffectVertex, color));
        Attrib(3, 2, sizeof(EffectVertex), offsetof(EffectVertex, mode));

        ui.Create();
        Attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
        Attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
        Attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
        Attrib(3, 4, sizeof(UiVertex), offsetof(UiVertex, shape));
        Attrib(4, 4, sizeof(UiVertex), offsetof(UiVertex, params));
        glBindVertexArray(0);

        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        atlas.ClearDirty();
        SetSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        SetSampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
        return {};
    }

    static void SetSampling(GLint filter, GLint wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    // ---- GPU copies of meshes and textures, uploaded again when their revision moves.

    GpuMesh& MeshFor(const DrawMesh& dm, FrameStats& st) {
        GpuMesh& g = meshes[dm.meshId];
        g.lastUsed = frame;
        if (g.vao && g.revision == dm.meshRevision) return g;
        const Mesh& m = *dm.mesh;
        std::vector<MeshVertex> verts(m.vertices.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            Vec3 p = m.vertices[i];
            Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::up();
            verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}};
        }
        std::vector<GLuint> idx;
        idx.reserve(m.triangles.size());
        for (int t : m.triangles)
            if (t >= 0 && static_cast<size_t>(t) < verts.size())
                idx.push_back(static_cast<GLuint>(t));
        idx.resize(idx.size() / 3 * 3);
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)),
                     verts.data(), GL_STATIC_DRAW);
        Attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, pos));
        Attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)),
                     idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(idx.size());
        g.winding = ClosedWinding(verts, idx);
        g.revision = dm.meshRevision;
        ++st.uploads;
        return g;
    }

    GLuint TextureFor(const Texture* t, uint64_t id, uint32_t revision, FrameStats& st) {
        if (!t || t->width <= 0 || t->height <= 0 ||
            t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
            return whiteTexture;
        GpuTexture& g = textures[id];
        g.lastUsed = frame;
        if (g.tex && g.revision == revision) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Row 0 is the bottom row, as GL expects.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.revision = revision;
        ++st.uploads;
        return g.tex;
    }

    // Drops the GPU copies of meshes and textures not drawn for a few seconds (splats come
    // and go).
    void Evict() {
        constexpr long kKeepFrames = 300;
        for (auto it = meshes.begin(); it != meshes.end();)
            if (frame - it->second.lastUsed > kKeepFrames) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        for (auto it = textures.begin(); it != textures.end();)
            if (frame - it->second.lastUsed > kKeepFrames) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
    }

    // ---- Render targets of the 3D part.

    // Samples the 3D part's multisampled target may hold: a 3840 x 2160 screen at 4x.
    static constexpr int64_t kMaxSceneSamples = int64_t{3840} * 2160 * 4;

    // Binds the framebuffer the 3D part draws into; 0 is the window's, when it has a depth
    // buffer and nothing is scaled or multisampled.
    void BindSceneTarget(int w, int h, const QualitySettings& q, bool windowDepth) {
        int sw = std::max(1, static_cast<int>(std::lround(w * q.resolutionScale)));
        int sh = std::max(1, static_cast<int>(std::lround(h * q.resolutionScale)));
        int samples = std::min(q.samples, maxSamples);
        // Multisampling within a budget of samples: a 4K screen keeps its 4x, a drawing near
        // the size limit goes without (8192 x 8192 at 4x would take 2 GB).
        while (samples > 0 && static_cast<int64_t>(sw) * sh * samples > kMaxSceneSamples)
            samples /= 2;
        if (samples == 1) samples = 0;
        if (sw == w && sh == h && samples == 0 && windowDepth && !target) {
            if (sceneFbo) FreeTargets();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            return;
        }
        if (sw != fboW || sh != fboH || samples != fboSamples) {
            FreeTargets();
            fboW = sw;
            fboH = sh;
            fboSamples = samples;
            glGenFramebuffers(1, &sceneFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
            if (samples == 0) {
                AttachImage(sw, sh);
            } else {
                glGenRenderbuffers(1, &sceneColor);
                glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          sceneColor);
            }
            glGenRenderbuffers(1, &sceneDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw,
                                             sh);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      sceneDepth);
            // A multisampled image is resolved at its own size before it is scaled; on OpenGL ES
            // (WebGL2) always, since there the window's framebuffer may differ in format (RGB8
            // against RGBA8), which a blit from a multisampled image refuses.
            if (samples > 0 && (sw != w || sh != h || es)) {
                glGenFramebuffers(1, &resolveFbo);
                glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
                AttachImage(sw, sh);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glViewport(0, 0, sw, sh);
    }

    // The colour texture of the bound framebuffer, filtered when it is drawn scaled up.
    void AttachImage(int w, int h) {
        glGenTextures(1, &image);
        glBindTexture(GL_TEXTURE_2D, image);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        SetSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    }

    // Puts the 3D part on the window's framebuffer, scaled up when it is smaller. The scaling
    // is a filtered draw rather than a blit, which the browser's software rasteriser (no GPU)
    // ran slower.
    void FinishSceneTarget(int w, int h) {
        if (!sceneFbo) return;
        if (resolveFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            glBlitFramebuffer(0, 0, fboW, fboH, 0, 0, fboW, fboH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (!image) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, fboW, fboH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(copyProgram);
        glUniform1i(uCopyImage, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, image);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    // ---- The 3D part.

    void DrawScene(const DrawList& l, FrameStats& st) {
        const Mat4 vp = l.camera.projection * l.camera.view;
        ColorRGBA bottom = l.clearColor, top = l.clearColor;
        bool gradient = false;
        for (const DrawMesh& m : l.meshes)
            if (m.shading == Shading::Gradient) {
                bottom = m.color0;
                top = m.color1;
                gradient = true;
            }
        glClearColor(bottom.r, bottom.g, bottom.b, 1);
#if RF_GLES
        glClearDepthf(1);
#else
        glClearDepth(1);
#endif
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        DrawOpaque(l, vp, bottom, top, st);
        if (gradient) {
            // Behind everything (at the far plane, which the depth clear leaves), so only the
            // pixels no mesh covered are shaded.
            glDepthMask(GL_FALSE);
            glUseProgram(gradientProgram);
            glUniform3f(uGradBottom, bottom.r, bottom.g, bottom.b);
            glUniform3f(uGradTop, top.r, top.g, top.b);
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glDepthMask(GL_TRUE);
            ++st.sceneCalls;
        }
        DrawEffects(l, vp, st);
    }

    void DrawOpaque(const DrawList& l, const Mat4& vp, ColorRGBA bottom, ColorRGBA top,
                    FrameStats& st) {
        opaque.clear();
        // Meshes wholly outside the view are left out: the tower's storeys below the screen
        // and the segments that flew off would cost their vertices for nothing.
        const Frustum view(vp);
        for (const DrawMesh& m : l.meshes) {
            if (!m.mesh || !(m.shading == Shading::Lit || m.shading == Shading::Glossy ||
                             m.shading == Shading::Unlit))
                continue;
            const Bounds& b = m.mesh->bounds();
            float scale = std::max({Length(m.world.GetColumn3(0)), Length(m.world.GetColumn3(1)),
                                    Length(m.world.GetColumn3(2))});
            if (view.MayShow(m.world.MultiplyPoint3x4(b.center), Length(b.extents) * scale))
                opaque.push_back(&m);
            else
                ++st.culled;
        }
        if (opaque.empty()) return;
        // Instances of one mesh and shading next to each other, nearest to the camera first, so
        // the depth test skips the hidden pixels of the ones behind before they are shaded.
        Vec3 eye = l.camera.position;
        depths.resize(l.meshes.size());
        mirrors.resize(l.meshes.size());
        for (const DrawMesh* m : opaque) {
            auto i = static_cast<size_t>(m - l.meshes.data());
            Vec3 d = m->world.MultiplyPoint3x4(m->mesh->bounds().center) - eye;
            depths[i] = Dot(d, d);
            mirrors[i] = Det3(m->world) < 0;
        }
        auto at = [&](const DrawMesh* m) { return static_cast<size_t>(m - l.meshes.data()); };
        std::stable_sort(opaque.begin(), opaque.end(), [&](const DrawMesh* a, const DrawMesh* b) {
            if (a->shading != b->shading) return a->shading < b->shading;
            if (a->meshId != b->meshId) return a->meshId < b->meshId;
            if (mirrors[at(a)] != mirrors[at(b)]) return mirrors[at(a)] < mirrors[at(b)];
            return depths[at(a)] < depths[at(b)];
        });
        instances.resize(opaque.size());
        groups.clear();
        for (size_t i = 0; i < opaque.size(); ++i) {
            const DrawMesh& m = *opaque[i];
            std::memcpy(instances[i].world, m.world.m, sizeof instances[i].world);
            Put(instances[i].color, m.color);
            bool mirrored = mirrors[at(&m)];
            if (groups.empty() || groups.back().meshId != m.meshId ||
                groups.back().shading != m.shading || groups.back().mirrored != mirrored)
                groups.push_back({m.meshId, m.shading, mirrored, i, 0});
            ++groups.back().count;
        }
        st.instances += static_cast<int>(opaque.size());
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t bytes = instances.size() * sizeof(Instance);
        if (bytes > instanceCapacity) {
            instanceCapacity = std::max(bytes, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

        glUseProgram(meshProgram);
        glUniformMatrix4fv(uMeshViewProj, 1, GL_FALSE, &vp.m[0][0]);
        Vec3 cam = l.camera.position;
        glUniform3f(uCamera, cam.x, cam.y, cam.z);
        Vec3 key = Normalize({kKeyDir[0], kKeyDir[1], kKeyDir[2]});
        glUniform3f(uKeyDir, key.x, key.y, key.z);
        ColorRGBA sky = Lerp(ColorRGBA::white(), top, kSkyTint);
        ColorRGBA ground = Lerp({kGroundGrey, kGroundGrey, kGroundGrey, 1}, bottom, kGroundTint);
        glUniform3f(uSky, sky.r, sky.g, sky.b);
        glUniform3f(uGround, ground.r, ground.g, ground.b);
        glUniform2f(uFog, l.camera.fogStart, l.camera.fogEnd);
        glUniform3f(uFogBottom, bottom.r, bottom.g, bottom.b);
        glUniform3f(uFogTop, top.r, top.g, top.b);
        GLint vpSize[4] = {};
        glGetIntegerv(GL_VIEWPORT, vpSize);
        glUniform1f(uViewportHeight, static_cast<float>(std::max(1, vpSize[3])));

        // A closed mesh shows only its outside. Seen through the camera's projection, which
        // may mirror, its outside winds the way it does in the mesh, or the other way when the
        // mesh's winding, the projection and the world matrices together mirror.
        bool projectionMirrors =
            Det4(vp) > 0;  // OpenGL's own projection mirrors (its determinant is negative)
        for (const Group& g : groups) {
            const DrawMesh& first = *opaque[g.first];
            GpuMesh& gm = MeshFor(first, st);
            if (gm.indexCount == 0) continue;
            if (gm.winding) {
                bool outsideCcw = ((gm.winding > 0) != projectionMirrors) != g.mirrored;
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                glFrontFace(outsideCcw ? GL_CCW : GL_CW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            glUniform1f(uGlossy, g.shading == Shading::Glossy ? 1.0f : 0.0f);
            glBindVertexArray(gm.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            size_t base = g.first * sizeof(Instance);
            for (int c = 0; c < 4; ++c)
                Attrib(static_cast<GLuint>(2 + c), 4, sizeof(Instance),
                       base + offsetof(Instance, world) + c * 16, 1);
            Attrib(6, 4, sizeof(Instance), base + offsetof(Instance, color), 1);
            glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(g.count));
            ++st.sceneCalls;
        }
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glBindVertexArray(0);
    }

    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, ColorRGBA col, float shape, float additive,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        // Premultiplied colour is formed in the shader; colours go in straight.
        EffectVertex va{{a.x, a.y, a.z}, {u0, v0}, {col.r, col.g, col.b, col.a}, {shape, additive}};
        EffectVertex vb = va, vc = va, vd = va;
        std::memcpy(vb.pos, &b, sizeof vb.pos);
        vb.uv[0] = u1;
        std::memcpy(vc.pos, &c, sizeof vc.pos);
        vc.uv[0] = u1;
        vc.uv[1] = v1;
        std::memcpy(vd.pos, &d, sizeof vd.pos);
        vd.uv[1] = v1;
        effectVerts.insert(effectVerts.end(), {va, vb, vc, va, vc, vd});
    }

    void DrawEffects(const DrawList& l, const Mat4& vp, FrameStats& st) {
        effectVerts.clear();
        effectBatches.clear();
        auto batch = [&](GLuint tex) {
            if (effectBatches.empty() || effectBatches.back().texture != tex)
                effectBatches.push_back({tex, effectVerts.size(), 0});
        };
        auto close = [&] {
            if (!effectBatches.empty())
                effectBatches.back().count = effectVerts.size() - effectBatches.back().first;
        };
        // Decals (ink splats), in world space, one batch per texture.
        for (const DrawMesh& m : l.meshes) {
            if (m.shading != Shading::Transparent || !m.mesh) continue;
            close();
            batch(TextureFor(m.texture, m.textureId, m.textureRevision, st));
            const Mesh& mesh = *m.mesh;
            for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    size_t vi = static_cast<size_t>(mesh.triangles[i + k]);
                    if (vi >= mesh.vertices.size()) continue;
                    Vec3 p = m.world.MultiplyPoint3x4(mesh.vertices[vi]);
                    Vec2 uv = vi < mesh.uv.size() ? mesh.uv[vi] : Vec2{};
                    effectVerts.push_back({{p.x, p.y, p.z},
                                           {uv.x, uv.y},
                                           {m.color.r, m.color.g, m.color.b, m.color.a},
                                           {static_cast<float>(kDecal), 0}});
                }
        }
        close();
        // Shadows, trails, particles: no texture, so they join the last batch.
        if (effectBatches.empty()) batch(whiteTexture);
        for (const DrawShadow& s : l.shadows) {
            float r = s.radius;
            Vec3 c = s.center;
            Quad(c + Vec3{-r, 0, -r}, c + Vec3{r, 0, -r}, c + Vec3{r, 0, r}, c + Vec3{-r, 0, r},
                 {0, 0, 0, s.opacity}, kShadow, 0);
        }
        Vec3 cam = l.camera.position;
        for (const DrawTrail& t : l.trails) {
            uint32_t n = t.pointCount;
            if (n < 2 || t.firstPoint + n > l.trailPoints.size()) continue;
            const Vec3* p = &l.trailPoints[t.firstPoint];
            // Newest point last: width and colour fade towards the oldest.
            auto side = [&](uint32_t i) {
                Vec3 a = p[i > 0 ? i - 1 : 0], b = p[i + 1 < n ? i + 1 : n - 1];
                Vec3 s = Normalize(Cross(b - a, cam - p[i]));
                float f = static_cast<float>(i) / static_cast<float>(n - 1);
                return s * (t.width * 0.5f * f);
            };
            for (uint32_t i = 0; i + 1 < n; ++i) {
                float f0 = static_cast<float>(i) / static_cast<float>(n - 1);
                float f1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
                Vec3 s0 = side(i), s1 = side(i + 1);
                ColorRGBA c0 = Lerp(t.endColor, t.startColor, f0),
                          c1 = Lerp(t.endColor, t.startColor, f1);
                EffectVertex v[4] = {
                    {{p[i].x - s0.x, p[i].y - s0.y, p[i].z - s0.z},
                     {f0, 0},
                     {c0.r, c0.g, c0.b, c0.a},
                     {kRibbon, 0}},
                    {{p[i].x + s0.x, p[i].y + s0.y, p[i].z + s0.z},
                     {f0, 1},
                     {c0.r, c0.g, c0.b, c0.a},
                     {kRibbon, 0}},
                    {{p[i + 1].x + s1.x, p[i + 1].y + s1.y, p[i + 1].z + s1.z},
                     {f1, 1},
                     {c1.r, c1.g, c1.b, c1.a},
                     {kRibbon, 0}},
                    {{p[i + 1].x - s1.x, p[i + 1].y - s1.y, p[i + 1].z - s1.z},
                     {f1, 0},
                     {c1.r, c1.g, c1.b, c1.a},
                     {kRibbon, 0}},
                };
                effectVerts.insert(effectVerts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
            }
        }
        // Billboards face the camera: its right and up axes are the view matrix's rows.
        const Mat4& view = l.camera.view;
        Vec3 right{view.m[0][0], view.m[1][0], view.m[2][0]};
        Vec3 up{view.m[0][1], view.m[1][1], view.m[2][1]};
        for (size_t i = 0; i < l.particles.size(); ++i) {
            const DrawParticle& q = l.particles[i];
            float h = q.size * 0.5f;
            Vec3 r = right * h, u = up * h;
            if (q.shard) {  // chips turn, each its own way
                float a = static_cast<float>(i) * 2.39996f + q.position.y * 9.0f;
                Vec3 r2 = r * std::cos(a) + u * std::sin(a), u2 = u * std::cos(a) - r * std::sin(a);
                r = r2;
                u = u2 * 0.6f;
            }
            Vec3 c = q.position;
            // Glowing particles half add and half cover, so fire stays orange over light
            // backgrounds.
            Quad(c - r - u, c + r - u, c + r + u, c - r + u, q.color, q.shard ? kChip : kSoft,
                 q.additive ? kGlowAdd : 0.0f);
        }
        close();
        if (effectVerts.empty()) return;
        effects.Upload(effectVerts.data(), effectVerts.size() * sizeof(EffectVertex));
        glUseProgram(effectProgram);
        glUniformMatrix4fv(uEffectViewProj, 1, GL_FALSE, &vp.m[0][0]);
        glUniform1i(uEffectTexture, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        glBindVertexArray(effects.vao);
        glActiveTexture(GL_TEXTURE0);
        for (const EffectBatch& b : effectBatches) {
            if (!b.count) continue;
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++st.sceneCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }

    // ---- Widgets.

    void UiRect(Rect r, ColorRGBA c, float radius, float radial, UiMode mode, float u0 = 0,
                float v0 = 0, float u1 = 1, float v1 = 1) {
        float hw = r.width * 0.5f, hh = r.height * 0.5f;
        auto vert = [&](float x, float y, float u, float v) {
            return UiVertex{{r.x + x, r.y + y},
                            {u, v},
                            {c.r, c.g, c.b, c.a},
                            {x - hw, y - hh, hw, hh},
                            {radius, static_cast<float>(mode), radial, 0}};
        };
        UiVertex a = vert(0, 0, u0, v0), b = vert(r.width, 0, u1, v0),
                 d = vert(r.width, r.height, u1, v1), e = vert(0, r.height, u0, v1);
        uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
    }

    void UiBatchFor(GLuint sprite) {
        if (!uiBatches.empty() && uiBatches.back().sprite == sprite) return;
        if (!uiBatches.empty()) uiBatches.back().count = uiVerts.size() - uiBatches.back().first;
        uiBatches.push_back({sprite, uiVerts.size(), 0});
    }

    void BuildWidgets(const DrawList& l, FrameStats& st) {
        uiVerts.clear();
        uiBatches.clear();
        for (const DrawWidget& w : l.widgets) {
            ColorRGBA c = w.color;
            Rect r = w.rect;
            if (w.pressed) {  // held down: a shade darker and a little smaller
                c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
                float k = 0.04f;
                r = {r.x + r.width * k * 0.5f, r.y + r.height * k * 0.5f, r.width * (1 - k),
                     r.height * (1 - k)};
            }
            if (w.kind == DrawWidget::Text) {
                BuildText(l, w, r);
                continue;
            }
            float radial = w.fillMethod == FillMethod::Radial ? Clamp01(w.fillAmount) : 1.0f;
            float u1 = 1;
            if (w.fillMethod == FillMethod::Horizontal) {
                float f = Clamp01(w.fillAmount);
                if (f <= 0) continue;
                r.width *= f;
                u1 = f;
            }
            if (w.fillMethod == FillMethod::Radial && radial <= 0) continue;
            if (w.sprite && w.sprite->texture) {
                const Texture* t = w.sprite->texture.get();
                // The texture's own id when the entry leaves it out.
                uint64_t id = w.spriteTextureId ? w.spriteTextureId : t->id();
                UiBatchFor(TextureFor(
                    t, id, w.spriteTextureId ? w.spriteTextureRevision : t->revision(), st));
                float tw = static_cast<float>(std::max(1, t->width)),
                      th = static_cast<float>(std::max(1, t->height));
                const Rect& sr = w.sprite->rect;
                // Texture rows run bottom up; the screen runs top down.
                float su0 = sr.x / tw, su1 = (sr.x + sr.width * u1) / tw;
                float sv0 = (sr.y + sr.height) / th, sv1 = sr.y / th;
                UiRect(r, c, w.cornerRadius, radial, kSprite, su0, sv0, su1, sv1);
            } else {
                UiBatchFor(whiteTexture);
                UiRect(r, c, w.cornerRadius, radial, kRect);
            }
        }
        if (!uiBatches.empty()) uiBatches.back().count = uiVerts.size() - uiBatches.back().first;
    }

    void BuildText(const DrawList& l, const DrawWidget& w, Rect r) {
        if (uiBatches.empty()) UiBatchFor(whiteTexture);
        int face = std::clamp(static_cast<int>(w.font), 0, atlas.faceCount() - 1);
        float px = std::max(1.0f, std::round(w.fontSize));
        GlyphAtlas::Metrics fm = atlas.MetricsOf(face, px);
        float lineH = fm.ascent - fm.descent + fm.lineGap;
        // Lines: (begin run, begin byte) to the next '\n'; measured first for alignment.
        struct Piece {
            size_t run, begin, end;  // bytes of l.text within one run
        };
        std::vector<std::vector<Piece>> lines(1);
        for (uint32_t k = 0; k < w.runCount; ++k) {
            size_t ri = w.firstRun + k;
            if (ri >= l.runs.size()) break;
            const TextRun& run = l.runs[ri];
            size_t b = run.begin,
                   e = std::min(l.text.size(), static_cast<size_t>(run.begin) + run.length);
            size_t start = b;
            for (size_t i = b; i < e; ++i)
                if (l.text[i] == '\n') {
                    lines.back().push_back({ri, start, i});
                    lines.emplace_back();
                    start = i + 1;
                }
            lines.back().push_back({ri, start, e});
        }
        auto measure = [&](const std::vector<Piece>& line) {
            float x = 0;
            uint32_t prev = 0;
            for (const Piece& p : line)
                for (size_t i = p.begin; i < p.end;) {
                    uint32_t cp = NextCodepoint(l.text, i, p.end);
                    if (prev) x += atlas.Kerning(face, prev, cp, px);
                    x += atlas.Get(face, cp, px).advance;
                    prev = cp;
                }
            return x;
        };
        float blockH = lineH * static_cast<float>(lines.size()) - fm.lineGap;
        float top = r.y;
        if (w.valign == TextVAlign::Middle)
            top = r.y + (r.height - blockH) * 0.5f;
        else if (w.valign == TextVAlign::Bottom)
            top = r.y + r.height - blockH;
        float y = std::round(top + fm.ascent);
        for (const auto& line : lines) {
            float width = measure(line);
            float x = r.x;
            if (w.align == TextAlign::Center)
                x = r.x + (r.width - width) * 0.5f;
            else if (w.align == TextAlign::Right)
                x = r.x + r.width - width;
            x = std::round(x);
            uint32_t prev = 0;
            for (const Piece& p : line) {
                ColorRGBA c = l.runs[p.run].color;
                if (w.pressed) c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
                for (size_t i = p.begin; i < p.end;) {
                    uint32_t cp = NextCodepoint(l.text, i, p.end);
                    if (prev) x += atlas.Kerning(face, prev, cp, px);
                    const GlyphAtlas::Glyph& g = atlas.Get(face, cp, px);
                    if (g.x1 > g.x0) {
                        float gx = std::round(x) + g.x0, gy = y + g.y0;
                        UiRect({gx, gy, g.x1 - g.x0, g.y1 - g.y0}, c, 0, 1, kGlyph, g.u0, g.v0,
                               g.u1, g.v1);
                    }
                    x += g.advance;
                    prev = cp;
                }
            }
            y += lineH;
        }
    }

    void DrawWidgets(const DrawList& l, int w, int h, FrameStats& st) {
        uint32_t gen = atlas.generation();
        BuildWidgets(l, st);
        if (atlas.generation() != gen) BuildWidgets(l, st);  // the atlas was refilled midway
        if (uiVerts.empty()) return;
        if (atlas.dirtyTo() > atlas.dirtyFrom()) {
            glBindTexture(GL_TEXTURE_2D, fontTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(
                GL_TEXTURE_2D, 0, 0, atlas.dirtyFrom(), GlyphAtlas::kSize,
                atlas.dirtyTo() - atlas.dirtyFrom(), GL_RED, GL_UNSIGNED_BYTE,
                atlas.pixels().data() + static_cast<size_t>(atlas.dirtyFrom()) * GlyphAtlas::kSize);
            atlas.ClearDirty();
            ++st.uploads;
        }
        ui.Upload(uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram);
        glUniform2f(uUiScreen, static_cast<float>(w), static_cast<float>(h));
        glUniform1i(uUiFont, 0);
        glUniform1i(uUiSprite, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glBindVertexArray(ui.vao);
        for (const UiBatch& b : uiBatches) {
            if (!b.count) continue;
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.sprite);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++st.uiCalls;
        }
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }
};

GlRenderer::GlRenderer(std::vector<std::string> fontFiles, bool es)
    : impl_(std::make_unique<Impl>()) {
    impl_->es = es;
    error_ = impl_->Init(fontFiles);
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Draw(const DrawList& l) {
    stats_ = {};
    if (!error_.empty() || l.width <= 0 || l.height <= 0) return;
    Impl& im = *impl_;
    ++im.frame;
    width_ = l.width;
    height_ = l.height;
    QualitySettings q = QualityFor(Quality::level(), pixelRatio_);
    im.BindFrame(l.width, l.height, std::max(windowW_, l.width), std::max(windowH_, l.height));
    im.BindSceneTarget(l.width, l.height, q, windowDepth_);
    im.DrawScene(l, stats_);
    im.FinishSceneTarget(l.width, l.height);
    im.DrawWidgets(l, l.width, l.height, stats_);
    im.PresentFrame(windowW_, windowH_);
    if (im.frame % 60 == 0) im.Evict();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->target);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom up.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::Finish() const {
    glFinish();
}

int GlRenderer::maxDrawableSide() const {
    return impl_->maxSide > 0 ? impl_->maxSide : kMaxDrawableSide;
}

void FitDrawable(int windowW, int windowH, int maxSide, int& w, int& h) {
    w = windowW;
    h = windowH;
    int longest = std::max(windowW, windowH);
    if (longest <= maxSide || maxSide <= 0) return;
    double scale = static_cast<double>(maxSide) / longest;
    w = std::clamp(static_cast<int>(std::lround(windowW * scale)), 1, maxSide);
    h = std::clamp(static_cast<int>(std::lround(windowH * scale)), 1, maxSide);
}

std::string GlRenderer::contextInfo() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

}  // namespace rf::gl
