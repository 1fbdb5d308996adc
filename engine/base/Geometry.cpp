/*
 * Vector and rectangle operations, all of which return results without changing their operands.
 * The rectangle tests expect sizes that are not negative, since they take the origin as the
 * minimum corner.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

Vec2 Vec2::getNormalized() const
{
    const float len = length();
    if (len == 0.0f) return *this;
    return {x / len, y / len};
}

float Vec2::getAngle(const Vec2& o) const
{
    if (lengthSquared() == 0.0f || o.lengthSquared() == 0.0f) return 0.0f;
    // Cross and dot are the sine and cosine scaled by the same lengths, so no normalizing is
    // needed: (1, 0) to (0, 1) gives atan2(1, 0), a quarter turn.
    return std::atan2(cross(o), dot(o));
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vec2 d = *this - pivot;
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

bool Vec2::fuzzyEquals(const Vec2& o, float variance) const
{
    // The variance applies to each axis separately and is inclusive.
    return std::fabs(x - o.x) <= variance && std::fabs(y - o.y) <= variance;
}

bool Rect::containsPoint(const Vec2& p) const
{
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const
{
    return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
             o.getMaxY() < getMinY());
}

Rect Rect::intersection(const Rect& o) const
{
    const float minX = std::max(getMinX(), o.getMinX());
    const float minY = std::max(getMinY(), o.getMinY());
    const float maxX = std::min(getMaxX(), o.getMaxX());
    const float maxY = std::min(getMaxY(), o.getMaxY());
    // Rectangles that merely touch give zero here, although intersectsRect returns true for them.
    if (maxX <= minX || maxY <= minY) return Rect::ZERO;
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::unionWithRect(const Rect& o) const
{
    // Empty rectangles are not skipped: a union with Rect::ZERO stretches the box to the point (0,
    // 0).
    const float minX = std::min(getMinX(), o.getMinX());
    const float minY = std::min(getMinY(), o.getMinY());
    const float maxX = std::max(getMaxX(), o.getMaxX());
    const float maxY = std::max(getMaxY(), o.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
