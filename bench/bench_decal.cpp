// Decal build cost: an ink splat on a ring segment of a few hundred triangles in a tower-like
// scene, the same on the game's own ring segments, and a decal over 64 x 64 terrain cells
// (8,192 triangles). Each case runs with the
// game's build (AppliquelBuilder: weld through a grid, clipping in fixed buffers) and with the
// plain reference (AppliquelReference: linear weld scan, a list per clipping pass); the
// Reference run reports "plain_over_fast", its time divided by the fast run's, both measured
// in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "AppliquelSystem/Appliquel.h"
#include "AppliquelSystem/AppliquelBuilder.h"
#include "AppliquelSystem/AppliquelReference.h"
#include "AppliquelSystem/AppliquellUtils.h"
#include "AppliquelSystem/MeshCreater.h"
#include "platform/Render.h"
#include "platform/Terrain.h"
#include "tower/RingSegmentMesh.h"

using namespace rf;

namespace {

// An annular sector like a ring segment: top, bottom, inner and outer walls and two end caps.
std::shared_ptr<Mesh> SegmentMesh(float inner, float outer, float height, float sweepDeg,
                                  int steps) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec3> v;
    std::vector<int> t;
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        int i = static_cast<int>(v.size());
        v.insert(v.end(), {a, b, c, d});
        t.insert(t.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    };
    for (int s = 0; s < steps; ++s) {
        float a0 = (sweepDeg * s / steps - sweepDeg / 2) * kDeg2Rad;
        float a1 = (sweepDeg * (s + 1) / steps - sweepDeg / 2) * kDeg2Rad;
        auto at = [](float r, float a, float y) {
            return Vec3{r * std::sin(a), y, r * std::cos(a)};
        };
        // Each face wound to face outwards (normals by the cross-product rule).
        quad(at(inner, a0, 0), at(outer, a0, 0), at(outer, a1, 0), at(inner, a1, 0));  // top, +y
        quad(at(inner, a0, -height), at(inner, a1, -height), at(outer, a1, -height),
             at(outer, a0, -height));
        quad(at(outer, a0, 0), at(outer, a0, -height), at(outer, a1, -height), at(outer, a1, 0));
        quad(at(inner, a0, 0), at(inner, a1, 0), at(inner, a1, -height), at(inner, a0, -height));
    }
    float a0 = -sweepDeg / 2 * kDeg2Rad, a1 = sweepDeg / 2 * kDeg2Rad;
    auto at = [](float r, float a, float y) { return Vec3{r * std::sin(a), y, r * std::cos(a)}; };
    quad(at(inner, a0, 0), at(outer, a0, 0), at(outer, a0, -height), at(inner, a0, -height));
    quad(at(inner, a1, 0), at(inner, a1, -height), at(outer, a1, -height), at(outer, a1, 0));
    m->SetVertices(std::move(v));
    m->triangles = std::move(t);
    return m;
}

std::shared_ptr<Texture> SquareTexture() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 64;
    t->pixels.assign(64 * 64 * 4, 255);
    return t;
}

struct DecalCase {
    Scene scene;
    Appliquel* decal = nullptr;
    int sourceTriangles = 0;

    DecalCase() {
        auto tex = SquareTexture();
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = tex;
        sprite->rect = {0, 0, 64, 64};
        auto mat = std::make_shared<Material>();
        mat->mainTexture = tex;
        SceneObject* box = scene.CreateObject("decal");
        decal = box->Add<Appliquel>();
        decal->Material = mat;
        decal->Sprite = sprite;
    }
};

// Fifteen rings of eight segments, 0.8 apart, like the visible part of a tower; the splat
// sits on a segment of the top ring where the ball lands, and its box also meets the
// neighbouring segments' bounds.
std::unique_ptr<DecalCase> SplatOnRingOf(std::shared_ptr<Mesh> seg) {
    auto c = std::make_unique<DecalCase>();
    c->sourceTriangles = static_cast<int>(seg->triangles.size() / 3);
    for (int ring = 0; ring < 15; ++ring) {
        SceneObject* r = c->scene.CreateObject("Ring" + std::to_string(ring));
        r->SetLocalPosition({0, -0.8f * ring, 0});
        for (int s = 0; s < 8; ++s) {
            SceneObject* o = c->scene.CreateObject("Segment", r);
            o->layer = 8;
            o->SetLocalRotation(FromEulerDeg({0, 45.0f * s, 0}));
            o->Add<MeshFilter>()->mesh = seg;
            o->Add<MeshRenderer>();
        }
    }
    SceneObject* box = c->decal->sceneObject();
    box->SetParent(c->scene.Find("Ring0")->child(0), false);
    box->SetPosition({0, 0.17f, 0.85f});
    box->SetLocalScale({0.5f, 0.5f, 0.5f});
    box->SetLocalRotation(FromEuler({kPi / 2, 0, 1.1f}));
    c->decal->LayerMask.value = 1u << 8;
    c->decal->MaxAngle = 60;
    return c;
}

// A segment of a few hundred triangles.
std::unique_ptr<DecalCase> SplatOnSegment() {
    return SplatOnRingOf(SegmentMesh(0.42f, 1.25f, 0.16f, 45, 36));
}

// The game's own eight-segment ring (content/tower.json "Seg8").
std::unique_ptr<DecalCase> SplatOnTowerRing() {
    RingSegmentParams p;
    p.innerRadius = 0.45f;
    p.outerRadius = 1.25f;
    p.height = 0.16f;
    p.sweepDeg = 45;
    p.gapDeg = 3;
    p.bevel = 0.03f;
    p.arcSteps = 6;
    return SplatOnRingOf(BuildRingSegmentMesh(p));
}

// A 129 x 129 heightmap, one world unit per cell, gently rolling; the decal box covers
// 64 x 64 cells and looks straight down.
std::unique_ptr<DecalCase> TerrainPatch() {
    auto c = std::make_unique<DecalCase>();
    auto data = std::make_shared<TerrainData>();
    data->size = {128, 4, 128};
    std::vector<float> h(129 * 129);
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x)
            h[static_cast<size_t>(z * 129 + x)] =
                0.5f + 0.1f * std::sin(x * 0.3f) * std::cos(z * 0.2f);
    data->SetHeights(129, 129, std::move(h));
    c->scene.CreateObject("Ground")->Add<Terrain>()->terrainData = data;
    SceneObject* box = c->decal->sceneObject();
    // Cell edges fall on whole world units; keep the box's faces off them by a hair so that it
    // spans exactly 64 cells per axis.
    box->SetPosition({64.0f, 2.0f, 64.0f});
    box->SetLocalRotation(FromEulerDeg({90, 0, 0}));
    box->SetLocalScale({63.9f, 63.9f, 4});
    return c;
}

std::map<std::string, double>& FastMicros() {
    static std::map<std::string, double> m;
    return m;
}

void RunBuild(benchmark::State& state, std::unique_ptr<DecalCase> (*make)(), const char* name,
              bool reference) {
    std::unique_ptr<DecalCase> c = make();
    MeshCreater builder(reference ? MeshCreater::Weld::LinearScan : MeshCreater::Weld::Grid);
    auto build = [&] {
        if (reference)
            AppliquelReference::Build(builder, *c->decal);
        else
            AppliquelBuilder::Build(builder, *c->decal);
    };
    build();  // warm: the mesh and the lists exist
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        build();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                     .count();
        benchmark::DoNotOptimize(builder.indices.data());
    }
    double mean = total / static_cast<double>(state.iterations());
    const Mesh* m = c->decal->sceneObject()->Get<MeshFilter>()->mesh.get();
    state.counters["decal_tris"] = static_cast<double>(m ? m->triangles.size() / 3 : 0);
    state.counters["decal_verts"] = static_cast<double>(m ? m->vertices.size() : 0);
    if (c->sourceTriangles) state.counters["segment_tris"] = c->sourceTriangles;
    if (!reference) {
        FastMicros()[name] = mean;
    } else if (auto it = FastMicros().find(name); it != FastMicros().end() && it->second > 0) {
        state.counters["plain_over_fast"] = mean / it->second;
    }
}

void BM_SplatOnSegment(benchmark::State& s) {
    RunBuild(s, SplatOnSegment, "splat", false);
}
void BM_SplatOnSegment_Reference(benchmark::State& s) {
    RunBuild(s, SplatOnSegment, "splat", true);
}
void BM_SplatOnTowerRing(benchmark::State& s) {
    RunBuild(s, SplatOnTowerRing, "tower", false);
}
void BM_SplatOnTowerRing_Reference(benchmark::State& s) {
    RunBuild(s, SplatOnTowerRing, "tower", true);
}
void BM_Terrain64x64(benchmark::State& s) {
    RunBuild(s, TerrainPatch, "terrain", false);
}
void BM_Terrain64x64_Reference(benchmark::State& s) {
    RunBuild(s, TerrainPatch, "terrain", true);
}

// The part of a splat's build spent finding its receivers among the tower's renderers.
void BM_SplatReceivers(benchmark::State& state) {
    std::unique_ptr<DecalCase> c = SplatOnSegment();
    for (auto _ : state) benchmark::DoNotOptimize(AppliquellUtils::GetAffectedObjects(*c->decal));
    state.counters["receivers"] =
        static_cast<double>(AppliquellUtils::GetAffectedObjects(*c->decal).size());
}

}  // namespace

BENCHMARK(BM_SplatReceivers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplatOnSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplatOnSegment_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplatOnTowerRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplatOnTowerRing_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain64x64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain64x64_Reference)->Unit(benchmark::kMicrosecond);
