#pragma once

#include "skeleton/Curve.h"
#include "skeleton/EventData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skeleton {

class PoseBase;
class Skeleton;
class VertexAttachment;

enum class TimelineKind {
    Rotate,              // bone: angle added to the setup rotation
    Translate,           // bone: x, y added to the setup position
    Scale,               // bone: x, y multiplying the setup scale
    Shear,               // bone: x, y added to the setup shear
    Color,               // slot: r, g, b, a
    TwoColor,            // slot: light r, g, b, a and dark r, g, b
    Attachment,          // slot: attachment name (empty: none)
    DrawOrder,           // skeleton: slot order (empty: setup order)
    Event,               // skeleton: events fired (by the animation state, not by apply)
    Deform,              // slot: offsets from one vertex attachment's setup vertices
    IkConstraint,        // IK constraint: mix, bend direction (+1/-1), compress and stretch (0/1)
    TransformConstraint, // transform constraint: rotate, translate, scale and shear mixes
    PathPosition,        // path constraint: position
    PathSpacing,         // path constraint: spacing
    PathMix,             // path constraint: rotate and translate mixes
};

// How a timeline writes a value, with the key value K, the base value B and weight w:
//   Set   value = B + w (K - B)     (the first layer of a mix to write this value)
//   Add   value += w (K - B)        (later layers of the same mix)
// Weights of one mix add up to 1, so a mix is a weighted average of its animations' keys.
enum class MixMode { Set, Add };

// The keys of one property of one bone or slot over time. Keys are in time order (the
// reader checks it); the curve of key i eases the way to key i + 1.
class Timeline {
public:
    Timeline(TimelineKind kind, int targetIndex);

    [[nodiscard]] TimelineKind getKind() const { return m_kind; }
    // A deform timeline of `attachment` (its getDeformLength() values per key) on a slot.
    Timeline(int slotIndex, const VertexAttachment& attachment);

    // Bone index for bone kinds, slot index for slot kinds, constraint index for constraint
    // kinds, -1 otherwise.
    [[nodiscard]] int getTargetIndex() const { return m_targetIndex; }
    // Identifies the property changed (same kind and target: same property).
    [[nodiscard]] uint32_t getPropertyId() const;
    [[nodiscard]] size_t getFrameCount() const { return m_times.size(); }
    [[nodiscard]] float getFrameTime(size_t frame) const { return m_times[frame]; }
    [[nodiscard]] float getLastTime() const { return m_times.empty() ? 0.0f : m_times.back(); }
    [[nodiscard]] const std::vector<Event>& getEvents() const { return m_events; }

    // Building (the reader). Value counts: rotate, path position and spacing 1,
    // translate/scale/shear and path mix 2, colour, IK and transform 4, two-colour 7, deform
    // the attachment's deform length. False when the count does not fit the kind.
    bool addFrame(float time, const std::vector<float>& values, const Curve& curve);
    void addAttachmentFrame(float time, std::string attachmentName);
    void addDrawOrderFrame(float time, std::vector<int> slotOrder);
    void addEventFrame(Event event);

    // Writes this timeline's value at `time` (seconds into the animation).
    void apply(Skeleton& skeleton, float time, float weight, MixMode mode,
               const PoseBase& base) const;

private:
    [[nodiscard]] size_t valueCount() const;
    // The values at `time` into `out` (valueCount() of them); false before the first key.
    bool sample(float time, float* out) const;
    // Index of the last key at or before `time`; -1 before the first.
    [[nodiscard]] int frameAt(float time) const;
    void applyBone(Skeleton& skeleton, const float* values, bool beforeFirst, float weight,
                   MixMode mode, const PoseBase& base) const;
    void applySlotColor(Skeleton& skeleton, const float* values, bool beforeFirst, float weight,
                        MixMode mode, const PoseBase& base) const;
    void applyDeform(Skeleton& skeleton, float time, float weight, MixMode mode,
                     const PoseBase& base) const;
    void applyConstraint(Skeleton& skeleton, float time, float weight, MixMode mode,
                         const PoseBase& base) const;

    TimelineKind m_kind;
    int m_targetIndex;
    std::vector<float> m_times;
    std::vector<float> m_values;                  // valueCount() per key
    std::vector<Curve> m_curves;                  // one per key
    std::vector<std::string> m_attachmentNames;   // Attachment kind, one per key
    std::vector<std::vector<int>> m_drawOrders;   // DrawOrder kind, one per key
    std::vector<Event> m_events;                  // Event kind, one per key
    const VertexAttachment* m_deformed = nullptr; // Deform kind: the attachment keyed
    size_t m_deformLength = 0;
};

} // namespace skeleton
