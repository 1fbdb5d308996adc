/*
 * Builds an oriented box by carrying an axis-aligned one through a matrix, and tests points by
 * projecting them on the box's axes.
 */
#include "engine/3d/OBB.h"

#include <cmath>

#include "engine/3d/Math3D.h"

namespace engine {

OBB::OBB(const AABB& box, const Mat4& transform)
{
    if (box.isEmpty()) return;
    empty = false;
    center = transform.transformPoint(box.getCenter());
    const Vec3 half = scaled(subtract(box.max, box.min), 0.5f);
    const Vec3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float halves[3] = {half.x, half.y, half.z};
    float lengths[3] = {};
    // An axis's length after the transform is its scale: half size 1 scaled by 3 gives extent 3.
    // An axis squashed to zero keeps its unit direction with extent 0, as it cannot be normalised.
    for (int i = 0; i < 3; ++i) {
        const Vec3 axis = transformDirection(transform, unit[i]);
        lengths[i] = length(axis);
        axes[i] = lengths[i] > 0.0f ? normalized(axis) : unit[i];
    }
    extents = {halves[0] * lengths[0], halves[1] * lengths[1], halves[2] * lengths[2]};
}

bool OBB::containsPoint(const Vec3& point) const
{
    if (empty) return false;
    const Vec3 d = subtract(point, center);
    const float limits[3] = {extents.x, extents.y, extents.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dot(d, axes[i])) > limits[i]) return false;
    }
    return true;
}

} // namespace engine
