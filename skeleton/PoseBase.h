#pragma once

#include "skeleton/Timeline.h"

#include "engine/base/Color.h"

#include <cstddef>
#include <vector>

namespace skeleton {

class Skeleton;
class SkeletonData;

// The local values of one bone that timelines change.
struct BoneLocal {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
};

struct SlotTint {
    engine::Color4F color = engine::Color4F::WHITE;
    engine::Color4F darkColor = engine::Color4F::BLACK;
};

// The values of one constraint that timelines change: for IK mix, bend direction, compress
// and stretch; for a transform constraint its four mixes; for a path constraint position,
// spacing, rotate mix and translate mix.
struct ConstraintValues {
    float values[4] = {};
};

// The pose an animation layer mixes from: the setup pose (the lowest track, or a plain
// Animation::apply), a copy of the skeleton's pose, or a mix: on higher tracks, the lower
// tracks' result for what they keyed and the setup pose for the rest. Mixing with weight w
// moves a value from the base towards the key by w.
class PoseBase {
public:
    void captureSetup(const SkeletonData& data);
    void captureCurrent(const Skeleton& skeleton);
    // Takes one property (a timeline kind on a bone or slot) from the skeleton's pose.
    void takeFromSkeleton(const Skeleton& skeleton, TimelineKind kind, int targetIndex);
    // Whether attachments and draw order fall back to the setup ones before a timeline's
    // first key (the lowest layer only).
    void setLowestLayer(bool lowest) { m_isSetup = lowest; }

    [[nodiscard]] const BoneLocal& getBone(int index) const
    {
        return m_bones[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const SlotTint& getSlot(int index) const
    {
        return m_slots[static_cast<std::size_t>(index)];
    }
    // Constraint values by timeline kind (IK, transform, or any path kind) and index.
    [[nodiscard]] const ConstraintValues& getConstraint(TimelineKind kind, int index) const;
    // The slot's deform to mix from; empty: the attachment's setup vertices.
    [[nodiscard]] const std::vector<float>& getDeform(int slotIndex) const
    {
        return m_deforms[static_cast<std::size_t>(slotIndex)];
    }

    // A constraint's values now, and written back (the reverse).
    static ConstraintValues readConstraint(const Skeleton& skeleton, TimelineKind kind, int index);
    static void writeConstraint(Skeleton& skeleton, TimelineKind kind, int index,
                                const ConstraintValues& values);
    // Attachments and draw order fall back to the setup ones before a timeline's first key
    // only on the setup base.
    [[nodiscard]] bool isSetup() const { return m_isSetup; }

private:
    std::vector<BoneLocal> m_bones;
    std::vector<SlotTint> m_slots;
    std::vector<std::vector<float>> m_deforms;
    std::vector<ConstraintValues> m_ik;
    std::vector<ConstraintValues> m_transform;
    std::vector<ConstraintValues> m_path;
    bool m_isSetup = true;
};

} // namespace skeleton
