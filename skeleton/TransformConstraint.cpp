/*
 * Pulls a list of bones towards a target bone, or adds the target's pose to theirs, in the
 * strength given by four mixes for rotation, translation, scale and shear. apply picks one of four
 * routines from the data's local and relative flags. The world routines edit a World copy of the
 * bone's matrix, store it and then have the bone refresh its applied values; the local ones edit a
 * BoneLocal copy and let the bone rebuild its world transform from that. Within a routine the
 * order matters in world space, because shear is measured on axes that rotation and scale have
 * already changed.
 */
#include "skeleton/TransformConstraint.h"

#include "skeleton/Bone.h"
#include "skeleton/PoseMath.h"
#include "skeleton/Skeleton.h"

#include <cmath>

namespace skeleton {

namespace {

// Below this length an axis has no usable direction, and setAxisLength would divide by almost
// zero.
constexpr float kEpsilon = 0.00001f;

// A bone's world matrix and origin, edited as one.
struct World {
    float a, b, c, d, x, y;

    explicit World(const Bone& bone)
        : a(bone.getA()), b(bone.getB()), c(bone.getC()), d(bone.getD()), x(bone.getWorldX()),
          y(bone.getWorldY())
    {}
    // Multiplies the rotation in from the left, so both axes turn in world space about the bone's
    // origin; x and y stay.
    void rotate(float degrees)
    {
        const float cosine = std::cos(engine::degreesToRadians(degrees));
        const float sine = std::sin(engine::degreesToRadians(degrees));
        // Held aside because the lines for c and d still need the old a and b.
        const float na = cosine * a - sine * c;
        const float nb = cosine * b - sine * d;
        c = sine * a + cosine * c;
        d = sine * b + cosine * d;
        a = na;
        b = nb;
    }
    // The y axis turned to `degrees`, its length kept.
    void turnYAxisTo(float degrees)
    {
        const float length = std::sqrt(b * b + d * d);
        b = std::cos(engine::degreesToRadians(degrees)) * length;
        d = std::sin(engine::degreesToRadians(degrees)) * length;
    }
    void storeIn(Bone& bone) const { bone.setWorldTransform(a, b, c, d, x, y); }
};

// Scales the bone's world x axis (column a, c) or y axis (b, d) to `length`.
void setAxisLength(float& u, float& v, float length)
{
    // Keeps the direction: axis (3, 4) has length 5, so a wanted length of 10 doubles it to (6,
    // 8).
    const float current = std::sqrt(u * u + v * v);
    if (current < kEpsilon) return;
    u *= length / current;
    v *= length / current;
}

} // namespace

// The constructor calls this too, so the mixes start from the data and not from the initialisers
// of 1 in the class.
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
    // Bones are handled in list order, each result being stored before the next bone is read.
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
    World w(bone);
    const World t(target);
    bool changed = false;
    if (rotateMix != 0.0f) {
        // The difference is wrapped before the mix scales it, since a full turn is harmless only
        // while whole: 360 degrees at mix 0.5 would become a half turn.
        w.rotate(wrapDegrees(angleOf(t.a, t.c) - angleOf(w.a, w.c) + m_data.offsetRotation) *
                 rotateMix);
        changed = true;
    }
    if (translateMix != 0.0f) {
        // The offset is a point in the target's own space, so it turns and scales with the target.
        const engine::Vec2 to = target.localToWorld(engine::Vec2(m_data.offsetX, m_data.offsetY));
        w.x += (to.x - w.x) * translateMix;
        w.y += (to.y - w.y) * translateMix;
        changed = true;
    }
    // Scale and shear act only on a positive mix, while rotation and translation also accept a
    // negative one.
    if (scaleMix > 0.0f) {
        const float sx = std::sqrt(w.a * w.a + w.c * w.c);
        const float sy = std::sqrt(w.b * w.b + w.d * w.d);
        const float tsx = std::sqrt(t.a * t.a + t.c * t.c) + m_data.offsetScaleX;
        const float tsy = std::sqrt(t.b * t.b + t.d * t.d) + m_data.offsetScaleY;
        // Lengths 2 and 4 at mix 0.5 give 3.
        setAxisLength(w.a, w.c, sx + (tsx - sx) * scaleMix);
        setAxisLength(w.b, w.d, sy + (tsy - sy) * scaleMix);
        changed = true;
    }
    if (shearMix > 0.0f) {
        // The angle between the axes moves towards the target's (plus the offset).
        const float gap = angleOf(w.b, w.d) - angleOf(w.a, w.c);
        const float targetGap = angleOf(t.b, t.d) - angleOf(t.a, t.c);
        // Only the y axis turns. With a gap of 90 degrees, a target gap of 60, no offset and mix
        // 0.5, it turns by -15 and leaves a gap of 75.
        w.turnYAxisTo(angleOf(w.b, w.d) +
                      wrapDegrees(targetGap - gap + m_data.offsetShearY) * shearMix);
        changed = true;
    }
    // With no part active the bone keeps its matrix and applied values untouched.
    if (!changed) return;
    w.storeIn(bone);
    bone.updateAppliedTransform();
}

// World, relative: the target's rotation, position, scale and shear are added to the bone's.
void TransformConstraint::applyRelativeWorld(const Bone& target, Bone& bone) const
{
    World w(bone);
    const World t(target);
    if (rotateMix != 0.0f) {
        // The bone's own angle plays no part: a target at 30 degrees with offset 10 and mix 0.5
        // turns any bone by 20.
        w.rotate(wrapDegrees(angleOf(t.a, t.c) + m_data.offsetRotation) * rotateMix);
    }
    if (translateMix != 0.0f) {
        const engine::Vec2 by = target.localToWorld(engine::Vec2(m_data.offsetX, m_data.offsetY));
        w.x += by.x * translateMix;
        w.y += by.y * translateMix;
    }
    if (scaleMix > 0.0f) {
        // Blends from a factor of 1, so a target of length 1 without offset changes nothing;
        // length 1.5 at mix 0.5 gives 1.25.
        const float fx =
            (std::sqrt(t.a * t.a + t.c * t.c) - 1.0f + m_data.offsetScaleX) * scaleMix + 1.0f;
        const float fy =
            (std::sqrt(t.b * t.b + t.d * t.d) - 1.0f + m_data.offsetScaleY) * scaleMix + 1.0f;
        w.a *= fx;
        w.c *= fx;
        w.b *= fy;
        w.d *= fy;
    }
    if (shearMix > 0.0f) {
        // Shear is the departure from a right angle: axes 60 degrees apart count as -30.
        const float targetShear = wrapDegrees(angleOf(t.b, t.d) - angleOf(t.a, t.c) - 90.0f);
        w.turnYAxisTo(angleOf(w.b, w.d) +
                      wrapDegrees(targetShear + m_data.offsetShearY) * shearMix);
    }
    w.storeIn(bone);
    bone.updateAppliedTransform();
}

// Local, absolute: the bone's applied local values move towards the target's.
void TransformConstraint::applyLocal(const Bone& target, Bone& bone) const
{
    const BoneLocal& t = target.getApplied();
    // A copy, so the bone sees none of the edits until updateWorldTransformWith.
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
        // Same blend from 1 as in world space: target scale 2 at mix 0.5 multiplies by 1.5.
        l.scaleX *= (t.scaleX - 1.0f + m_data.offsetScaleX) * scaleMix + 1.0f;
        l.scaleY *= (t.scaleY - 1.0f + m_data.offsetScaleY) * scaleMix + 1.0f;
    }
    if (shearMix > 0.0f) l.shearY += (t.shearY + m_data.offsetShearY) * shearMix;
    bone.updateWorldTransformWith(l);
}

} // namespace skeleton
