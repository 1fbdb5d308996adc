#pragma once

#include "engine/3d/AABB.h"

namespace engine {

// An oriented box: a centre, three unit axes and the half extent along each.
struct OBB {
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 extents;      // half sizes, >= 0
    bool empty = true; // made from an empty box (or default): holds nothing, is never hit

    OBB() = default;
    // The box `box` carried by `transform` (scale goes into the extents).
    OBB(const AABB& box, const Mat4& transform);
    [[nodiscard]] bool containsPoint(const Vec3& point) const;
};

} // namespace engine
