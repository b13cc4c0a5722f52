// A grid over points, for welding: finds the first-added point (lowest index) that lies
// closer than a weld distance to a query, with the same answer as a scan from index 0.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace rf {

class WeldGrid {
public:
    // Columns along z, kCell square, over x and y in -kSpan..kSpan: the decal cube with a
    // margin, where every welded point lies. A point outside goes into the nearest edge
    // column, which keeps every answer exact (a query still visits every column that can
    // hold a point within reach) but makes such points slow to search. Any weld distance
    // is answered; up to kCell / 2 a query visits at most 2 columns per axis (for the decal
    // weld of 0.01, 2.8 on average).
    static constexpr float kCell = 0.03f;
    static constexpr float kSpan = 0.54f;
    static constexpr int kSide = 36;  // columns per axis: 2 * kSpan / kCell

    // Forgets every point; keeps the memory for the next use.
    void Clear();
    size_t size() const { return next_.size(); }
    // Records points[index]; indices must be added in order 0, 1, 2, ...
    void Insert(const Vec3& p, int index);
    // Lowest index k with Distance(points[k], p) < weld, or -1. points are those inserted.
    int Find(const std::vector<Vec3>& points, const Vec3& p, float weld) const;

private:
    struct Column {
        int head = -1, tail = -1;  // first and last point of the column, in insertion order
    };
    // The column along one axis; never decreases as v grows.
    static int ColumnIndex(double v);

    std::vector<Column> columns_ = std::vector<Column>(kSide * kSide);
    std::vector<int> used_;  // columns holding points, to reset on Clear
    std::vector<int> next_;  // per point: the next point of its column, -1 at the end
};

}  // namespace rf
