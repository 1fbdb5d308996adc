#include "skeleton/IkConstraint.h"

#include "skeleton/Bone.h"
#include "skeleton/PoseMath.h"
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

constexpr float kEpsilon = 0.0001f;

// The child's tip (its length along its x axis) in skeleton space.
engine::Vec2 tipOf(const Bone& bone)
{
    return bone.localToWorld(engine::Vec2(bone.getData().length, 0.0f));
}

// How far to turn the bone's local rotation so a direction of it that points at
// `currentWorld` degrees points at `wantedWorld` degrees instead.
float localTurn(const Bone& bone, float currentWorld, float wantedWorld)
{
    return wrapDegrees(bone.worldToParentRotation(wantedWorld) -
                       bone.worldToParentRotation(currentWorld));
}

} // namespace

void IkConstraint::setToSetupPose()
{
    mix = m_data.mix;
    bendDirection = m_data.bendDirection;
    compress = m_data.compress;
    stretch = m_data.stretch;
}

void IkConstraint::apply(Skeleton& skeleton) const
{
    if (mix <= 0.0f) return;
    std::vector<Bone>& bones = skeleton.getBones();
    const Bone& target = bones[static_cast<size_t>(m_data.targetIndex)];
    const float x = target.getWorldX();
    const float y = target.getWorldY();
    if (m_data.boneIndices.size() == 1) {
        applyOne(bones[static_cast<size_t>(m_data.boneIndices[0])], x, y, compress, stretch,
                 m_data.uniform, mix);
    } else if (m_data.boneIndices.size() == 2) {
        applyTwo(bones[static_cast<size_t>(m_data.boneIndices[0])],
                 bones[static_cast<size_t>(m_data.boneIndices[1])], x, y, bendDirection, stretch,
                 m_data.uniform, mix);
    }
}

void IkConstraint::applyOne(Bone& bone, float targetX, float targetY, bool compress, bool stretch,
                            bool uniform, float alpha)
{
    BoneLocal l = bone.getApplied();
    // The target seen from the bone's origin, in the space its rotation is measured in.
    const engine::Vec2 t = bone.worldToParent(engine::Vec2(targetX, targetY));
    const float tx = t.x - l.x;
    const float ty = t.y - l.y;
    float turn = angleOf(tx, ty) - l.shearX - l.rotation;
    if (l.scaleX < 0.0f) turn += 180.0f;
    l.rotation += wrapDegrees(turn) * alpha;
    const float length = bone.getData().length * l.scaleX;
    if ((compress || stretch) && std::fabs(length) > kEpsilon) {
        const float distance = std::sqrt(tx * tx + ty * ty);
        const float reach = std::fabs(length);
        if ((compress && distance < reach) || (stretch && distance > reach)) {
            const float s = (distance / reach - 1.0f) * alpha + 1.0f;
            l.scaleX *= s;
            if (uniform) l.scaleY *= s;
        }
    }
    bone.updateWorldTransformWith(l);
}

void IkConstraint::applyTwo(Bone& parent, Bone& child, float targetX, float targetY,
                            int bendDirection, bool stretch, bool uniform, float alpha)
{
    BoneLocal pl = parent.getApplied();
    const BoneLocal cl = child.getApplied();
    const float px = parent.getWorldX();
    const float py = parent.getWorldY();
    const float cx = child.getWorldX() - px;
    const float cy = child.getWorldY() - py;
    const engine::Vec2 tip = tipOf(child);
    const float l1 = std::sqrt(cx * cx + cy * cy);
    const float l2 = std::hypot(tip.x - child.getWorldX(), tip.y - child.getWorldY());
    if (l1 < kEpsilon) {
        // The child sits on the parent's origin: only the child can aim.
        applyOne(child, targetX, targetY, false, stretch, false, alpha);
        return;
    }
    const float tx = targetX - px;
    const float ty = targetY - py;
    const float d = std::sqrt(tx * tx + ty * ty);
    if (stretch && l2 > kEpsilon && d > l1 + l2) {
        // Stretch the parent (and with it the child, which inherits its scale) to reach.
        const float s = (d / (l1 + l2) - 1.0f) * alpha + 1.0f;
        pl.scaleX *= s;
        if (uniform) pl.scaleY *= s;
    }
    // The triangle parent origin, elbow, target by the law of cosines (clamped when the
    // target is out of reach or too near): the angle at the parent between the target and
    // the elbow, and the elbow's inner angle.
    const float cosParent =
        d > kEpsilon ? std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f)
                     : 1.0f;
    const float cosElbow =
        l2 > kEpsilon ? std::clamp((l1 * l1 + l2 * l2 - d * d) / (2.0f * l1 * l2), -1.0f, 1.0f)
                      : -1.0f;
    // A mirrored parent space mirrors the bend, so a mirrored skeleton bends the mirrored way.
    const float bend =
        static_cast<float>(bendDirection) * (parent.parentDeterminant() < 0.0f ? -1.0f : 1.0f);
    const float toTarget = d > kEpsilon ? angleOf(tx, ty) : angleOf(cx, cy);
    const float upperWanted = toTarget - bend * engine::radiansToDegrees(std::acos(cosParent));
    const float lowerWanted =
        upperWanted + bend * (180.0f - engine::radiansToDegrees(std::acos(cosElbow)));

    // The full solution for the parent, then the child's turn under that parent.
    const float parentTurn = localTurn(parent, angleOf(cx, cy), upperWanted);
    BoneLocal solved = pl;
    solved.rotation += parentTurn;
    parent.updateWorldTransformWith(solved);
    child.updateWorldTransformWith(cl);
    float childTurn = 0.0f;
    if (l2 > kEpsilon) {
        const engine::Vec2 solvedTip = tipOf(child);
        const float current =
            angleOf(solvedTip.x - child.getWorldX(), solvedTip.y - child.getWorldY());
        childTurn = localTurn(child, current, lowerWanted);
    }

    // Both mixed by alpha from where they were.
    pl.rotation += parentTurn * alpha;
    parent.updateWorldTransformWith(pl);
    BoneLocal childLocal = cl;
    childLocal.rotation += childTurn * alpha;
    child.updateWorldTransformWith(childLocal);
}

} // namespace skeleton
