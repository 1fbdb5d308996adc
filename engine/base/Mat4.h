#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Geometry.h"

namespace engine {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// 4x4 matrix, column-major as GL wants it: m[col * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // this * o: `o` is applied first.
    [[nodiscard]] Mat4 operator*(const Mat4& o) const;
    [[nodiscard]] bool operator==(const Mat4& o) const;
    [[nodiscard]] Vec4 transformVec4(const Vec4& v) const;
    // The point (x, y, 0, 1) transformed, keeping x and y.
    [[nodiscard]] Vec2 transformPoint(const Vec2& p) const;
    [[nodiscard]] Vec3 transformPoint(const Vec3& p) const;
    // The inverse; the identity when the matrix is singular.
    [[nodiscard]] Mat4 getInversed() const;
    [[nodiscard]] bool isIdentity() const;
    // The 2D part (x, y and the translation), dropping z.
    [[nodiscard]] AffineTransform toAffine() const;
    static Mat4 fromAffine(const AffineTransform& t);

    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scale(float x, float y, float z);
    static Mat4 rotationZ(float radians);

    static const Mat4 IDENTITY;
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace engine
