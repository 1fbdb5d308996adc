/*
 * Keeps an axis-aligned box as two corners, with min above max on some axis meaning empty, and
 * grows, transforms and tests it under that rule.
 */
#include "engine/3d/AABB.h"

#include <algorithm>

namespace engine {

void AABB::updateMinMax(const Vec3& p)
{
    // The first point replaces both corners. Taking the minimum with the empty box's 1 would leave
    // min.x at 1 for a point at x = 5.
    if (isEmpty()) {
        min = p;
        max = p;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void AABB::merge(const AABB& other)
{
    // An empty box's corners are only markers; added as points they would stretch this box.
    if (other.isEmpty()) return;
    updateMinMax(other.min);
    updateMinMax(other.max);
}

Vec3 AABB::getCenter() const
{
    return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
}

void AABB::getCorners(Vec3 corners[8]) const
{
    corners[0] = {min.x, max.y, max.z};
    corners[1] = {min.x, min.y, max.z};
    corners[2] = {max.x, min.y, max.z};
    corners[3] = {max.x, max.y, max.z};
    corners[4] = {max.x, max.y, min.z};
    corners[5] = {max.x, min.y, min.z};
    corners[6] = {min.x, min.y, min.z};
    corners[7] = {min.x, max.y, min.z};
}

AABB AABB::transformed(const Mat4& m) const
{
    // Without this the markers 1 and -1 would come out as a real box.
    if (isEmpty()) return {};
    Vec3 corners[8];
    getCorners(corners);
    AABB box;
    for (const Vec3& corner : corners)
        box.updateMinMax(m.transformPoint(corner));
    return box;
}

bool AABB::containsPoint(const Vec3& p) const
{
    return !isEmpty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y &&
           p.z >= min.z && p.z <= max.z;
}

} // namespace engine
