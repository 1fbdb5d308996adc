#include "skeleton/TransformConstraint.h"

#include "skeleton/Bone.h"
#include "skeleton/PoseMath.h"
#include "skeleton/Skeleton.h"

#include <cmath>

namespace skeleton {

namespace {

constexpr float kEpsilon = 0.00001f;

// Scales the bone's world x axis (column a, c) or y axis (b, d) to `length`.
void setAxisLength(float& u, float& v, float length)
{
    const float current = std::sqrt(u * u + v * v);
    if (current < kEpsilon) return;
    u *= length / current;
    v *= length / current;
}

} // namespace

void TransformConstraint::setToSetupPose()
{
    rotateMix = m_data.rotateMix;
    translateMix = m_data.translateMix;
    scaleMix = m_data.scaleMix;
    shearMix = m_data.shearMix;
}

void TransformConstraint::apply(Skeleton& skeleton) const
{
    std::vector<Bone>& bones = skeleton.getBones();
    const Bone& target = bones[static_cast<size_t>(m_data.targetIndex)];
    for (int index : m_data.boneIndices) {
        Bone& bone = bones[static_cast<size_t>(index)];
        if (m_data.local) {
            if (m_data.relative) {
                applyRelativeLocal(target, bone);
            } else {
                applyLocal(target, bone);
            }
        } else if (m_data.relative) {
            applyRelativeWorld(target, bone);
        } else {
            applyWorld(target, bone);
        }
    }
}

// World, absolute: each part moves from the bone's towards the target's plus the offset.
void TransformConstraint::applyWorld(const Bone& target, Bone& bone) const
{
    float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    float x = bone.getWorldX(), y = bone.getWorldY();
    const float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    bool changed = false;
    if (rotateMix != 0.0f) {
        const float turn =
            wrapDegrees(angleOf(ta, tc) - angleOf(a, c) + m_data.offsetRotation) * rotateMix;
        bone.setWorldTransform(a, b, c, d, x, y);
        bone.rotateWorld(turn);
        a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        changed = true;
    }
    if (translateMix != 0.0f) {
        const engine::Vec2 t = target.localToWorld(engine::Vec2(m_data.offsetX, m_data.offsetY));
        x += (t.x - x) * translateMix;
        y += (t.y - y) * translateMix;
        changed = true;
    }
    if (scaleMix > 0.0f) {
        const float sx = std::sqrt(a * a + c * c);
        const float sy = std::sqrt(b * b + d * d);
        const float tsx = std::sqrt(ta * ta + tc * tc) + m_data.offsetScaleX;
        const float tsy = std::sqrt(tb * tb + td * td) + m_data.offsetScaleY;
        setAxisLength(a, c, sx + (tsx - sx) * scaleMix);
        setAxisLength(b, d, sy + (tsy - sy) * scaleMix);
        changed = true;
    }
    if (shearMix > 0.0f) {
        // The angle between the axes moves towards the target's (plus the offset).
        const float xAxis = angleOf(a, c);
        const float yAxis = angleOf(b, d);
        const float gap = yAxis - xAxis;
        const float targetGap = angleOf(tb, td) - angleOf(ta, tc);
        const float turned =
            yAxis + wrapDegrees(targetGap - gap + m_data.offsetShearY) * shearMix;
        const float length = std::sqrt(b * b + d * d);
        b = std::cos(engine::degreesToRadians(turned)) * length;
        d = std::sin(engine::degreesToRadians(turned)) * length;
        changed = true;
    }
    if (!changed) return;
    bone.setWorldTransform(a, b, c, d, x, y);
    bone.updateAppliedTransform();
}

// World, relative: the target's rotation, position, scale and shear are added to the bone's.
void TransformConstraint::applyRelativeWorld(const Bone& target, Bone& bone) const
{
    float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    float x = bone.getWorldX(), y = bone.getWorldY();
    const float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    if (rotateMix != 0.0f) {
        const float turn = wrapDegrees(angleOf(ta, tc) + m_data.offsetRotation) * rotateMix;
        bone.setWorldTransform(a, b, c, d, x, y);
        bone.rotateWorld(turn);
        a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    }
    if (translateMix != 0.0f) {
        const engine::Vec2 t = target.localToWorld(engine::Vec2(m_data.offsetX, m_data.offsetY));
        x += t.x * translateMix;
        y += t.y * translateMix;
    }
    if (scaleMix > 0.0f) {
        const float fx =
            (std::sqrt(ta * ta + tc * tc) - 1.0f + m_data.offsetScaleX) * scaleMix + 1.0f;
        const float fy =
            (std::sqrt(tb * tb + td * td) - 1.0f + m_data.offsetScaleY) * scaleMix + 1.0f;
        a *= fx;
        c *= fx;
        b *= fy;
        d *= fy;
    }
    if (shearMix > 0.0f) {
        const float targetShear = wrapDegrees(angleOf(tb, td) - angleOf(ta, tc) - 90.0f);
        const float turned =
            angleOf(b, d) + wrapDegrees(targetShear + m_data.offsetShearY) * shearMix;
        const float length = std::sqrt(b * b + d * d);
        b = std::cos(engine::degreesToRadians(turned)) * length;
        d = std::sin(engine::degreesToRadians(turned)) * length;
    }
    bone.setWorldTransform(a, b, c, d, x, y);
    bone.updateAppliedTransform();
}

// Local, absolute: the bone's applied local values move towards the target's.
void TransformConstraint::applyLocal(const Bone& target, Bone& bone) const
{
    const BoneLocal& t = target.getApplied();
    BoneLocal l = bone.getApplied();
    if (rotateMix != 0.0f) {
        l.rotation += wrapDegrees(t.rotation + m_data.offsetRotation - l.rotation) * rotateMix;
    }
    if (translateMix != 0.0f) {
        l.x += (t.x + m_data.offsetX - l.x) * translateMix;
        l.y += (t.y + m_data.offsetY - l.y) * translateMix;
    }
    if (scaleMix > 0.0f) {
        l.scaleX += (t.scaleX + m_data.offsetScaleX - l.scaleX) * scaleMix;
        l.scaleY += (t.scaleY + m_data.offsetScaleY - l.scaleY) * scaleMix;
    }
    if (shearMix > 0.0f) {
        l.shearY += wrapDegrees(t.shearY + m_data.offsetShearY - l.shearY) * shearMix;
    }
    bone.updateWorldTransformWith(l);
}

// Local, relative: the target's local values are added to the bone's (scale multiplies).
void TransformConstraint::applyRelativeLocal(const Bone& target, Bone& bone) const
{
    const BoneLocal& t = target.getApplied();
    BoneLocal l = bone.getApplied();
    if (rotateMix != 0.0f) l.rotation += (t.rotation + m_data.offsetRotation) * rotateMix;
    if (translateMix != 0.0f) {
        l.x += (t.x + m_data.offsetX) * translateMix;
        l.y += (t.y + m_data.offsetY) * translateMix;
    }
    if (scaleMix > 0.0f) {
        l.scaleX *= (t.scaleX - 1.0f + m_data.offsetScaleX) * scaleMix + 1.0f;
        l.scaleY *= (t.scaleY - 1.0f + m_data.offsetScaleY) * scaleMix + 1.0f;
    }
    if (shearMix > 0.0f) l.shearY += (t.shearY + m_data.offsetShearY) * shearMix;
    bone.updateWorldTransformWith(l);
}

} // namespace skeleton
