#pragma once

#include "skeleton/ConstraintData.h"

namespace skeleton {

class Bone;
class Skeleton;

// An IK constraint of a skeleton instance: the data's values as animations change them.
class IkConstraint {
public:
    explicit IkConstraint(const IkConstraintData& data) : m_data(data) { setToSetupPose(); }

    [[nodiscard]] const IkConstraintData& getData() const { return m_data; }
    void setToSetupPose();

    // Moves the bones' world transforms (their parents' must be up to date).
    void apply(Skeleton& skeleton) const;

    float mix = 1.0f;
    int bendDirection = 1;
    bool compress = false;
    bool stretch = false;

    // One bone turned towards (targetX, targetY) in skeleton space by `alpha`.
    static void applyOne(Bone& bone, float targetX, float targetY, bool compress, bool stretch,
                         bool uniform, float alpha);
    // A parent and its child turned so the child's tip reaches the target (or points at it
    // when out of reach), the elbow bent by `bendDirection`, by `alpha`. With `stretch` the
    // parent lengthens (both axes when `uniform`) to reach a target beyond the arm.
    static void applyTwo(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection,
                         bool stretch, bool uniform, float alpha);

private:
    const IkConstraintData& m_data;
};

} // namespace skeleton
