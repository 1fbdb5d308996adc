#pragma once

#include "skeleton/BoneData.h"
#include "skeleton/PoseBase.h"

#include "engine/base/Geometry.h"

namespace skeleton {

class Skeleton;

// A bone of a skeleton instance: its local pose (set by the setup pose and by animations)
// and its world transform (computed by Skeleton::updateWorldTransform). World space is the
// skeleton's space:  world = [a b; c d] * local + (worldX, worldY).
class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    [[nodiscard]] const BoneData& getData() const { return m_data; }
    [[nodiscard]] Bone* getParent() const { return m_parent; }
    [[nodiscard]] const std::string& getName() const { return m_data.name; }

    void setToSetupPose();
    // Computes the world transform from the local pose and the parent's world transform
    // (the parent must be up to date).
    void updateWorldTransform();
    // The same from other local values (a constraint's); they become the applied values.
    void updateWorldTransformWith(const BoneLocal& values);
    // The local values the world transform was last computed from. After a constraint has
    // changed the world transform directly, updateAppliedTransform() works them out again
    // from the world transform and the parent's, so children can follow.
    [[nodiscard]] const BoneLocal& getApplied() const { return m_applied; }
    void updateAppliedTransform();

    // Constraints write the world transform directly.
    void setWorldTransform(float a, float b, float c, float d, float worldX, float worldY);
    // Turns the world axes by `degrees` about the bone's origin.
    void rotateWorld(float degrees);
    // A skeleton-space point in the space the bone's local values are in: the parent's space,
    // or for a root the skeleton's (before its scale and position).
    [[nodiscard]] engine::Vec2 worldToParent(const engine::Vec2& world) const;
    // A skeleton-space direction (degrees) as an angle in that same space.
    [[nodiscard]] float worldToParentRotation(float worldDegrees) const;
    // The determinant of the parent-space matrix: negative when it mirrors.
    [[nodiscard]] float parentDeterminant() const;

    // The local pose (position, rotation in degrees, scale, shear) relative to the parent.
    [[nodiscard]] BoneLocal& getLocal() { return m_local; }
    [[nodiscard]] const BoneLocal& getLocal() const { return m_local; }

    [[nodiscard]] float getA() const { return m_a; }
    [[nodiscard]] float getB() const { return m_b; }
    [[nodiscard]] float getC() const { return m_c; }
    [[nodiscard]] float getD() const { return m_d; }
    [[nodiscard]] float getWorldX() const { return m_worldX; }
    [[nodiscard]] float getWorldY() const { return m_worldY; }
    // Direction of the bone's x axis in skeleton space, degrees.
    [[nodiscard]] float getWorldRotationX() const;
    [[nodiscard]] float getWorldRotationY() const;
    // Length of the bone's x and y axes in skeleton space.
    [[nodiscard]] float getWorldScaleX() const;
    [[nodiscard]] float getWorldScaleY() const;

    [[nodiscard]] engine::Vec2 localToWorld(const engine::Vec2& local) const;
    // The inverse of localToWorld; the origin when the transform is singular.
    [[nodiscard]] engine::Vec2 worldToLocal(const engine::Vec2& world) const;

private:
    const BoneData& m_data;
    Skeleton& m_skeleton;
    Bone* m_parent;
    BoneLocal m_local;
    BoneLocal m_applied;
    float m_a = 1.0f;
    float m_b = 0.0f;
    float m_c = 0.0f;
    float m_d = 1.0f;
    float m_worldX = 0.0f;
    float m_worldY = 0.0f;
};

} // namespace skeleton
