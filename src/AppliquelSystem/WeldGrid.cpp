#include "AppliquelSystem/WeldGrid.h"

#include <algorithm>
#include <cmath>

namespace rf {
namespace {

static_assert(WeldGrid::kSide * WeldGrid::kCell > 2 * WeldGrid::kSpan - 0.001f &&
                  WeldGrid::kSide * WeldGrid::kCell < 2 * WeldGrid::kSpan + 0.001f,
              "kSide columns of kCell span -kSpan..kSpan");

// A query widens the weld distance by this factor so that float rounding in the distance
// test can never accept a point in a column the query did not visit.
constexpr double kReach = 1.01;

// x - x is 0 exactly when x is finite: a NaN or an infinity gives NaN.
bool Finite(const Vec3& p) {
    return (p.x - p.x) + (p.y - p.y) + (p.z - p.z) == 0;
}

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

// Any rounding is fine as long as the mapping never decreases with v: a point within reach
// of a query then always lies in a column between those of the query's two ends.
int WeldGrid::ColumnIndex(double v) {
    double c = (v + kSpan) * (1.0 / kCell);
    if (!(c > 0)) return 0;  // also a NaN, which only a query's ends could be (and are not)
    if (c >= kSide - 1) return kSide - 1;
    return static_cast<int>(c);  // c > 0: truncation rounds down
}

void WeldGrid::Clear() {
    next_.clear();
    for (int c : used_) columns_[static_cast<size_t>(c)] = Column{};
    used_.clear();
}

void WeldGrid::Insert(const Vec3& p, int index) {
    next_.push_back(-1);
    if (!Finite(p)) return;  // never within any distance, never found
    int c = ColumnIndex(p.x) * kSide + ColumnIndex(p.y);
    Column& col = columns_[static_cast<size_t>(c)];
    if (col.tail < 0) {
        col.head = index;
        used_.push_back(c);
    } else {
        next_[static_cast<size_t>(col.tail)] = index;
    }
    col.tail = index;
}

int WeldGrid::Find(const std::vector<Vec3>& points, const Vec3& p, float weld) const {
    if (used_.empty() || !Finite(p)) return -1;
    const double reach = static_cast<double>(weld) * kReach;
    const int x0 = ColumnIndex(p.x - reach), x1 = ColumnIndex(p.x + reach);
    const int y0 = ColumnIndex(p.y - reach), y1 = ColumnIndex(p.y + reach);
    const float w2 = weld * weld;
    const float sure = w2 * 0.99f, unsure = w2 * 1.01f;
    const Vec3* pts = points.data();
    const int* next = next_.data();
    int best = -1;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            // A column's points are in insertion order: stop at the first match, or once past
            // the best index found in another column.
            for (int k = columns_[static_cast<size_t>(x * kSide + y)].head;
                 k >= 0 && (best < 0 || k < best); k = next[k])
                if (Within(pts[k], p, weld, sure, unsure)) {
                    best = k;
                    break;
                }
        }
    return best;
}

}  // namespace rf
