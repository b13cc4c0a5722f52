// Which collider pairs touch after each physics step, and what changed since the step
// before: the enter, stay and exit events, in an order that depends only on the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Physics.h"

namespace rf {

class ContactTracker {
public:
    // Starts collecting the pairs of one step.
    void BeginStep();
    // Starts one query (one collision object tested against the world); a pair already
    // found by an earlier query of this step is not collected twice.
    void BeginQuery() { ++query_; }
    // a and b touch, as the current query found; p is a point of a solid pair's contact
    // (trigger pairs keep none: their callbacks have no use for them).
    void Add(Collider* a, const std::shared_ptr<bool>& lifeA, Collider* b,
             const std::shared_ptr<bool>& lifeB, bool trigger, const ContactPoint* p);
    // Ends the step: exits (pairs gone, or whose trigger kind changed) first, then the
    // trigger pairs of this step as enter or stay, then the solid ones, each in the order
    // they were found: a body that passes into a trigger and reaches a solid in the same
    // step is told of the trigger first (the ball smashes a ring before it can die on the
    // ring's dark segment).
    void EndStep(std::vector<ContactEvent>& out);
    // Drops every pair of c (it left the world: no exit is reported).
    void Forget(const Collider* c);

    size_t touching() const { return prev_.size(); }

private:
    // A touching pair: a is the side it was found from (a dynamic body's). The phase is set
    // when the step ends.
    using Pair = ContactEvent;

    struct Key {
        const Collider* lo;
        const Collider* hi;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.lo) * 31 + std::hash<const void*>()(k.hi);
        }
    };
    static Key KeyOf(const Collider* a, const Collider* b) { return a < b ? Key{a, b} : Key{b, a}; }

    std::vector<Pair> current_, prev_;
    std::vector<uint32_t> foundBy_;  // query of each current pair
    std::unordered_map<Key, size_t, KeyHash> index_;
    uint32_t query_ = 0;
};

}  // namespace rf
