/*
 * Turns the collider pairs found in one step into enter, stay and exit events by comparing them
 * with those of the step before. BeginStep empties the working lists, Add fills them query by
 * query, and EndStep reports the differences and keeps the current pairs for the next comparison.
 * Pairs are matched by KeyOf, which orders the two pointers, so (a, b) and (b, a) are the same
 * pair.
 */
#include "drivers/bullet/ContactTracker.h"

#include <algorithm>

namespace rf {

void ContactTracker::BeginStep() {
    current_.clear();
    foundBy_.clear();
    index_.clear();
}

void ContactTracker::Add(Collider* a, const std::shared_ptr<bool>& lifeA, Collider* b,
                         const std::shared_ptr<bool>& lifeB, bool trigger, const ContactPoint* p) {
    auto [it, fresh] = index_.try_emplace(KeyOf(a, b), current_.size());
    if (fresh) {
        Pair& pair = current_.emplace_back();
        pair.a = a;
        pair.b = b;
        pair.lifeA = lifeA;
        pair.lifeB = lifeB;
        pair.trigger = trigger;
        foundBy_.push_back(query_);
    }
    size_t i = it->second;
    // A pair of two dynamic bodies is found from both; the first query has all its points.
    if (foundBy_[i] != query_ || trigger || !p) return;
    current_[i].contacts.push_back(*p);
}

void ContactTracker::EndStep(std::vector<ContactEvent>& out) {
    using Phase = ContactEvent::Phase;
    // Used for lookup only: events follow the order of the vectors, since a map keyed by pointers
    // could order them differently between runs.
    std::unordered_map<Key, bool, KeyHash> before;
    before.reserve(prev_.size());
    for (const Pair& old : prev_) before.emplace(KeyOf(old.a, old.b), old.trigger);
    for (Pair& old : prev_) {
        auto it = index_.find(KeyOf(old.a, old.b));
        // A pair that changed its trigger kind exits here and enters again below, in the same
        // step.
        if (it == index_.end() || current_[it->second].trigger != old.trigger) {
            out.push_back(std::move(old));
            out.back().phase = Phase::Exit;
        }
    }
    for (bool triggers : {true, false})
        for (const Pair& now : current_) {
            if (now.trigger != triggers) continue;
            auto it = before.find(KeyOf(now.a, now.b));
            bool stays = it != before.end() && it->second == now.trigger;
            out.push_back(now);
            out.back().phase = stays ? Phase::Stay : Phase::Enter;
        }
    prev_ = std::move(current_);
    current_.clear();
    foundBy_.clear();
    index_.clear();
}

void ContactTracker::Forget(const Collider* c) {
    std::erase_if(prev_, [c](const Pair& p) { return p.a == c || p.b == c; });
}

}  // namespace rf
