/*
 * Owns the object trees and templates of a run and drives them through time. Creating or copying
 * an object hangs it into a tree; components are registered in per-hook lists, woken in tree
 * order, and later started, stepped and updated by Frame from those lists. Destruction runs the
 * closing callbacks at once but usually parks the memory in graveyards until FlushDestroys, so
 * pointers still in use during the frame stay valid. Lists being walked are therefore not
 * shortened: an entry becomes a null hole, and FlushDestroys closes the gaps after the loops.
 * Delayed calls, waits and timed destroys carry a life token, which is checked before their object
 * is touched.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/Audio.h"
#include "platform/DrawList.h"
#include "platform/FrameHistory.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Services.h"

namespace rf {

Scene::Scene(Services& run)
    : services_(&run),
      history_(std::make_unique<FrameHistory>()),
      drawList_(std::make_unique<DrawList>()) {}

Scene::Scene()
    : ownServices_(std::make_unique<Services>()),
      services_(ownServices_.get()),
      history_(std::make_unique<FrameHistory>()),
      drawList_(std::make_unique<DrawList>()) {}

// OnDisable and OnDestroy run here while physics, audio and rendering still exist; the servers go
// last. Templates are simply freed, without these callbacks.
Scene::~Scene() {
    // Tear down without callbacks into half-destroyed servers: drop objects first.
    for (auto& r : roots_) DestroyTree(r.get());
    roots_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    templates_.clear();
    physics_.reset();
    audio_.reset();
    render_.reset();
}

void Scene::SetPhysics(std::unique_ptr<PhysicsServer> p) {
    physics_ = std::move(p);
}
void Scene::SetAudio(std::unique_ptr<AudioServer> a) {
    audio_ = std::move(a);
}
void Scene::SetRender(std::unique_ptr<RenderServer> r) {
    render_ = std::move(r);
}
void Scene::SetViewport(int width, int height) {
    // At least 1 in both directions, so a draw list is not built for an empty or negative area.
    viewportW_ = width > 0 ? width : 1;
    viewportH_ = height > 0 ? height : 1;
}

// A child of a template becomes part of that template, and a child of a tree still waiting for
// WakeTree waits with it.
SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> obj(
        new SceneObject(this, std::move(name), parent && parent->template_));
    SceneObject* raw = obj.get();
    raw->wakeDeferred_ = parent && parent->wakeDeferred_;
    Adopt(parent, std::move(obj));
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return raw;
}

SceneObject* Scene::CreateTemplate(std::string name) {
    std::unique_ptr<SceneObject> obj(new SceneObject(this, std::move(name), true));
    SceneObject* raw = obj.get();
    templates_.push_back(std::move(obj));
    return raw;
}

SceneObject* Scene::FindTemplate(const std::string& name) const {
    for (auto& t : templates_)
        if (t->name == name) return t.get();
    return nullptr;
}

// For "a/b/c" the first live root named "a" is asked for "b/c". If it has no such child the search
// ends there; a second root of the same name is not tried.
SceneObject* Scene::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name == head && !r->IsDestroyed())
            return slash == std::string::npos ? r.get() : r->FindPath(path.substr(slash + 1));
    return nullptr;
}

void Scene::Adopt(SceneObject* parent, std::unique_ptr<SceneObject> obj) {
    obj->parent_ = parent;
    // A parent with a keeper gives it up before it gains a child. Its placement is settled while
    // the keeper is still set, and keeper_ is null by the time Released runs, so a nested call
    // does not release it twice.
    if (parent && parent->keeper_) {
        parent->Settle();
        PlacementKeeper* keeper = std::exchange(parent->keeper_, nullptr);
        keeper->Released(*parent);
    }
    if (parent) {
        parent->children_.push_back(std::move(obj));
    } else if (obj->template_) {
        templates_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
}

// Hands ownership to the caller: dropping the result deletes the object with its subtree. The
// remaining siblings keep their order.
std::unique_ptr<SceneObject> Scene::Detach(SceneObject* obj) {
    auto& list = obj->parent_ ? obj->parent_->children_ : (obj->template_ ? templates_ : roots_);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == obj; });
    assert(it != list.end());
    std::unique_ptr<SceneObject> out = std::move(*it);
    list.erase(it);
    obj->parent_ = nullptr;
    return out;
}

// Frame calls hooks by walking these lists, so a component without a hook costs nothing there.
// slot_ remembers its index in each list, or -1 when it is not in one, which lets it be taken out
// without a search.
void Scene::Register(Component* c) {
    unsigned hooks = c->Hooks();
    auto add = [&](int list) {
        c->slot_[list] = static_cast<int>(lists_[list].size());
        lists_[list].push_back(c);
    };
    add(kAll);
    if (hooks & Component::kHookStart)
        add(kStarting);
    else
        c->started_ = true;  // nothing to run: it counts as started from the first frame on
    if (hooks & Component::kHookUpdate) add(kUpdating);
    if (hooks & Component::kHookFixedUpdate) add(kFixed);
    c->OnCreate();
}

void Scene::Unregister(Component* c) {
    for (int list = 0; list < kListCount; ++list)
        if (c->slot_[list] >= 0) MakeHole(list, c);
}

// Leaves a null in place of the component: erasing would shift the entries under a loop that is
// walking the list and make the other slots wrong. firstHole_ tells FlushDestroys where closing
// the gaps has to begin.
void Scene::MakeHole(int list, Component* c) {
    size_t slot = static_cast<size_t>(c->slot_[list]);
    lists_[list][slot] = nullptr;
    c->slot_[list] = -1;
    firstHole_[list] = std::min(firstHole_[list], slot);
    ++holes_[list];
}

void Scene::WakeComponent(Component* c) {
    SceneObject* o = c->owner_;
    if (o->template_ || c->IsDestroyed() || !o->activeInHierarchy_) return;
    // The flags are set before the callbacks, so a callback that wakes the same component again
    // does not run it twice. Awake runs once even for a disabled component; OnEnable waits until
    // it is enabled.
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off; OnEnable must not
        // follow then.
        if (c->IsDestroyed() || !o->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
}

namespace {

// The object's live descendants in tree order (parents before children, siblings in order),
// with the index of each one's parent in the list.
void CollectTree(const SceneObject* o, int self, std::vector<const SceneObject*>& order,
                 std::vector<int>& parents) {
    // A root with children A and B, where A has a child A1, gives the order root, A, A1, B and the
    // parents -1, 0, 1, 0; the caller puts in the root's entry. A destroyed child is left out with
    // its whole subtree.
    for (size_t i = 0; i < o->childCount(); ++i) {
        const SceneObject* ch = o->child(i);
        if (ch->IsDestroyed()) continue;
        order.push_back(ch);
        parents.push_back(self);
        CollectTree(ch, static_cast<int>(order.size()) - 1, order, parents);
    }
}

}  // namespace

void Scene::WakeTree(SceneObject* root) {
    // Clear the deferral first for the whole tree, then wake in tree order.
    // Awake may copy and wake other trees: each nesting depth has its own scratch lists,
    // kept between calls so that waking a copy allocates nothing.
    if (wakeScratch_.size() <= static_cast<size_t>(wakeDepth_)) wakeScratch_.emplace_back();
    WakeScratch& scratch = wakeScratch_[wakeDepth_];
    std::vector<SceneObject*>& order = scratch.order;
    std::vector<SceneObject*>& stack = scratch.stack;
    order.clear();
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->wakeDeferred_ = false;
        order.push_back(o);
        // Pushed last to first, so that the first child is popped next and the order is parents
        // before children, siblings in sequence.
        for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
    }
    // Raised only around the callbacks: a nested WakeTree then takes other lists instead of
    // clearing the order being walked here.
    ++wakeDepth_;
    for (SceneObject* o : order) {
        // Tested again for each object, because the Awake of an earlier one may have destroyed it
        // or switched it off. The component count is also read anew, so components added meanwhile
        // are reached.
        if (o->IsDestroyed() || !o->activeInHierarchy_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) WakeComponent(o->components_[i].get());
    }
    --wakeDepth_;
}

namespace {

using CopyMap = std::vector<std::pair<const Object*, Object*>>;  // sorted by the original

// Points references that name objects of the original tree at their copies.
class RemapVisitor : public RefVisitor {
public:
    explicit RemapVisitor(const CopyMap& map) : map_(map) {}
    // A reference to something outside the copied tree is not in the map and keeps its target, so
    // the copy shares it with the original. One that points inside moves to the matching copy,
    // provided the slot accepts it.
    void Reference(const char*, RefSlot slot) override {
        Object* o = slot.ref->GetObject();
        if (!o) return;
        auto it = std::lower_bound(
            map_.begin(), map_.end(), o,
            [](const auto& entry, const Object* key) { return entry.first < key; });
        if (it != map_.end() && it->first == o && slot.accepts(it->second))
            slot.ref->SetObject(it->second);
    }

private:
    const CopyMap& map_;
};

}  // namespace

// Works in stages: list the tree, clone objects and components, redirect the references, register,
// then set the activity flags. Waking is left to the caller, so Awake finds a complete tree.
SceneObject* Scene::CopyTree(const SceneObject* original, SceneObject* parent, bool asTemplate) {
    // Take the shape of the original first: a copy made under the original itself must not
    // be copied again while the walk goes on.
    // The lists are kept between copies (copying runs no game code that could copy again).
    CopyScratch& scratch = copyScratch_;
    std::vector<const SceneObject*>& order = scratch.order;
    std::vector<int>& parents = scratch.parents;
    CopyMap& map = scratch.map;
    std::vector<Component*>& copies = scratch.copies;
    std::vector<SceneObject*>& made = scratch.made;
    order.clear();
    parents.clear();
    map.clear();
    copies.clear();
    order.push_back(original);
    parents.push_back(-1);
    CollectTree(original, 0, order, parents);
    made.assign(order.size(), nullptr);

    for (size_t i = 0; i < order.size(); ++i) {
        const SceneObject* src = order[i];
        std::unique_ptr<SceneObject> obj(new SceneObject(this, src->name, asTemplate));
        SceneObject* o = obj.get();
        o->layer = src->layer;
        o->isStatic = src->isStatic;
        o->activeSelf_ = src->activeSelf_;
        // The local placement must be settled before the three fields below are read from the
        // original.
        src->Settle();
        o->localPos_ = src->localPos_;
        o->localRot_ = src->localRot_;
        o->localScale_ = src->localScale_;
        o->wakeDeferred_ = !asTemplate;
        o->children_.reserve(src->children_.size());
        o->components_.reserve(src->components_.size());
        // Parents come first in the list, so made already holds the new parent when a child needs
        // it.
        Adopt(parents[i] < 0 ? parent : made[parents[i]], std::move(obj));
        made[i] = o;
        map.emplace_back(src, o);
        for (auto& c : src->components_) {
            if (c->IsDestroyed()) continue;
            std::unique_ptr<Component> cc = c->Clone();
            cc->owner_ = o;
            // The clone starts its own life, whatever Clone carried over. Slots copied from the
            // original would make Unregister punch holes at the original's places in the lists.
            cc->awoken_ = cc->started_ = cc->enableCalled_ = false;
            for (int& slot : cc->slot_) slot = -1;
            map.emplace_back(c.get(), cc.get());
            copies.push_back(cc.get());
            o->components_.push_back(std::move(cc));
        }
    }
    // Sorted by address for the binary search in RemapVisitor.
    std::sort(map.begin(), map.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    RemapVisitor remap(map);
    // Only after the whole tree is cloned, since a component may refer to an object later in the
    // order. Components of a template are not registered, so Frame does not run them.
    for (Component* c : copies) {
        c->Fields(remap);
        if (!asTemplate) Register(c);
    }
    // Cache the hierarchy flag top-down (parents come before their children).
    for (size_t i = 0; i < made.size(); ++i) {
        bool parentActive = parents[i] < 0 ? (parent ? parent->activeInHierarchy_ : true)
                                           : made[parents[i]]->activeInHierarchy_;
        made[i]->activeInHierarchy_ = parentActive && made[i]->activeSelf_;
    }
    return made[0];
}

// A copy placed under a template becomes a template and is not woken. While deferWake_ is not zero
// a scene copy stays deferred too, until WakeTree is run on it.
SceneObject* Scene::Instantiate(const SceneObject* original, SceneObject* parent) {
    if (!original) return nullptr;
    SceneObject* root = CopyTree(original, parent, parent && parent->template_);
    if (!root->template_ && deferWake_ == 0) WakeTree(root);
    return root;
}

// OnDisable runs only if OnEnable did, and OnDestroy only if Awake did. The component then moves
// to the graveyard instead of being freed, so a component may destroy itself from its own callback
// and still return into valid memory.
void Scene::DestroyComponent(Component* c) {
    if (!c || c->IsDestroyed()) return;
    SceneObject* o = c->owner_;
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->MarkDestroyed();
    Unregister(c);
    auto it = std::find_if(o->components_.begin(), o->components_.end(),
                           [&](auto& p) { return p.get() == c; });
    if (it != o->components_.end()) {
        componentGraveyard_.push_back(std::move(*it));
        o->components_.erase(it);
    }
}

// Children go before the object's own components. This only runs callbacks and marks; the object
// stays linked in its parent's list until the caller detaches it.
void Scene::DestroyTree(SceneObject* obj) {
    obj->destroyPending_ = true;
    for (size_t i = 0; i < obj->children_.size(); ++i) DestroyTree(obj->children_[i].get());
    for (auto& c : obj->components_) {
        if (c->IsDestroyed()) continue;
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        if (c->awoken_) c->OnDestroy();
        c->MarkDestroyed();
        Unregister(c.get());
    }
    obj->MarkDestroyed();
}

void Scene::DestroyImmediate(Object* o) {
    if (!o || o->IsDestroyed()) return;
    if (auto* c = ComponentCast<Component>(o)) {
        DestroyComponent(c);
        return;
    }
    if (&typeid(*o) != &typeid(SceneObject)) return;  // only the Scene makes them: no derived types
    auto* obj = static_cast<SceneObject*>(o);
    DestroyTree(obj);
    graveyard_.push_back(Detach(obj));
    DropInactiveWaits();
}

// Unlike DestroyImmediate this bypasses the graveyard: the memory is freed on return. It must not
// be called from a callback of a component in that tree, nor may pointers into it be used
// afterwards.
void Scene::DestroyAndFree(SceneObject* o) {
    if (!o || o->IsDestroyed()) return;
    DestroyTree(o);
    std::unique_ptr<SceneObject> gone = Detach(o);
    DropInactiveWaits();
}

// Only queues the object; FlushDestroys does the work. With no delay, or a negative one, that is
// at the end of the current frame when called from an Update. The running number preserves the
// order of the calls, which a heap sorted by time would lose.
void Scene::Destroy(Object* o, float delay) {
    if (!o || o->IsDestroyed()) return;
    destroys_.push_back({o, o->LifeToken(), time_ + std::max(0.0f, delay), destroysMade_++});
    std::push_heap(destroys_.begin(), destroys_.end(), TimedDestroy::DueLater);
}

// The rate of -1 marks a single call. Being inactive does not hold a call back; only the owner's
// death or CancelInvoke drops it.
void Scene::Invoke(Component* owner, std::function<void()> fn, float delay) {
    calls_.push_back({owner, owner->LifeToken(), std::move(fn), time_ + delay, -1});
}

void Scene::InvokeRepeating(Component* owner, std::function<void()> fn, float delay, float rate) {
    calls_.push_back({owner, owner->LifeToken(), std::move(fn), time_ + delay, rate});
}

void Scene::CancelInvoke(Component* owner) {
    // Only marks the entries, because this may be called from a function that RunScheduled is
    // running while it walks the same list.
    for (auto& c : calls_)
        if (c.owner == owner) c.owner = nullptr;  // swept in RunScheduled
}

void Scene::Wait(Component* owner, float seconds, bool realTime, std::function<void()> fn) {
    if (!owner || !owner->isActiveAndEnabled()) return;
    double now = realTime ? realtime_ : time_;
    waits_.push_back(
        {owner, owner->LifeToken(), std::move(fn), now + seconds, realTime, frameCount_});
}

void Scene::DropInactiveWaits() {
    // The life token is read first: the owner pointer may be followed only while the owner is
    // alive.
    std::erase_if(waits_, [](const WaitStep& w) {
        return !*w.ownerLife || !w.owner->sceneObject()->activeInHierarchy();
    });
}

void Scene::RunScheduled() {
    // Delayed and repeating calls whose time has come (game time).
    size_t n = calls_.size();
    // The count is taken before the loop, so calls added by a call wait for a later frame.
    for (size_t i = 0; i < n; ++i) {
        if (!calls_[i].owner || !*calls_[i].ownerLife) continue;
        if (calls_[i].due > time_) continue;
        std::function<void()> fn = calls_[i].fn;  // the call may add calls and move the vector
        if (calls_[i].rate >= 0) {
            // Counted on from the due time, not from now, so late frames do not slow the rhythm:
            // due 1.0 with rate 0.5, run at 1.02, is next due at 1.5. One call runs per frame at
            // most, and missed ones are made up in the following frames. The minimum keeps the due
            // time moving for a rate of 0.
            calls_[i].due += std::max(calls_[i].rate, 1e-4f);
        } else {
            calls_[i].owner = nullptr;
        }
        fn();
    }
    std::erase_if(calls_, [](const Call& c) { return !c.owner || !*c.ownerLife; });

    // Waiting routines: resumed once their time has come, never in the frame they began.
    std::vector<WaitStep> due;
    // Due routines are moved to a list of their own first, since a resumed one may call Wait and
    // add to waits_.
    std::erase_if(waits_, [&](WaitStep& w) {
        if (!*w.ownerLife || !w.owner->sceneObject()->activeInHierarchy()) return true;
        if (w.startFrame == frameCount_) return false;
        double now = w.realTime ? realtime_ : time_;
        if (w.due > now) return false;
        due.push_back(std::move(w));
        return true;
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const WaitStep& a, const WaitStep& b) { return a.due < b.due; });
    // Checked again, as a routine resumed just before may have destroyed or deactivated this
    // owner.
    for (auto& w : due)
        if (*w.ownerLife && w.owner->sceneObject()->activeInHierarchy()) w.fn();
}

void Scene::FlushDestroys() {
    // Those due are destroyed in the order of the calls. Destroys of objects already gone are
    // dropped when their time comes.
    std::vector<TimedDestroy>& due = dueDestroys_;
    due.clear();
    while (!destroys_.empty() && destroys_.front().due <= time_) {
        std::pop_heap(destroys_.begin(), destroys_.end(), TimedDestroy::DueLater);
        if (*destroys_.back().life) due.push_back(std::move(destroys_.back()));
        destroys_.pop_back();
    }
    std::sort(due.begin(), due.end(),
              [](const TimedDestroy& a, const TimedDestroy& b) { return a.order < b.order; });
    // An object queued twice is still in the graveyard at its second turn, so DestroyImmediate
    // sees its mark and returns. That is why the graveyards are emptied only after this loop.
    for (const TimedDestroy& d : due) DestroyImmediate(d.obj);
    due.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    for (int list = 0; list < kListCount; ++list) {
        std::vector<Component*>& l = lists_[list];
        // Closing gaps costs a pass over the list, so it waits until a quarter is holes: of 100
        // entries, 24 holes are left alone and 25 are closed. Entries before the first hole keep
        // their slots; those behind it are renumbered.
        if (holes_[list] == 0 || holes_[list] * 4 < l.size()) continue;
        size_t from = firstHole_[list];
        l.erase(std::remove(l.begin() + static_cast<std::ptrdiff_t>(from), l.end(), nullptr),
                l.end());
        for (size_t i = from; i < l.size(); ++i) l[i]->slot_[list] = static_cast<int>(i);
        firstHole_[list] = SIZE_MAX;
        holes_[list] = 0;
    }
}

void Scene::StartPending() {
    std::vector<Component*>& starting = lists_[kStarting];
    for (size_t i = 0; i < starting.size(); ++i) {  // Start may add components: re-read size
        Component* c = starting[i];
        // An inactive or disabled component stays in the list and is tried again next time. The
        // flag and the hole come before Start, so a nested pass cannot start it twice.
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            MakeHole(kStarting, c);
            c->Start();
        }
    }
}

// Null and repeated sources are ignored. The scene does not own the source: it must be removed
// before it is deleted, or Frame would go on polling it.
void Scene::AddInputSource(InputSource* source) {
    if (source &&
        std::find(inputSources_.begin(), inputSources_.end(), source) == inputSources_.end())
        inputSources_.push_back(source);
}

void Scene::RemoveInputSource(InputSource* source) {
    std::erase(inputSources_, source);
}

// The frame loop; its order is documented at Frame in Scene.h.
void Scene::Frame(float dt, float realDt) {
    ++frameCount_;
    timeSum_ += dt;
    // Rounded afresh from the running sum, so the rounding errors of the float do not add up over
    // a long run.
    time_ = static_cast<float>(timeSum_);
    deltaTime_ = dt;
    realtime_ += realDt;

    StartPending();
    fixedAccum_ += dt;
    // Turns uneven frames into equal steps and carries the rest over: with a step of 0.02 s, a
    // frame of 0.05 s runs two steps and leaves 0.01. The small tolerance lets a sum that falls
    // just short through rounding still count as a full step.
    while (fixedAccum_ >= fixedDt_ - 1e-6) {
        fixedAccum_ -= fixedDt_;
        const std::vector<Component*>& fixed = lists_[kFixed];
        // Components added during the step lie beyond n and wait for the next one. The list is
        // indexed anew each time because it may grow and move meanwhile.
        size_t n = fixed.size();
        if (render_) history_->BeginStep();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = fixed[i]; c && c->started_ && c->isActiveAndEnabled())
                c->FixedUpdate();
        if (physics_) {
            // Taken out while delivered: a callback may run anything, even another step.
            std::vector<ContactEvent> events = std::move(contacts_);
            // Cleared rather than replaced, and handed back after delivery, so the memory is
            // reused by the next step.
            events.clear();
            physics_->Step(fixedDt_, events);
            DeliverContacts(events);
            contacts_ = std::move(events);
        }
        if (render_) history_->EndStep();
    }

    // A source may add or remove sources while it runs: walk by index over the list as it is.
    for (size_t i = 0; i < inputSources_.size(); ++i) inputSources_[i]->Poll(*this);

    // Starts what the fixed steps and the input sources created, so that it gets its Update in
    // this same frame.
    StartPending();
    const std::vector<Component*>& updating = lists_[kUpdating];
    size_t n = updating.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updating[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }

    // Scheduled calls come before the flush, so what they destroy without delay is gone in this
    // frame, before sound is updated and the draw list is built.
    RunScheduled();
    FlushDestroys();
    if (audio_) audio_->Update(timeSum_);

    if (render_) {
        BuildDrawList(*this, viewportW_, viewportH_, stepInterpolation(), *drawList_);
        render_->Draw(*drawList_);
    }
}

}  // namespace rf
