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

// Any rounding is fine as long as the mapping never decreases with v: a point within reach
// of a query then always lies in a cell between those of the query's two ends.
int64_t CellIndex(double v) {
    constexpr double kPerCell = 1.0 / static_cast<double>(WeldGrid::kCell);
    double c = std::clamp(v * kPerCell, static_cast<double>(-kCellLimit), static_cast<double>(kCellLimit));
    // Rounded down by hand: the conversion truncates towards zero (std::floor is a library
    // call on the baseline instruction set).
    auto i = static_cast<int64_t>(c);
    return static_cast<double>(i) > c ? i - 1 : i;
}

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Distance(a, b) < weld, decided from the squared distance when it is clearly on one side
// (sure and unsure are weld squared less and plus 1 %) and by Distance itself near the edge,
// so that the answer is always the one a plain scan with Distance gives.
inline bool Within(const Vec3& a, const Vec3& b, float weld, float sure, float unsure) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < sure) return true;
    if (d2 > unsure) return false;
    return Distance(a, b) < weld;
}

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

bool WeldGrid::CellOf(const Vec3& p, int64_t out[3]) {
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

// A grown table keeps stamp_: its fresh slots (stamp 0) read as empty.
void WeldGrid::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.stamp != stamp_) continue;
        size_t i = Hash(s.key) & mask;
        while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void WeldGrid::Insert(const Vec3& p, int index) {
    next_.push_back(-1);
    int64_t c[3];
    if (!CellOf(p, c)) return;  // NaN or infinite: never within any distance, never found
    Slot& s = LookupOrAdd(Key(c[0], c[1], c[2]));
    if (s.tail < 0) s.head = index;
    else next_[static_cast<size_t>(s.tail)] = index;
    s.tail = index;
}

int WeldGrid::Find(const std::vector<Vec3>& points, const Vec3& p, float weld) const {
    // x - x is 0 exactly when x is finite: a NaN or an infinity is never within reach.
    if (used_ == 0 || (p.x - p.x) + (p.y - p.y) + (p.z - p.z) != 0) return -1;
    const double reach = static_cast<double>(weld) * kReach;
    const int64_t x0 = CellIndex(p.x - reach), x1 = CellIndex(p.x + reach);
    const int64_t y0 = CellIndex(p.y - reach), y1 = CellIndex(p.y + reach);
    const int64_t z0 = CellIndex(p.z - reach), z1 = CellIndex(p.z + reach);
    const float w2 = weld * weld;
    const float sure = w2 * 0.99f, unsure = w2 * 1.01f;
    const Vec3* pts = points.data();
    const int* next = next_.data();
    const Slot* slots = slots_.data();
    const size_t mask = slots_.size() - 1;
    int best = -1;
    for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t z = z0; z <= z1; ++z) {
                const uint64_t key = Key(x, y, z);
                for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
                    const Slot& s = slots[i];
                    if (s.stamp != stamp_) break;  // an empty cell
                    if (s.key != key) continue;
                    // A cell's points are in insertion order: stop at the first match, or
                    // once past the best index found in another cell.
                    for (int k = s.head; k >= 0 && (best < 0 || k < best); k = next[k])
                        if (Within(pts[k], p, weld, sure, unsure)) {
                            best = k;
                            break;
                        }
                    break;
                }
            }
    return best;
}

}  // namespace rf
