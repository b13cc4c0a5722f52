/*
 * Keeps GPU copies of meshes and textures by id, uploading again only when an id is new or its
 * revision has changed. MeshFor and TextureFor stamp an entry with the current frame, and EndFrame
 * now and then drops those unused for long. A mesh is also examined at upload to learn whether it
 * is closed and which way it winds, for culling. Init makes the white texture that stands in for
 * unusable ones, so it must run before drawing. The GL context must be current throughout,
 * destruction included.
 */
#include "drivers/gl/GpuCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "drivers/gl/GlObjects.h"
#include "platform/Render.h"

namespace rf::gl {
namespace {

// Attributes 0 and 1 in MeshFor describe this layout to the mesh shader's aPos and aNormal, so the
// three change together.
struct MeshVertex {
    float pos[3];
    float normal[3];
};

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
    // An empty mesh, or one with its points all at the origin, would make the cell size zero and
    // the division in grid meaningless.
    if (!(size > 0) || !std::isfinite(size)) return 0;
    // Grid coordinates therefore stay within about 100000 either way, well inside 32 bits.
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
        // emplace leaves a known place alone and returns its number; a new place takes the next
        // number.
        place[i] = places.emplace(k, static_cast<uint32_t>(places.size())).first->second;
    }
    std::unordered_map<uint64_t, int> edges;  // directed, from place to place
    double volume = 0, scale = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        uint32_t a = place[idx[t]], b = place[idx[t + 1]], c = place[idx[t + 2]];
        // Triangles collapsed by the merging, as at the pole of a sphere, would otherwise add
        // edges that spoil the count.
        if (a == b || b == c || c == a) continue;  // no area, nothing drawn
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
            if (++edges[(uint64_t{from} << 32) | to] > 1) return 0;
        const float* p0 = verts[idx[t]].pos;
        const float* p1 = verts[idx[t + 1]].pos;
        const float* p2 = verts[idx[t + 2]].pos;
        Vec3 v0{p0[0], p0[1], p0[2]}, v1{p1[0], p1[1], p1[2]}, v2{p2[0], p2[1], p2[2]};
        // Six times the signed volume of the tetrahedron from the origin to the triangle. Over a
        // closed mesh the parts outside it cancel, and the sign tells the winding: (1,0,0),
        // (0,1,0), (0,0,1) gives +1, counter-clockwise seen from outside.
        volume += Dot(v0, Cross(v1, v2));
        // The largest size the term above could have, so the flatness test is relative and works
        // for tiny and huge meshes alike.
        scale += Length(v0) * Length(Cross(v1 - v0, v2 - v0));
    }
    // Nothing with an area was found, so there is no inside to cull.
    if (edges.empty()) return 0;
    // Swapping the halves of the key reverses the edge: 3 to 7 needs 7 to 3. One without its
    // partner is a border, so the mesh is open.
    for (const auto& [e, n] : edges)
        if (!edges.count((e << 32) | (e >> 32))) return 0;
    if (std::abs(volume) <= 1e-6 * scale) return 0;  // flat: both sides face somewhere
    return volume > 0 ? 1 : -1;
}

}  // namespace

GpuCache::~GpuCache() {
    for (auto& [id, m] : meshes_) Free(m);
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    glDeleteTextures(1, &white_);
}

void GpuCache::Init() {
    // White multiplies to no change, so a sprite or decal without a usable image shows its plain
    // vertex colour.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete.
    SetSampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
}

// Frees the GL objects only; a caller that goes on using the map must erase the entry itself.
void GpuCache::Free(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    GLuint b[] = {m.vbo, m.ebo};
    glDeleteBuffers(2, b);
}

const GpuCache::GpuMesh& GpuCache::MeshFor(const DrawMesh& dm, FrameStats& st) {
    // Creates an empty entry for a new id. The reference stays valid while other meshes are added,
    // until Evict erases the entry.
    GpuMesh& g = meshes_[dm.meshId];
    g.lastUsed = frame_;
    // A vao of zero marks an entry not uploaded yet. dm.mesh is read only past this point, so it
    // must be valid for a new or revised mesh.
    if (g.vao && g.revision == dm.meshRevision) return g;
    const Mesh& m = *dm.mesh;
    std::vector<MeshVertex> verts(m.vertices.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Vec3 p = m.vertices[i];
        // A vertex without a normal of its own gets one pointing up.
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::up();
        verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}};
    }
    std::vector<GLuint> idx;
    idx.reserve(m.triangles.size());
    for (int t : m.triangles)
        if (t >= 0 && static_cast<size_t>(t) < verts.size()) idx.push_back(static_cast<GLuint>(t));
    // Cuts the list to whole triangles: 8 indices become 6.
    idx.resize(idx.size() / 3 * 3);
    // A revised mesh keeps its object names and has only their contents replaced.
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
    // The element buffer binding is stored in the vertex array, so it has to happen while that is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)),
                 idx.data(), GL_STATIC_DRAW);
    // Unbound so that a later element buffer binding cannot change this mesh's.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    // Worked out once per upload from the indices actually sent, as walking the edges each frame
    // would be costly.
    g.winding = ClosedWinding(verts, idx);
    g.revision = dm.meshRevision;
    ++st.uploads;
    return g;
}

GLuint GpuCache::TextureFor(const Texture* t, uint64_t id, uint32_t revision, FrameStats& st) {
    // Checked before the map is touched, so an unusable texture leaves no entry. The product is
    // taken in size_t, where large sides do not overflow an int.
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
        return white_;
    GpuTexture& g = textures_[id];
    g.lastUsed = frame_;
    if (g.tex && g.revision == revision) return g.tex;
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    // This setting is shared by later uploads in the context, so it is set here rather than
    // assumed. RGBA rows are multiples of four bytes and need no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 is the bottom row, as GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels.data());
    // The upload replaces level 0 only, so the smaller levels are rebuilt each time.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.revision = revision;
    ++st.uploads;
    return g.tex;
}

void GpuCache::EndFrame() {
    // Sweeping both maps on one frame in 60 keeps the cost down; an entry may thus outlive its
    // limit by up to 59 frames.
    if (frame_ % 60 == 0) Evict();
}

void GpuCache::Evict() {
    // An entry last used in frame 100 survives the sweep at 360 (260 frames) and goes at 420
    // (320). If its id comes back, it is uploaded anew.
    constexpr long kKeepFrames = 300;
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            Free(it->second);
            // erase returns the next entry, so the loop steps forward itself only when it keeps
            // one.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    for (auto it = textures_.begin(); it != textures_.end();)
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

}  // namespace rf::gl
