#include "AppliquelSystem/WeldGrid.h"

#include <algorithm>
#include <cmath>

namespace rf {
namespace {

// Cell coordinates are clamped to 21 bits each so that three fit in one key. Points farther
// out share the edge cells: more candidates to test, never a missed one.
constexpr int64_t kCellLimit = (int64_t{1} << 20) - 1;

// A query widens the weld distance by this factor so that float rounding in the distance
// test can never accept a point in a cell the query did not visit.
constexpr double kReach = 1.01;

int64_t CellIndex(double v) {
    double c = std::floor(v / static_cast<double>(WeldGrid::kCell));
    c = std::clamp(c, static_cast<double>(-kCellLimit), static_cast<double>(kCellLimit));
    return static_cast<int64_t>(c);
}

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void WeldGrid::Clear() {
    next_.clear();
    used_ = 0;
    if (++stamp_ == 0) {  // wrapped: every old stamp could now look current
        for (Slot& s : slots_) s.stamp = 0;
        stamp_ = 1;
    }
}

uint64_t WeldGrid::Key(int64_t x, int64_t y, int64_t z) {
    auto bits = [](int64_t v) { return static_cast<uint64_t>(v + kCellLimit) & 0x1fffffu; };
    return (bits(x) << 42) | (bits(y) << 21) | bits(z);
}

bool WeldGrid::CellOf(Vec3 p, int64_t out[3]) {
    if (!Finite(p)) return false;
    out[0] = CellIndex(p.x);
    out[1] = CellIndex(p.y);
    out[2] = CellIndex(p.z);
    return true;
}

static size_t Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

const WeldGrid::Slot* WeldGrid::Lookup(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.stamp != stamp_) return nullptr;
        if (s.key == key) return &s;
    }
}

WeldGrid::Slot& WeldGrid::LookupOrAdd(uint64_t key) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.stamp != stamp_) {
            s = Slot{key, -1, -1, stamp_};
            ++used_;
            return s;
        }
        if (s.key == key) return s;
    }
}

void WeldGrid::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    uint32_t oldStamp = stamp_;
    stamp_ = 1;
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.stamp != oldStamp) continue;
        size_t i = Hash(s.key) & mask;
        while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
        slots_[i] = s;
        slots_[i].stamp = stamp_;
    }
}

void WeldGrid::Insert(Vec3 p, int index) {
    next_.push_back(-1);
    int64_t c[3];
    if (!CellOf(p, c)) return;  // NaN or infinite: never within any distance, never found
    Slot& s = LookupOrAdd(Key(c[0], c[1], c[2]));
    if (s.tail < 0) s.head = index;
    else next_[static_cast<size_t>(s.tail)] = index;
    s.tail = index;
}

int WeldGrid::Find(const std::vector<Vec3>& points, Vec3 p, float weld) const {
    if (!Finite(p) || used_ == 0) return -1;
    double reach = static_cast<double>(weld) * kReach;
    int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = CellIndex(static_cast<double>(p[a]) - reach);
        hi[a] = CellIndex(static_cast<double>(p[a]) + reach);
    }
    int best = -1;
    for (int64_t x = lo[0]; x <= hi[0]; ++x)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                const Slot* s = Lookup(Key(x, y, z));
                if (!s) continue;
                // A cell's points are in insertion order: stop at the first match, or once
                // past the best index found in another cell.
                for (int k = s->head; k >= 0 && (best < 0 || k < best); k = next_[static_cast<size_t>(k)])
                    if (Distance(points[static_cast<size_t>(k)], p) < weld) {
                        best = k;
                        break;
                    }
            }
    return best;
}

}  // namespace rf
