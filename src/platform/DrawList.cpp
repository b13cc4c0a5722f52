/*
 * Turns the scene's current state into the flat lists a renderer draws for one frame.
 * BuildDrawList resets the list and sets its size and quality, then a Builder picks the camera and
 * walks the object tree once, adding meshes, particles and trails where each object is drawn.
 * Transparent meshes, shadows and debris follow after the walk, because they depend on what it
 * collected, and widgets go last. What must survive between frames, such as held bodies, debris
 * and the chosen camera, sits in the scene's FrameHistory. Building also advances the particle and
 * trail simulations, so it is more than a read of the scene.
 */
#include "platform/DrawList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/FrameHistory.h"
#include "platform/ParticleSim.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace rf {

// Empties the containers instead of replacing them, so a list reused for each frame can keep its
// storage.
void DrawList::Clear() {
    width = height = 0;
    qualityLevel = 2;
    clearColor = {};
    camera = {};
    meshes.clear();
    particles.clear();
    trails.clear();
    trailPoints.clear();
    shadows.clear();
    widgets.clear();
    runs.clear();
    text.clear();
}

namespace {

// The tower fades into the background between these view distances (world units): the
// camera stands about 7.5 from the ball, so the rings a few storeys below it stay clear.
constexpr float kFogStart = 10.0f;
constexpr float kFogEnd = 17.0f;
// A body that breaks free (a smashed segment) pops: it swells by this share and settles
// back within this many seconds, and throws off this many chips in its colour.
constexpr float kPopScale = 0.22f;
constexpr float kPopTime = 0.14f;
constexpr int kShardsPerBody = 5;
// Shadows: looked for this far under the caster (world units), at most this dark.
constexpr float kShadowReach = 2.0f;
constexpr float kShadowOpacity = 0.4f;
// The halo of a burning emitter: its particle size times this, at this opacity.
constexpr float kGlowSize = 8.0f;
constexpr float kGlowOpacity = 0.55f;
// A mesh inside such a fire (the ball) burns white-hot: it takes on this share of a white
// with a warm cast, whatever its own colour, so fire reads on every palette.
constexpr float kBurnTint = 0.9f;
constexpr ColorRGBA kWhiteHot{1, 0.97f, 0.88f, 1};
// Share of a flame's life spent white-hot.
constexpr float kHotShare = 0.2f;
// Deep red that fire particles cool towards as they age.
constexpr ColorRGBA kEmber{0.9f, 0.12f, 0.04f, 1};

// No material and an unknown shader name both fall back to Lit, which also makes the mesh a
// surface that shadows can fall on.
Shading ShadingOf(const Material* m) {
    if (!m) return Shading::Lit;
    const std::string& s = m->shader;
    if (s == "glossy") return Shading::Glossy;
    if (s == "unlit") return Shading::Unlit;
    if (s == "transparent") return Shading::Transparent;
    if (s == "ghost") return Shading::Ghost;
    if (s == "background_gradient") return Shading::Gradient;
    return Shading::Lit;
}

// Matrices are indexed [column][row]. Depth runs from -1 at the near plane to 1 at the far one:
// with n = 1 and f = 3 the terms are -2 and -3, so z = -1 gives -1 / 1 and z = -3 gives 3 / 3. The
// clip w is -z, which is why m[3][3] must be cleared.
Mat4 Perspective(float fovDeg, float aspect, float n, float f) {
    Mat4 p;
    float k = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
    p.m[0][0] = k / aspect;
    p.m[1][1] = k;
    p.m[2][2] = (f + n) / (n - f);
    p.m[2][3] = -1;
    p.m[3][2] = 2 * f * n / (n - f);
    p.m[3][3] = 0;
    return p;
}

// The scene's cameras look along their +z; view space looks along -z.
Mat4 ViewOf(const Mat4& cameraWorld) {
    Mat4 flip;
    flip.m[2][2] = -1;
    // The flip is applied after the inverse: a point 5 units ahead of the camera is at z = 5 in
    // its own frame and becomes -5.
    return flip * cameraWorld.Inverse();
}

// The six planes of a view-projection matrix; a box is outside when it lies wholly behind one.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Mat4& vp) {
        // Swaps the indices, since a plane is built from matrix rows while storage is by column.
        auto row = [&](int r, int c) { return vp.m[c][r]; };
        for (int i = 0; i < 6; ++i) {
            int axis = i / 2;
            float sign = (i % 2) ? -1.0f : 1.0f;
            // Each pair of planes comes from -w <= x, y or z <= w: row 3 plus the axis row for the
            // lower side, minus it for the upper. The planes are not normalised, which does no
            // harm in Visible, where both sides of the comparison scale alike.
            for (int c = 0; c < 4; ++c) planes[i][c] = row(3, c) + sign * row(axis, c);
        }
    }
    bool Visible(const Bounds& b) const {
        for (const auto& p : planes) {
            float d = p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3];
            // The box's half-size measured along the plane's normal. With d = -3 and r = 2 the
            // whole box is behind the plane; with r = 4 part of it reaches over and it is kept. A
            // box outside near a frustum corner may still pass.
            float r = std::fabs(p[0]) * b.extents.x + std::fabs(p[1]) * b.extents.y +
                      std::fabs(p[2]) * b.extents.z;
            if (d + r < 0) return false;
        }
        return true;
    }
};

bool IsHeld(const RigidBody& b) {
    // Every freeze bit must be set; a body frozen in part counts as dynamic, and a kinematic body
    // is neither held nor dynamic.
    return !b.isKinematic && (b.constraints & kFreezeAll) == kFreezeAll;
}
bool IsDynamic(const RigidBody& b) {
    return !b.isKinematic && (b.constraints & kFreezeAll) != kFreezeAll;
}

Mat4 Translation(Vec3 t) {
    Mat4 m;
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

// Nearest hit of the ray from o along d (both in the mesh's frame), as the ray's parameter.
bool RayMesh(const Mesh& mesh, Vec3 o, Vec3 d, float& best) {
    // Solves for the hit point's barycentric coordinates u and w in each triangle. best is both
    // input and output: the caller sets the farthest k it accepts, and only a nearer hit lowers
    // it.
    bool hit = false;
    const std::vector<Vec3>& v = mesh.vertices;
    const std::vector<int>& t = mesh.triangles;
    // Written as i + 2 < size so that an empty list cannot underflow and an incomplete last triple
    // is ignored. The indices themselves are not checked against the vertices.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])],
             c = v[static_cast<size_t>(t[i + 2])];
        Vec3 e1 = b - a, e2 = c - a;
        Vec3 p = Cross(d, e2);
        float det = Dot(e1, p);
        // A near-zero determinant means the ray runs along the triangle's plane or the triangle
        // has no area. The absolute value lets hits from either side through.
        if (std::fabs(det) < 1e-9f) continue;
        float inv = 1 / det;
        Vec3 s = o - a;
        float u = Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vec3 q = Cross(s, e1);
        float w = Dot(d, q) * inv;
        if (w < 0 || u + w > 1) continue;
        float k = Dot(e2, q) * inv;
        if (k > 0 && k < best) {
            best = k;
            hit = true;
        }
    }
    return hit;
}

class Builder {
public:
    // The list's qualityLevel must already be set, as the particle share is taken from it here.
    // history_ is declared ahead of the reference members because they are bound to lists inside
    // it.
    Builder(Scene& scene, DrawList& out, float interpolation)
        : scene_(scene),
          out_(out),
          history_(scene.frameHistory()),
          t_(interpolation),
          frame_(scene.frameCount()),
          now_(scene.time()),
          share_(Quality::ParticleShare(out.qualityLevel)),
          transparent_(history_.builder.transparent),
          casters_(history_.builder.casters),
          receivers_(history_.builder.receivers),
          emitters_(history_.builder.emitters),
          trails_(history_.builder.trails),
          camera_(history_.builder.camera) {}

    void Build() {
        Camera* cam = FindCamera();
        // Without a camera nothing below runs, so particles and trails do not advance in this
        // frame either.
        if (!cam) return;
        SetCamera(*cam);
        // Walk records the held bodies between this call and EndHeldList, and in the same pass
        // asks WasHeld to spot a body that has just come free.
        history_.BeginHeldList();
        // emitters_ and trails_ are missing here because Walk empties them itself after each
        // object.
        transparent_.clear();
        casters_.clear();
        receivers_.clear();
        for (const auto& root : scene_.roots()) Walk(root.get(), nullptr);
        history_.EndHeldList();
        // Appended at the end so that blended meshes follow the opaque ones in the list, and so
        // that the indices kept in casters_ and receivers_ remain right.
        out_.meshes.insert(out_.meshes.end(), transparent_.begin(), transparent_.end());
        // Waits for the whole walk, since a surface may come later in the tree than the mesh that
        // casts onto it.
        AddShadows();
        // After the walk, so shards thrown by bodies that broke free in this frame are already
        // included.
        ParticleSim::Advance(history_.debris, now_);
        AddParticles(history_.debris);
        history_.Prune(frame_);
    }

private:
    using Placed = FrameHistory::BuilderLists::Placed;

    // Keeps the previous frame's camera while it is still active and in this scene, which avoids a
    // search and stops the view from jumping to another one. Otherwise the first active component
    // of exactly type Camera is taken.
    Camera* FindCamera() {
        if (Camera* c = camera_.get();
            c && c->isActiveAndEnabled() && c->sceneObject()->scene() == &scene_)
            return c;
        camera_ = nullptr;
        for (Component* c : scene_.liveComponents())
            if (c && IsExactly<Camera>(*c) && c->isActiveAndEnabled()) {
                camera_ = static_cast<Camera*>(c);
                break;
            }
        return camera_.get();
    }

    void SetCamera(Camera& cam) {
        const SceneObject* o = cam.sceneObject();
        history_.Track(o, frame_);
        Mat4 world;
        if (!history_.DrawnPose(o, t_, world)) world = o->localToWorld();
        // Multiplied on the right, so the offset is measured along the camera's own axes.
        if (cam.drawOffset != Vec3::zero()) world = world * Translation(cam.drawOffset);
        DrawCamera& dc = out_.camera;
        float aspect =
            static_cast<float>(out_.width) / static_cast<float>(std::max(1, out_.height));
        dc.view = ViewOf(world);
        dc.projection = Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip);
        dc.position = world.MultiplyPoint3x4({});
        dc.fieldOfView = cam.fieldOfView;
        dc.nearClip = cam.nearClip;
        dc.farClip = cam.farClip;
        dc.fogStart = kFogStart;
        dc.fogEnd = kFogEnd;
        out_.clearColor = cam.background;
        // Must be set before the walk, because AddMesh culls against it.
        frustum_ = Frustum(dc.projection * dc.view);
    }

    // corr: maps this subtree's world matrices to the ones drawn (bodies between steps).
    void Walk(SceneObject* o, const Mat4* corr) {
        // An inactive object ends the walk for its whole subtree.
        if (!o->activeInHierarchy()) return;
        RigidBody* body = nullptr;
        MeshRenderer* renderer = nullptr;
        MeshFilter* filter = nullptr;
        size_t firstEmitter = emitters_.size();
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->component(i);
            if (c->IsDestroyed() || !c->enabled()) continue;
            // Compares exact types, so a derived class is not picked up. If an object has several
            // bodies, renderers or filters, the last enabled one is used, while emitters and
            // trails are all collected.
            const std::type_info& type = typeid(*c);
            if (type == typeid(RigidBody))
                body = static_cast<RigidBody*>(c);
            else if (type == typeid(MeshRenderer))
                renderer = static_cast<MeshRenderer*>(c);
            else if (type == typeid(MeshFilter))
                filter = static_cast<MeshFilter*>(c);
            else if (type == typeid(ParticleEmitter))
                emitters_.push_back(static_cast<ParticleEmitter*>(c));
            else if (type == typeid(TrailRenderer))
                trails_.push_back(static_cast<TrailRenderer*>(c));
        }
        Mat4 own;
        if (body) {
            if (IsHeld(*body)) {
                history_.AddHeld(body);
            } else if (IsDynamic(*body)) {
                history_.Track(o, frame_);
                Mat4 drawn;
                if (history_.DrawnPose(o, t_, drawn)) {
                    // The correction undoes the current pose and applies the drawn one: a body now
                    // at y = 5 but drawn at y = 4.8 gets a shift of -0.2, and a child at y = 6 is
                    // then drawn at 5.8. It replaces the parent's correction because the drawn
                    // pose is already in world terms.
                    own = drawn * o->localToWorld().Inverse();
                    corr = &own;
                }
                // BreakFree stores the time that FreedAt returns just below, so the pop begins in
                // the same frame.
                if (history_.WasHeld(body)) BreakFree(*o, *body, renderer, filter);
                float since = history_.FreedAt(o);
                if (since >= 0 && now_ - since < kPopTime) {
                    // Half a sine wave: the scale is 1 at the start, 1.22 after 0.07 seconds and
                    // back to 1 at 0.14.
                    float k = 1 + kPopScale * std::sin(kPi * (now_ - since) / kPopTime);
                    Vec3 c = CentreOf(*o, filter);
                    Mat4 pop =
                        Translation(c) * Mat4::TRS({}, Quat{}, {k, k, k}) * Translation(c * -1.0f);
                    // corr may already point at own; the product is complete before it is
                    // assigned.
                    own = pop * (corr ? *corr : Mat4{});
                    corr = &own;
                }
            }
        }
        if (renderer && filter) AddMesh(*o, *renderer, *filter, corr, BurningChild(*o));
        // Emitters and trails of this object, placed where it is drawn.
        Vec3 at = corr ? corr->MultiplyPoint3x4(o->position()) : o->position();
        // Only the entries this object added. They are dropped before its children are walked, so
        // a child does not see its parent's emitters.
        for (size_t i = firstEmitter; i < emitters_.size(); ++i) {
            ParticleEmitter& e = *emitters_[i];
            // Emitters are stepped without a visibility test, so they keep running while out of
            // view.
            ParticleSim::Step(e, at, now_, share_, history_.particleSeeds);
            AddParticles(e.sim, e.additive);
            if (e.additive && e.looping && e.isEmitting()) AddGlow(e, at);
        }
        emitters_.resize(firstEmitter);
        for (TrailRenderer* tr : trails_) AddTrail(*tr, at);
        trails_.clear();
        // corr may point at this call's own matrix, which stays alive until the recursion returns.
        for (size_t i = 0; i < o->childCount(); ++i) Walk(o->child(i), corr);
    }

    // A glowing emitter that burns on among o's children (the ball's fire), or null.
    static const ParticleEmitter* BurningChild(const SceneObject& o) {
        // Looks at direct children only; an emitter on the mesh's own object or deeper down does
        // not tint it.
        for (size_t i = 0; i < o.childCount(); ++i) {
            const SceneObject* c = o.child(i);
            if (!c->activeInHierarchy()) continue;
            if (auto* e = c->Get<ParticleEmitter>();
                e && e->enabled() && e->additive && e->looping && e->isEmitting())
                return e;
        }
        return nullptr;
    }

    Vec3 CentreOf(const SceneObject& o, const MeshFilter* filter) const {
        // The middle of the mesh can lie away from the object's origin, so the bounds are used
        // when there is a mesh, and the position when there is none.
        if (filter && filter->mesh && !filter->mesh->vertices.empty())
            return o.localToWorld().MultiplyPoint3x4(filter->mesh->bounds().center);
        return o.position();
    }

    void BreakFree(const SceneObject& o, const RigidBody& body, MeshRenderer* renderer,
                   MeshFilter* filter) {
        history_.SetFreedAt(&o, now_);
        const Material* m = renderer ? renderer->sharedMaterial() : nullptr;
        ColorRGBA c = m ? m->color() : ColorRGBA::white();
        // Rounded, but at least one chip: a share of 0.5 gives 2.5, which rounds to 3, and a share
        // of 0 still gives 1.
        int n = std::max(1, static_cast<int>(std::lround(kShardsPerBody * share_)));
        ParticleSim::AddShards(history_.debris, CentreOf(o, filter), body.velocity(), c, n,
                               history_.particleSeeds);
    }

    // burning: a fire the mesh sits in; it glows white-hot.
    void AddMesh(const SceneObject& o, const MeshRenderer& r, const MeshFilter& f, const Mat4* corr,
                 const ParticleEmitter* burning) {
        const Mesh* mesh = f.mesh.get();
        if (!mesh || mesh->vertices.empty() || mesh->triangles.empty()) return;
        const Material* mat = r.sharedMaterial();
        DrawMesh dm;
        // A plain pointer, as is the texture's: the list does not keep either alive, so both must
        // exist for as long as it is used.
        dm.mesh = mesh;
        dm.meshId = mesh->id();
        dm.meshRevision = mesh->revision();
        dm.world = corr ? *corr * o.localToWorld() : o.localToWorld();
        dm.shading = ShadingOf(mat);
        if (mat) {
            dm.color = mat->color();
            dm.color0 = mat->GetColor("_Color0");
            dm.color1 = mat->GetColor("_Color1");
            if (const Texture* tex = mat->mainTexture.get()) {
                dm.texture = tex;
                dm.textureId = tex->id();
                dm.textureRevision = tex->revision();
            }
        } else {
            dm.color = dm.color0 = dm.color1 = ColorRGBA::white();
        }
        if (burning) {
            // Kept aside because blending towards the opaque white would raise it: an alpha of 0.5
            // would become 0.95.
            float a = dm.color.a;
            dm.color = Lerp(dm.color, kWhiteHot, kBurnTint);
            dm.color.a = a;
        }
        // The background is exempt from culling and takes no part in shadows. Its first colour
        // replaces the camera's background as the clear colour.
        if (dm.shading == Shading::Gradient) {
            out_.clearColor = dm.color0;
            out_.meshes.push_back(dm);
            return;
        }
        Bounds wb = Transformed(mesh->bounds(), dm.world);
        // Culled meshes leave here, so they neither cast a shadow nor receive one.
        if (!frustum_.Visible(wb)) return;
        if (dm.shading == Shading::Transparent || dm.shading == Shading::Ghost) {
            transparent_.push_back(dm);
            return;
        }
        // Stores the index the mesh is about to get, so the push below must stay the next addition
        // to out_.meshes. Unlit meshes go into neither list.
        if (dm.shading == Shading::Glossy)
            casters_.push_back({out_.meshes.size(), wb});
        else if (dm.shading == Shading::Lit)
            receivers_.push_back({out_.meshes.size(), wb});
        out_.meshes.push_back(dm);
    }

    void AddParticles(const ParticleState& s, bool additive = false) {
        for (const Particle& p : s.live) {
            float f = Clamp01(p.age / p.lifetime);
            DrawParticle d;
            d.position = p.position;
            d.additive = additive;
            d.shard = p.shard;
            d.color = p.color;
            if (p.shard) {
                d.size = p.size;
                // The cube keeps chips solid for most of their life: at half of it they still have
                // 0.875 of their alpha.
                d.color.a *= 1 - f * f * f;
            } else if (additive) {
                // Flames: a white-hot core that cools through the start colour to embers.
                d.size = p.size * (1 - 0.55f * f);
                // Both branches give the start colour at f = 0.2, so the change has no visible
                // step. Before it the colour comes down from 60% white; after it, it moves to the
                // ember colour, reached at f = 1.
                ColorRGBA c =
                    f < kHotShare
                        ? Lerp(Lerp(p.color, ColorRGBA::white(), 0.6f), p.color, f / kHotShare)
                        : Lerp(p.color, kEmber, (f - kHotShare) / (1 - kHotShare));
                d.color = {c.r, c.g, c.b, p.color.a * (1 - f * f)};
            } else {
                // Other particles spread as they thin out, from 0.7 to 1.6 times their size; at
                // half their life a quarter of the alpha is left.
                d.size = p.size * (0.7f + 0.9f * f);
                d.color.a *= (1 - f) * (1 - f);
            }
            out_.particles.push_back(d);
        }
    }

    // A glowing emitter that keeps burning (the ball's fire) lights what it sits on: a large
    // soft flickering halo, a little in front so that it warms the ball itself.
    void AddGlow(const ParticleEmitter& e, Vec3 at) {
        DrawParticle d;
        Vec3 toCamera = Normalize(out_.camera.position - at);
        d.position = at + toCamera * (e.size * 2.0f);
        // The two waves keep this between 0.7 and 1, so an emitter of size 0.5 gets a halo between
        // 2.8 and 4 across. It depends on scene time alone, so the same moment gives the same
        // flicker.
        float flicker = 0.85f + 0.1f * std::sin(now_ * 31.0f) + 0.05f * std::sin(now_ * 53.0f);
        d.size = e.size * kGlowSize * flicker;
        d.color = {e.startColor.r, e.startColor.g, e.startColor.b, kGlowOpacity};
        d.additive = true;
        out_.particles.push_back(d);
    }

    void AddTrail(TrailRenderer& tr, Vec3 at) {
        // Stepped before the length test, so a trail too short to draw can still grow.
        ParticleSim::StepTrail(tr, at, now_);
        const auto& pts = tr.sim.points;
        if (pts.size() < 2) return;
        DrawTrail d;
        // Taken before the points are added, as all trails share one array: with 12 points there
        // and 5 in this trail, it starts at 12 and the next at 17.
        d.firstPoint = static_cast<uint32_t>(out_.trailPoints.size());
        d.pointCount = static_cast<uint32_t>(pts.size());
        d.width = tr.width;
        d.startColor = tr.startColor;
        d.endColor = tr.endColor;
        d.additive = tr.additive;
        for (const auto& p : pts) out_.trailPoints.push_back(p.position);
        out_.trails.push_back(d);
    }

    // A soft disc under each glossy mesh (the ball) on the highest lit surface below it.
    void AddShadows() {
        for (const Placed& c : casters_) {
            Vec3 centre = c.bounds.center;
            float bottom = centre.y - c.bounds.extents.y;
            Vec3 origin{centre.x, bottom, centre.z};
            // A value far below any surface marks that nothing has been found; it is tested after
            // the loop.
            float bestY = -1e30f;
            for (const Placed& r : receivers_) {
                const Bounds& b = r.bounds;
                Vec3 lo = b.min(), hi = b.max();
                if (centre.x < lo.x || centre.x > hi.x || centre.z < lo.z || centre.z > hi.z)
                    continue;
                // A cheap test on the box's top before the triangles are tried. It must lie
                // between 2 units under the caster and 0.05 above its bottom, and be higher than
                // the best hit so far, since no triangle rises above its own box.
                if (hi.y > bottom + 0.05f || hi.y < bottom - kShadowReach || hi.y <= bestY)
                    continue;
                const DrawMesh& dm = out_.meshes[r.index];
                Mat4 inv = dm.world.Inverse();
                float k = 1e30f;
                // The direction is mapped into the mesh's frame without normalising, so k stays a
                // world distance. For a mesh scaled by 2 the local direction has length 0.5, and k
                // = 3 covers 1.5 local units, which is 3 in the world.
                if (RayMesh(*dm.mesh, inv.MultiplyPoint3x4(origin),
                            inv.MultiplyVector(Vec3::down()), k))
                    bestY = std::max(bestY, bottom - k);
            }
            if (bestY < -1e29f) continue;
            float h = std::max(0.0f, bottom - bestY);
            DrawShadow s;
            // Raised slightly so that the disc does not fight for depth with the surface it lies
            // on.
            s.center = {centre.x, bestY + 0.004f, centre.z};
            s.radius = c.bounds.extents.x * (1.0f + 0.45f * h);
            // One unit up, the shadow is 1.45 times as wide and has an opacity of 0.2. The clamp
            // matters because only the box's top was limited to the reach: the surface that was
            // hit may lie deeper, and then the opacity is 0.
            s.opacity = kShadowOpacity * Clamp01(1 - h / kShadowReach);
            out_.shadows.push_back(s);
        }
    }

    Scene& scene_;
    DrawList& out_;
    FrameHistory& history_;
    float t_;
    long frame_;
    float now_;
    float share_;
    // A placeholder until SetCamera fills in the real planes.
    Frustum frustum_{Mat4{}};
    // What the builder keeps from frame to frame, in the scene's frame history.
    std::vector<DrawMesh>& transparent_;
    std::vector<Placed>& casters_;
    std::vector<Placed>& receivers_;
    std::vector<ParticleEmitter*>& emitters_;
    std::vector<TrailRenderer*>& trails_;
    Ref<Camera>& camera_;
};

}  // namespace

void BuildDrawList(Scene& scene, int width, int height, float interpolation, DrawList& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    // Set ahead of the Builder, whose constructor reads it; the size is likewise needed for the
    // camera's aspect.
    out.qualityLevel = Quality::level(scene.services());
    Builder(scene, out, interpolation).Build();
    // Runs even when no camera was found, so the widgets are still added.
    AppendWidgets(scene, width, height, out);
}

}  // namespace rf
