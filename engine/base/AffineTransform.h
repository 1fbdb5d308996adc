#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// 2D affine transform:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    [[nodiscard]] Vec2 applyPoint(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Size applySize(const Size& s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The axis-aligned box around the transformed corners of `r`.
    [[nodiscard]] Rect applyRect(const Rect& r) const;
    // First this, then `t` (the result maps p to t(this(p))).
    [[nodiscard]] AffineTransform concat(const AffineTransform& t) const;
    // The inverse; the identity when this transform is singular.
    [[nodiscard]] AffineTransform invert() const;
    [[nodiscard]] bool isIdentity() const;

    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by `radians` (y up).
    static AffineTransform rotation(float radians);

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

} // namespace engine
