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
    float m_a = 1.0f;
    float m_b = 0.0f;
    float m_c = 0.0f;
    float m_d = 1.0f;
    float m_worldX = 0.0f;
    float m_worldY = 0.0f;
};

} // namespace skeleton
