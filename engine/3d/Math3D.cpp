/*
 * Vector, quaternion and matrix arithmetic for placing and turning models. Matrices are filled
 * column by column, so m[0] to m[2] hold where the x axis goes and m[12] to m[14] the translation.
 * A quaternion is normalised on its way to a matrix, and composeTransform joins that matrix with a
 * translation and a scale.
 */
#include "engine/3d/Math3D.h"

#include <cmath>

namespace engine {

Vec3 add(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 subtract(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 scaled(const Vec3& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vec3& v)
{
    return std::sqrt(dot(v, v));
}

Vec3 normalized(const Vec3& v)
{
    const float len = length(v);
    return len > 0.0f ? scaled(v, 1.0f / len) : Vec3{};
}

Vec3 transformDirection(const Mat4& m, const Vec3& v)
{
    const Vec4 r = m.transformVec4(Vec4{v.x, v.y, v.z, 0.0f});
    return {r.x, r.y, r.z};
}

// ---------------------------------------------------------------------------------------------
Quaternion Quaternion::fromAxisAngle(const Vec3& axis, float radians)
{
    // A quarter turn about z gives s = sin 45° = 0.7071 and the result (0, 0, 0.7071, 0.7071).
    const Vec3 n = engine::normalized(axis);
    const float s = std::sin(radians * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quaternion Quaternion::normalized() const
{
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    // Without a length there is nothing to divide by, so the result is the default, no rotation.
    if (len <= 0.0f) return {};
    return {x / len, y / len, z / len, w / len};
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion to = b;
    if (cosine < 0.0f) { // the shorter way round
        cosine = -cosine;
        // A quaternion and its negative are the same rotation, so this changes the path taken but
        // not its end.
        to = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa = 1.0f - t;
    float wb = t;
    // Near 1 the sine approaches zero and the division breaks down. Under about 1.8 degrees the
    // plain weights 1 - t and t are close enough, and the final normalising restores unit length.
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    const Quaternion r{wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z,
                       wa * a.w + wb * to.w};
    return r.normalized();
}

Mat4 Quaternion::toMatrix() const
{
    const Quaternion q = normalized();
    Mat4 r;
    r.m[0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    r.m[1] = 2.0f * (q.x * q.y + q.z * q.w);
    r.m[2] = 2.0f * (q.x * q.z - q.y * q.w);
    r.m[4] = 2.0f * (q.x * q.y - q.z * q.w);
    r.m[5] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    r.m[6] = 2.0f * (q.y * q.z + q.x * q.w);
    r.m[8] = 2.0f * (q.x * q.z + q.y * q.w);
    r.m[9] = 2.0f * (q.y * q.z - q.x * q.w);
    r.m[10] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return r;
}

Mat4 composeTransform(const Vec3& translation, const Quaternion& rotation, const Vec3& scale)
{
    // A point is scaled first, along the model's own axes, then turned, then moved.
    return Mat4::translation(translation.x, translation.y, translation.z) * rotation.toMatrix() *
           Mat4::scale(scale.x, scale.y, scale.z);
}

Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    const Vec3 forward = normalized(subtract(target, eye));
    // Needs `up` not parallel to the line of sight: the cross product would be zero and normalized
    // would leave it so.
    const Vec3 side = normalized(cross(forward, up));
    const Vec3 trueUp = cross(side, forward);
    Mat4 r;
    r.m[0] = side.x;
    r.m[4] = side.y;
    r.m[8] = side.z;
    r.m[1] = trueUp.x;
    r.m[5] = trueUp.y;
    r.m[9] = trueUp.z;
    r.m[2] = -forward.x;
    r.m[6] = -forward.y;
    r.m[10] = -forward.z;
    // Moves the eye to the origin. With the eye at (0, 0, 5) looking at the origin, forward is (0,
    // 0, -1) and m[14] is -5, so the target lies in front along negative z.
    r.m[12] = -dot(side, eye);
    r.m[13] = -dot(trueUp, eye);
    r.m[14] = dot(forward, eye);
    return r;
}

} // namespace engine
