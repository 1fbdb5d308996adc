#pragma once

#include "engine/base/Mat4.h"

namespace engine {

// Small 3D vector and rotation tools beside Vec3 and Mat4.

[[nodiscard]] Vec3 add(const Vec3& a, const Vec3& b);
[[nodiscard]] Vec3 subtract(const Vec3& a, const Vec3& b);
[[nodiscard]] Vec3 scaled(const Vec3& v, float factor);
[[nodiscard]] float dot(const Vec3& a, const Vec3& b);
[[nodiscard]] Vec3 cross(const Vec3& a, const Vec3& b);
[[nodiscard]] float length(const Vec3& v);
// The zero vector stays zero.
[[nodiscard]] Vec3 normalized(const Vec3& v);
// The direction (w = 0) transformed: the translation is ignored.
[[nodiscard]] Vec3 transformDirection(const Mat4& m, const Vec3& v);

// A rotation as a unit quaternion (x, y, z, w).
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    [[nodiscard]] static Quaternion fromAxisAngle(const Vec3& axis, float radians);
    // Spherical interpolation along the shorter way; t from 0 to 1.
    [[nodiscard]] static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    [[nodiscard]] Quaternion normalized() const;
    [[nodiscard]] Mat4 toMatrix() const;
};

// translation x rotation x scale.
[[nodiscard]] Mat4 composeTransform(const Vec3& translation, const Quaternion& rotation,
                                    const Vec3& scale);
// A view matrix: the eye at `eye` looking at `target`, `up` roughly up.
[[nodiscard]] Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

} // namespace engine
