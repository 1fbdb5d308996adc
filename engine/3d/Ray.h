#pragma once

#include "engine/3d/AABB.h"
#include "engine/3d/OBB.h"

namespace engine {

// A half line from `origin` along `direction` (normalised by the constructor).
struct Ray {
    Vec3 origin;
    Vec3 direction{0.0f, 0.0f, -1.0f};

    Ray() = default;
    Ray(const Vec3& from, const Vec3& towards);

    // Whether the ray meets the box (a box behind the origin is missed; an origin inside
    // hits). `distance`, when given, gets the distance to the first point on the box.
    [[nodiscard]] bool intersects(const OBB& box, float* distance = nullptr) const;
    [[nodiscard]] bool intersects(const AABB& box, float* distance = nullptr) const;
};

} // namespace engine
