// The container behind the game's JSON objects: members in the order they were added (traces
// and written files keep that order), found through a hash index once an object has more than
// a handful of members, so that reading, building and looking up an object of n members takes
// time linear in n, not quadratic. The interface is the one nlohmann's basic_json asks of its
// object type (that of nlohmann::ordered_map).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace rf {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObject {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using Container = std::vector<value_type, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using reverse_iterator = typename Container::reverse_iterator;
    using const_reverse_iterator = typename Container::const_reverse_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using allocator_type = Allocator;
    using key_compare = std::equal_to<>;

    JsonObject() = default;
    explicit JsonObject(const Allocator& alloc) : items_(alloc) {}
    template <class It>
    JsonObject(It first, It last, const Allocator& alloc = Allocator()) : items_(alloc) {
        insert(first, last);
    }
    JsonObject(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : items_(alloc) {
        insert(init.begin(), init.end());
    }
    JsonObject(const JsonObject&) = default;
    JsonObject(JsonObject&&) noexcept = default;
    JsonObject& operator=(const JsonObject&) = default;
    JsonObject& operator=(JsonObject&&) noexcept = default;

    iterator begin() noexcept { return items_.begin(); }
    iterator end() noexcept { return items_.end(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    const_iterator cbegin() const noexcept { return items_.cbegin(); }
    const_iterator cend() const noexcept { return items_.cend(); }
    reverse_iterator rbegin() noexcept { return items_.rbegin(); }
    reverse_iterator rend() noexcept { return items_.rend(); }
    const_reverse_iterator rbegin() const noexcept { return items_.rbegin(); }
    const_reverse_iterator rend() const noexcept { return items_.rend(); }
    size_type size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    size_type max_size() const noexcept { return items_.max_size(); }
    void reserve(size_type n) { items_.reserve(n); }
    void clear() noexcept {
        items_.clear();
        slots_.clear();
    }

    // Adds key with t unless key is there; the member and whether it was added.
    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& t) {
        size_t at = Find(key);
        if (at != kNone) return {items_.begin() + static_cast<difference_type>(at), false};
        items_.emplace_back(std::forward<K>(key), std::move(t));
        Indexed(items_.size() - 1);
        return {std::prev(items_.end()), true};
    }
    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(value.first, std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        size_t at = Find(value.first);
        if (at != kNone) return {items_.begin() + static_cast<difference_type>(at), false};
        items_.push_back(value);
        Indexed(items_.size() - 1);
        return {std::prev(items_.end()), true};
    }
    template <
        class InputIt,
        class = typename std::enable_if_t<std::is_convertible_v<
            typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](K&& key) const {
        return at(key);
    }
    template <class K>
    T& at(const K& key) {
        size_t i = Find(key);
        if (i == kNone) throw std::out_of_range("key not found");
        return items_[i].second;
    }
    template <class K>
    const T& at(const K& key) const {
        size_t i = Find(key);
        if (i == kNone) throw std::out_of_range("key not found");
        return items_[i].second;
    }
    template <class K>
    iterator find(const K& key) {
        size_t i = Find(key);
        return i == kNone ? items_.end() : items_.begin() + static_cast<difference_type>(i);
    }
    template <class K>
    const_iterator find(const K& key) const {
        size_t i = Find(key);
        return i == kNone ? items_.end() : items_.begin() + static_cast<difference_type>(i);
    }
    template <class K>
    size_type count(const K& key) const {
        return Find(key) == kNone ? 0 : 1;
    }

    template <class K, class = std::enable_if_t<!std::is_convertible_v<K, const_iterator>>>
    size_type erase(const K& key) {
        size_t i = Find(key);
        if (i == kNone) return 0;
        erase(items_.begin() + static_cast<difference_type>(i));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const auto gone = std::distance(first, last);
        const auto offset = std::distance(items_.begin(), first);
        // Keys are const: the members after the gap are built again in place, one step down.
        for (auto it = first; std::next(it, gone) != items_.end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, gone))};
        }
        items_.resize(items_.size() - static_cast<size_type>(gone));
        Reindex();
        return items_.begin() + offset;
    }

    friend bool operator==(const JsonObject& a, const JsonObject& b) {
        return a.items_ == b.items_;
    }
    friend bool operator!=(const JsonObject& a, const JsonObject& b) { return !(a == b); }
    friend bool operator<(const JsonObject& a, const JsonObject& b) { return a.items_ < b.items_; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Up to this many members a search is quicker than the index and needs no memory.
    static constexpr size_t kLinearMax = 8;

    static size_t Hash(std::string_view k) { return std::hash<std::string_view>{}(k); }

    size_t Find(std::string_view key) const {
        if (slots_.empty()) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (std::string_view(items_[i].first) == key) return i;
            return kNone;
        }
        size_t mask = slots_.size() - 1;
        for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
            uint32_t v = slots_[s];
            if (v == 0) return kNone;
            if (std::string_view(items_[v - 1].first) == key) return v - 1;
        }
    }

    // Files member i, just added at the end, in the index (made or grown as needed).
    void Indexed(size_t i) {
        if (items_.size() <= kLinearMax) return;
        if (slots_.empty() || 2 * items_.size() > slots_.size()) return Reindex();
        Place(i);
    }
    void Place(size_t i) {
        size_t mask = slots_.size() - 1;
        size_t s = Hash(items_[i].first) & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = static_cast<uint32_t>(i + 1);
    }
    // At most half the slots used, so that a search ends soon at an empty one.
    void Reindex() {
        slots_.clear();
        if (items_.size() <= kLinearMax) return;
        size_t n = 16;
        while (n < 4 * items_.size()) n *= 2;
        slots_.assign(n, 0);
        for (size_t i = 0; i < items_.size(); ++i) Place(i);
    }

    Container items_;
    std::vector<uint32_t> slots_;  // member index + 1, 0 for an empty slot; empty: no index
};

}  // namespace rf
