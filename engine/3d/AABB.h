#pragma once

#include "engine/base/Mat4.h"

namespace engine {

// An axis-aligned box; empty until a point is added.
struct AABB {
    Vec3 min{1.0f, 1.0f, 1.0f};
    Vec3 max{-1.0f, -1.0f, -1.0f};

    AABB() = default;
    AABB(const Vec3& lo, const Vec3& hi) : min(lo), max(hi) {}

    [[nodiscard]] bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void reset() { *this = AABB(); }
    void updateMinMax(const Vec3& point);
    // Grows to hold `other` too (an empty box adds nothing).
    void merge(const AABB& other);
    [[nodiscard]] Vec3 getCenter() const;
    // The eight corners: front face (z max) top-left, bottom-left, bottom-right, top-right,
    // then the back face (z min) top-right, bottom-right, bottom-left, top-left.
    void getCorners(Vec3 corners[8]) const;
    // The box around the eight corners transformed.
    [[nodiscard]] AABB transformed(const Mat4& m) const;
    [[nodiscard]] bool containsPoint(const Vec3& point) const;
};

} // namespace engine
