#pragma once

#include "skeleton/ConstraintData.h"

#include <vector>

namespace skeleton {

class PathAttachment;
class Skeleton;
class Slot;

// A path constraint of a skeleton instance: the data's position, spacing and mixes as
// animations change them.
class PathConstraint {
public:
    explicit PathConstraint(const PathConstraintData& data) : m_data(data) { setToSetupPose(); }

    [[nodiscard]] const PathConstraintData& getData() const { return m_data; }
    void setToSetupPose();
    // Moves the bones' world transforms along the path the target slot shows (nothing when
    // it shows no path).
    void apply(Skeleton& skeleton) const;

    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;

private:
    const PathConstraintData& m_data;
};

// A point on a path and the direction the path runs there (degrees).
struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};

// The curves of a path attachment in skeleton space, measured so points can be found by
// distance along the path.
class PathCurves {
public:
    // False when the attachment holds no whole curve.
    bool build(const Skeleton& skeleton, const Slot& slot, const PathAttachment& path);
    [[nodiscard]] float getLength() const { return m_length; }
    // The point `distance` along the path: wrapped on a closed path, continued straight
    // beyond the ends of an open one.
    [[nodiscard]] PathPoint pointAt(float distance) const;

private:
    struct Curve {
        float x0, y0, x1, y1, x2, y2, x3, y3; // start, two handles, end
    };
    [[nodiscard]] PathPoint evaluate(const Curve& curve, float t) const;
    [[nodiscard]] PathPoint pointOnCurves(float distance) const;

    static constexpr int kSamples = 32; // arc-length samples per curve
    std::vector<Curve> m_curves;
    std::vector<float> m_ends;    // distance along the path at the end of each curve
    std::vector<float> m_samples; // constant speed: the distance at each sample, per curve
    bool m_closed = false;
    bool m_constantSpeed = true;
    float m_length = 0.0f;
};

} // namespace skeleton
