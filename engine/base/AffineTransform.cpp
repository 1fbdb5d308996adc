/*
 * Box mapping, composition, inversion and rotation for 2D affine transforms. Each operation
 * returns a new value and leaves its operands unchanged.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect AffineTransform::applyRect(const Rect& r) const
{
    // All four corners are needed, because a rotation or a negative scale can make any of them the
    // extreme one.
    const Vec2 p1 = applyPoint({r.getMinX(), r.getMinY()});
    const Vec2 p2 = applyPoint({r.getMaxX(), r.getMinY()});
    const Vec2 p3 = applyPoint({r.getMinX(), r.getMaxY()});
    const Vec2 p4 = applyPoint({r.getMaxX(), r.getMaxY()});
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    // The order matters: a move by 10 followed by a scale of 2 gives tx = 10 * 2 + 0 = 20, while
    // the reverse order gives 10.
    return {a * t.a + b * t.c,           a * t.b + b * t.d,
            c * t.a + d * t.c,           c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx,  tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::invert() const
{
    const float det = a * d - b * c;
    // Guards the division below; only an exact zero counts as singular.
    if (det == 0.0f) return IDENTITY;
    const float k = 1.0f / det;
    return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

bool AffineTransform::isIdentity() const
{
    return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && tx == 0.0f && ty == 0.0f;
}

AffineTransform AffineTransform::rotation(float radians)
{
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

} // namespace engine
