// A map from names to values for the dependency index: entries in insertion order in one
// array, found through an open-addressing table of their positions. The keys are views;
// whoever fills the map keeps the text they point into alive and unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace rf {

template <class V>
class NameMap {
public:
    using Entry = std::pair<const std::string_view, V>;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Entries in the order their keys were first added.
    typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // Room for n entries without growing.
    void reserve(size_t n) {
        entries_.reserve(n);
        if (SlotsFor(n) > slots_.size()) Rehash(SlotsFor(n));
    }

    // The entry of key, or null.
    Entry* find(std::string_view key) { return const_cast<Entry*>(std::as_const(*this).find(key)); }
    const Entry* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        size_t h = Hash(key);
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot s = slots_[i];
            if (s.entry == 0) return nullptr;
            if (s.tag == Tag(h) && entries_[s.entry - 1].first == key)
                return &entries_[s.entry - 1];
        }
    }

    // Adds (key, value) when key is absent. Returns the entry of key and whether it is new;
    // an entry already there keeps its value, and value is then left untouched. Pointers to
    // entries last until the next add.
    template <class T>
    std::pair<Entry*, bool> try_emplace(std::string_view key, T&& value) {
        if (SlotsFor(entries_.size() + 1) > slots_.size()) Rehash(SlotsFor(entries_.size() + 1));
        size_t h = Hash(key);
        size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        for (;; i = (i + 1) & mask) {
            Slot s = slots_[i];
            if (s.entry == 0) break;
            if (s.tag == Tag(h) && entries_[s.entry - 1].first == key)
                return {&entries_[s.entry - 1], false};
        }
        entries_.emplace_back(key, std::forward<T>(value));
        slots_[i] = {static_cast<uint32_t>(entries_.size()), Tag(h)};
        return {&entries_.back(), true};
    }

private:
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    // A power of two at least twice n, so that probes stay short.
    static size_t SlotsFor(size_t n) {
        size_t s = 16;
        while (s < 2 * n) s *= 2;
        return s;
    }
    // The hash's high bits, kept in the slot so that most mismatches never read the entry.
    static uint32_t Tag(size_t h) { return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32); }
    void Rehash(size_t count) {
        slots_.assign(count, Slot{});
        size_t mask = count - 1;
        for (size_t e = 0; e < entries_.size(); ++e) {
            size_t h = Hash(entries_[e].first);
            size_t i = h & mask;
            while (slots_[i].entry != 0) i = (i + 1) & mask;
            slots_[i] = {static_cast<uint32_t>(e + 1), Tag(h)};
        }
    }

    struct Slot {
        uint32_t entry = 0;  // 1 + the entry's position; 0 for an empty slot
        uint32_t tag = 0;
    };
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace rf
