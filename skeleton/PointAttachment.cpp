/*
 * Places a point and its direction in skeleton space by way of a bone's world transform, which
 * must be up to date before either is asked for.
 */
#include "skeleton/PointAttachment.h"

#include "skeleton/Bone.h"

#include <cmath>

namespace skeleton {

engine::Vec2 PointAttachment::computeWorldPosition(const Bone& bone) const
{
    return bone.localToWorld(engine::Vec2(m_x, m_y));
}

float PointAttachment::computeWorldRotation(const Bone& bone) const
{
    // Turns the angle into a unit vector and sends it through the bone's 2x2 matrix, so the bone's
    // scale, shear and mirroring affect the direction. The bone's position plays no part. With an
    // identity matrix, 90 degrees gives (0, 1) and comes back as 90; results lie within -180 to
    // 180.
    const float radians = engine::degreesToRadians(m_rotation);
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float x = cosine * bone.getA() + sine * bone.getB();
    const float y = cosine * bone.getC() + sine * bone.getD();
    return engine::radiansToDegrees(std::atan2(y, x));
}

void PointAttachment::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

} // namespace skeleton
