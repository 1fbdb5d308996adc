/*
 * Turns a bone's local values into a 2 x 2 world matrix plus a world position, and recovers local
 * values from them again. The matrix columns are the bone's axes: (a, c) is the x axis and (b, d)
 * the y axis. A parent must be updated before its children, which read its world matrix. Changing
 * the world matrix directly leaves the applied values behind until updateAppliedTransform() runs.
 */
#include "skeleton/Bone.h"

#include "skeleton/Skeleton.h"

#include <cmath>

namespace skeleton {

namespace {

float cosDegrees(float degrees)
{
    return std::cos(engine::degreesToRadians(degrees));
}
float sinDegrees(float degrees)
{
    return std::sin(engine::degreesToRadians(degrees));
}

} // namespace

// A null parent marks a root. The body fills the local pose alone, so the world matrix needs an
// update before it is read.
Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : m_data(data), m_skeleton(skeleton), m_parent(parent)
{
    setToSetupPose();
}

void Bone::setToSetupPose()
{
    m_local.x = m_data.x;
    m_local.y = m_data.y;
    m_local.rotation = m_data.rotation;
    m_local.scaleX = m_data.scaleX;
    m_local.scaleY = m_data.scaleY;
    m_local.shearX = m_data.shearX;
    m_local.shearY = m_data.shearY;
}

void Bone::updateWorldTransform()
{
    updateWorldTransformWith(m_local);
}

void Bone::updateWorldTransformWith(const BoneLocal& values)
{
    // Kept apart from m_local, so values passed in by a caller shape the world matrix without
    // overwriting the bone's own pose.
    m_applied = values;
    const BoneLocal& l = m_applied;
    const float sx = m_skeleton.getScaleX();
    const float sy = m_skeleton.getScaleY();
    // The local matrix: x axis at rotation + shearX, y axis at rotation + 90 + shearY.
    float la = cosDegrees(l.rotation + l.shearX) * l.scaleX;
    float lb = cosDegrees(l.rotation + 90.0f + l.shearY) * l.scaleY;
    float lc = sinDegrees(l.rotation + l.shearX) * l.scaleX;
    float ld = sinDegrees(l.rotation + 90.0f + l.shearY) * l.scaleY;

    // The skeleton's scale acts along the world axes, after the bone's rotation: an unscaled root
    // turned 90 degrees under scale (2, 1) gets b = -2 and c = 1.
    if (!m_parent) {
        m_a = la * sx;
        m_b = lb * sx;
        m_c = lc * sy;
        m_d = ld * sy;
        m_worldX = l.x * sx + m_skeleton.getX();
        m_worldY = l.y * sy + m_skeleton.getY();
        return;
    }

    const Bone& p = *m_parent;
    // The position goes through the parent's full matrix in every transform mode; the modes differ
    // just in the 2 x 2 part.
    m_worldX = p.m_a * l.x + p.m_b * l.y + p.m_worldX;
    m_worldY = p.m_c * l.x + p.m_d * l.y + p.m_worldY;

    if (m_data.transformMode == TransformMode::Normal) {
        m_a = p.m_a * la + p.m_b * lc;
        m_b = p.m_a * lb + p.m_b * ld;
        m_c = p.m_c * la + p.m_d * lc;
        m_d = p.m_c * lb + p.m_d * ld;
        return;
    }

    // The other modes work on the parent's transform without the skeleton's scale, and
    // put that scale back at the end.
    float pa = sx != 0.0f ? p.m_a / sx : 0.0f;
    float pb = sx != 0.0f ? p.m_b / sx : 0.0f;
    float pc = sy != 0.0f ? p.m_c / sy : 0.0f;
    float pd = sy != 0.0f ? p.m_d / sy : 0.0f;
    float a = la, b = lb, c = lc, d = ld;

    switch (m_data.transformMode) {
    case TransformMode::Normal:
    case TransformMode::OnlyTranslation:
        break;
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale and shear, drop its rotation (and reflection).
        float s = pa * pa + pc * pc;
        float parentRotation;
        if (s > 0.0001f) {
            // The y axis is rebuilt at right angles to the x axis, long enough to keep |det|. pb
            // holds its x part with the sign reversed, hence the minus in a and b below.
            s = std::fabs(pa * pd - pb * pc) / s;
            pb = pc * s;
            pd = pa * s;
            parentRotation = engine::radiansToDegrees(std::atan2(pc, pa));
        } else {
            // The parent's x axis has almost no length, so dividing by s would blow up; the angle
            // comes from the y axis instead.
            pa = 0.0f;
            pc = 0.0f;
            parentRotation = 90.0f - engine::radiansToDegrees(std::atan2(pd, pb));
        }
        // Cancels the parent's turn while its scale stays on its own axes. A parent turned 90
        // degrees with scale (2, 3) has pc = 2, s = 1.5 and pb = 3; an unrotated, unscaled child
        // then gets a = 3, d = 2 and b = c = 0.
        const float rx = l.rotation + l.shearX - parentRotation;
        const float ry = l.rotation + l.shearY - parentRotation + 90.0f;
        la = cosDegrees(rx) * l.scaleX;
        lb = cosDegrees(ry) * l.scaleY;
        lc = sinDegrees(rx) * l.scaleX;
        ld = sinDegrees(ry) * l.scaleY;
        a = pa * la - pb * lc;
        b = pa * lb - pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Follow the parent's rotation only: the direction of the bone's x axis under the
        // parent, made unit length, with a perpendicular y axis.
        const float cosine = cosDegrees(l.rotation);
        const float sine = sinDegrees(l.rotation);
        float za = pa * cosine + pb * sine;
        float zc = pc * cosine + pd * sine;
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f) s = 1.0f / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        // NoScale keeps a parent's mirroring by flipping the y axis. The skeleton's scale was
        // divided out above, so a flipped skeleton does not count here.
        if (m_data.transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0.0f) s = -s;
        const float r = engine::kPi / 2.0f + std::atan2(zc, za);
        const float zb = std::cos(r) * s;
        const float zd = std::sin(r) * s;
        // Rotation already went into za and zc; adding it here would turn the bone twice.
        la = cosDegrees(l.shearX) * l.scaleX;
        lb = cosDegrees(90.0f + l.shearY) * l.scaleY;
        lc = sinDegrees(l.shearX) * l.scaleX;
        ld = sinDegrees(90.0f + l.shearY) * l.scaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    m_a = a * sx;
    m_b = b * sx;
    m_c = c * sy;
    m_d = d * sy;
}

void Bone::setWorldTransform(float a, float b, float c, float d, float worldX, float worldY)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_worldX = worldX;
    m_worldY = worldY;
}

// The position stays put, so the bone turns about its own origin. The old values are copied first
// because each new one mixes two of them.
void Bone::rotateWorld(float degrees)
{
    const float cosine = cosDegrees(degrees);
    const float sine = sinDegrees(degrees);
    const float a = m_a, b = m_b, c = m_c, d = m_d;
    m_a = cosine * a - sine * c;
    m_b = cosine * b - sine * d;
    m_c = sine * a + cosine * c;
    m_d = sine * b + cosine * d;
}

namespace {

// The matrix and origin of the space a bone's local values are in.
struct ParentSpace {
    float a, b, c, d, x, y;
};

// For a root the skeleton stands in as the parent, matching the root branch of
// updateWorldTransformWith().
ParentSpace parentSpaceOf(const Bone* parent, const Skeleton& skeleton)
{
    if (parent) {
        return {parent->getA(), parent->getB(),      parent->getC(),
                parent->getD(), parent->getWorldX(), parent->getWorldY()};
    }
    return {skeleton.getScaleX(), 0.0f,           0.0f, skeleton.getScaleY(),
            skeleton.getX(),      skeleton.getY()};
}

} // namespace

// Removes the origin, then applies the inverse matrix. With a parent at (10, 0) scaled by 2, world
// (14, 6) gives (8 / 4, 12 / 4) = (2, 3). A collapsed parent gives the zero vector.
engine::Vec2 Bone::worldToParent(const engine::Vec2& world) const
{
    const ParentSpace p = parentSpaceOf(m_parent, m_skeleton);
    const float det = p.a * p.d - p.b * p.c;
    if (det == 0.0f) return engine::Vec2::ZERO;
    const float x = world.x - p.x;
    const float y = world.y - p.y;
    return {(x * p.d - y * p.b) / det, (y * p.a - x * p.c) / det};
}

// Converts a direction, so the parent's origin plays no part. A collapsed parent returns the angle
// unchanged.
float Bone::worldToParentRotation(float worldDegrees) const
{
    const ParentSpace p = parentSpaceOf(m_parent, m_skeleton);
    const float det = p.a * p.d - p.b * p.c;
    if (det == 0.0f) return worldDegrees;
    const float x = cosDegrees(worldDegrees);
    const float y = sinDegrees(worldDegrees);
    return engine::radiansToDegrees(std::atan2(y * p.a - x * p.c, x * p.d - y * p.b));
}

float Bone::parentDeterminant() const
{
    const ParentSpace p = parentSpaceOf(m_parent, m_skeleton);
    return p.a * p.d - p.b * p.c;
}

// Rewrites m_applied from the world matrix and position; m_local is not touched.
void Bone::updateAppliedTransform()
{
    const ParentSpace p = parentSpaceOf(m_parent, m_skeleton);
    const float det = p.a * p.d - p.b * p.c;
    if (det == 0.0f) return; // a collapsed parent: nothing sensible to recover
    const float inv = 1.0f / det;
    const float x = m_worldX - p.x;
    const float y = m_worldY - p.y;
    BoneLocal& l = m_applied;
    l.x = (x * p.d - y * p.b) * inv;
    l.y = (y * p.a - x * p.c) * inv;
    // The local matrix is the parent's inverse times the world matrix.
    const float la = (p.d * m_a - p.b * m_c) * inv;
    const float lb = (p.d * m_b - p.b * m_d) * inv;
    const float lc = (p.a * m_c - p.c * m_a) * inv;
    const float ld = (p.a * m_d - p.c * m_b) * inv;
    // Decomposed with no x shear: x axis at `rotation` with length scaleX, y axis turned a
    // further 90 + shearY degrees with length scaleY (negative when the matrix mirrors).
    const float localDet = la * ld - lb * lc;
    const float sign = localDet < 0.0f ? -1.0f : 1.0f;
    // An x shear can be folded into the other angles: rotation 30 with shearX 10 comes back as
    // rotation 40 with shearY -10, which gives the same axes.
    l.shearX = 0.0f;
    l.scaleX = std::sqrt(la * la + lc * lc);
    if (l.scaleX > 0.0001f) {
        l.rotation = engine::radiansToDegrees(std::atan2(lc, la));
        l.scaleY = sign * std::sqrt(lb * lb + ld * ld);
        const float dot = la * lb + lc * ld;
        l.shearY = engine::radiansToDegrees(std::atan2(-dot * sign, std::fabs(localDet)));
    } else {
        // Without a usable x axis, the rotation is taken from the y axis, which sits 90 degrees
        // further on.
        l.scaleX = 0.0f;
        l.scaleY = std::sqrt(lb * lb + ld * ld);
        l.shearY = 0.0f;
        l.rotation = engine::radiansToDegrees(std::atan2(ld, lb)) - 90.0f;
    }
}

float Bone::getWorldRotationX() const
{
    return engine::radiansToDegrees(std::atan2(m_c, m_a));
}

// The angle of the y axis itself, so an unrotated bone reports 90, not 0.
float Bone::getWorldRotationY() const
{
    return engine::radiansToDegrees(std::atan2(m_d, m_b));
}

// A length, so mirroring does not show as a negative scale.
float Bone::getWorldScaleX() const
{
    return std::sqrt(m_a * m_a + m_c * m_c);
}

float Bone::getWorldScaleY() const
{
    return std::sqrt(m_b * m_b + m_d * m_d);
}

engine::Vec2 Bone::localToWorld(const engine::Vec2& local) const
{
    return {m_a * local.x + m_b * local.y + m_worldX, m_c * local.x + m_d * local.y + m_worldY};
}

// Inverts the bone's own matrix, undoing localToWorld(), whereas worldToParent() gives coordinates
// in the space of the bone's x and y.
engine::Vec2 Bone::worldToLocal(const engine::Vec2& world) const
{
    const float det = m_a * m_d - m_b * m_c;
    if (det == 0.0f) return engine::Vec2::ZERO;
    const float x = world.x - m_worldX;
    const float y = world.y - m_worldY;
    return {(x * m_d - y * m_b) / det, (y * m_a - x * m_c) / det};
}

} // namespace skeleton
