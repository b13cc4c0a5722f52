// A spatial hash over points, for welding: finds the first-added point (lowest index) that
// lies closer than a weld distance to a query, with the same answer as a scan from index 0.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace rf {

class WeldGrid {
public:
    // Cell edge in the points' units. Any weld distance is answered exactly; up to 0.0198 a
    // query visits at most 2 cells per axis (for the decal weld of 0.01, 3.4 cells on average
    // for points spread in all three axes, fewer on a surface).
    static constexpr float kCell = 0.04f;

    // Forgets every point; keeps the memory for the next use.
    void Clear();
    size_t size() const { return next_.size(); }
    // Records points[index]; indices must be added in order 0, 1, 2, ...
    void Insert(const Vec3& p, int index);
    // Lowest index k with Distance(points[k], p) < weld, or -1. points are those inserted.
    int Find(const std::vector<Vec3>& points, const Vec3& p, float weld) const;

private:
    struct Slot {
        uint64_t key = 0;
        int head = -1, tail = -1;  // first and last point of the cell, in insertion order
        uint32_t stamp = 0;        // the slot is used when it equals stamp_
    };
    static bool CellOf(const Vec3& p, int64_t out[3]);
    static uint64_t Key(int64_t x, int64_t y, int64_t z);
    Slot& LookupOrAdd(uint64_t key);
    void Grow();

    std::vector<Slot> slots_;  // open addressing, linear probing, power-of-two size
    std::vector<int> next_;    // per point: the next point of its cell, -1 at the end
    size_t used_ = 0;
    uint32_t stamp_ = 1;
};

}  // namespace rf
