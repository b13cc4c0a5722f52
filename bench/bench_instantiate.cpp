// Copying a template: one root and 10 children, 3 components each (a few tuned fields and a
// reference into the tree), 200 copies per iteration. Target: at most 1 ms for the 200.
//
// Measured (release preset, 15-core build machine, other builds running): about 920 us for
// the 200 copies (4.6 us a copy, most of it allocation); 1100 us before CopyTree took the
// tree's shape up front, searched the copy map sorted and reserved its lists.
#include <benchmark/benchmark.h>

#include "platform/Scene.h"

using namespace rf;

namespace {

struct Mover : ComponentOf<Mover> {
    float speed = 6;
    Vec3 direction{0, -1, 0};
    bool driving = false;
    Ref<SceneObject> target;
    void Fields(FieldVisitor& v) override {
        Field(v, "speed", speed);
        Field(v, "direction", direction);
        Field(v, "driving", driving);
        Field(v, "target", target);
    }
};

struct Painter : ComponentOf<Painter> {
    ColorRGBA color = ColorRGBA::red();
    float fade = 0.5f;
    std::string label = "segment";
    Ref<Mover> mover;
    void Fields(FieldVisitor& v) override {
        Field(v, "color", color);
        Field(v, "fade", fade);
        Field(v, "label", label);
        Field(v, "mover", mover);
    }
};

struct Counter : ComponentOf<Counter> {
    int count = 0;
    int limit = 10;
    Ref<SceneObject> root;
    void Fields(FieldVisitor& v) override {
        Field(v, "count", count);
        Field(v, "limit", limit);
        Field(v, "root", root);
    }
};

SceneObject* MakeTemplate(Scene& scene) {
    SceneObject* root = scene.CreateTemplate("Ring");
    std::vector<SceneObject*> all{root};
    for (int i = 0; i < 10; ++i) {
        SceneObject* c = scene.CreateObject("Part" + std::to_string(i), root);
        c->SetLocalPosition({static_cast<float>(i), 0, 0});
        all.push_back(c);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        Mover* m = all[i]->Add<Mover>();
        m->target = all[(i + 1) % all.size()];
        all[i]->Add<Painter>()->mover = m;
        all[i]->Add<Counter>()->root = root;
    }
    return root;
}

void BM_Instantiate200(benchmark::State& state) {
    Scene scene;
    SceneObject* tmpl = MakeTemplate(scene);
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject* holder = scene.CreateObject("Holder");
        state.ResumeTiming();
        for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(scene.Instantiate(tmpl, holder));
        state.PauseTiming();
        scene.DestroyImmediate(holder);
        scene.Frame(0.0f, 0.0f);  // frees the copies
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

}  // namespace
