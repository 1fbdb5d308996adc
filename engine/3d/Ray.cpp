/*
 * Finds where a half line enters a box by narrowing an interval of distances, one pair of faces at
 * a time; the axis-aligned overload converts its box and uses the same test.
 */
#include "engine/3d/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/3d/Math3D.h"

namespace engine {

// `towards` is a direction, not a target point: (0, 0, -5) gives (0, 0, -1) wherever `from` is.
Ray::Ray(const Vec3& from, const Vec3& towards) : origin(from), direction(normalized(towards)) {}

// Slab test in the box's own axes.
bool Ray::intersects(const OBB& box, float* distance) const
{
    if (box.empty || length(direction) <= 0.0f) return false;
    const Vec3 toCenter = subtract(box.center, origin);
    const float extents[3] = {box.extents.x, box.extents.y, box.extents.z};
    // Starting at 0 gives distance 0 for an origin inside and rejects boxes behind, whose `far` is
    // negative.
    float near = 0.0f;
    float far = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const float e = dot(box.axes[i], toCenter);
        const float f = dot(box.axes[i], direction);
        if (std::fabs(f) < 1e-7f) {
            // Parallel to the slab: inside it or never.
            if (-e - extents[i] > 0.0f || -e + extents[i] < 0.0f) return false;
            continue;
        }
        // From the origin along -z, a box centred at z = -5 with extent 1 has e = -5 and f = -1,
        // so t1 = 4 and t2 = 6.
        float t1 = (e + extents[i]) / f;
        float t2 = (e - extents[i]) / f;
        if (t1 > t2) std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far) return false;
    }
    if (distance) *distance = near;
    return true;
}

bool Ray::intersects(const AABB& box, float* distance) const
{
    if (box.isEmpty()) return false;
    return intersects(OBB(box, Mat4::IDENTITY), distance);
}

} // namespace engine
