#pragma once

#include "skeleton/ConstraintData.h"

namespace skeleton {

class Bone;
class Skeleton;

// A transform constraint of a skeleton instance: the data's mixes as animations change them.
class TransformConstraint {
public:
    explicit TransformConstraint(const TransformConstraintData& data) : m_data(data)
    {
        setToSetupPose();
    }

    [[nodiscard]] const TransformConstraintData& getData() const { return m_data; }
    void setToSetupPose();
    // Moves the bones' world transforms (their parents' and the target's must be up to date).
    void apply(Skeleton& skeleton) const;

    float rotateMix = 1.0f;
    float translateMix = 1.0f;
    float scaleMix = 1.0f;
    float shearMix = 1.0f;

private:
    void applyWorld(const Bone& target, Bone& bone) const;
    void applyRelativeWorld(const Bone& target, Bone& bone) const;
    void applyLocal(const Bone& target, Bone& bone) const;
    void applyRelativeLocal(const Bone& target, Bone& bone) const;

    const TransformConstraintData& m_data;
};

} // namespace skeleton
