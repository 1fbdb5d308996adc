// The timelines that change deform vertices and constraint values: part of Timeline.
#include "skeleton/PoseBase.h"
#include "skeleton/PoseMath.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Timeline.h"
#include "skeleton/VertexAttachment.h"

namespace skeleton {

namespace {

// Guards the static_cast in applyDeform: only the types that give true are cast to
// VertexAttachment. The switch has no default, so a compiler can warn when a new type is in
// neither group.
bool isVertexAttachment(const Attachment& attachment)
{
    switch (attachment.getType()) {
    case AttachmentType::Mesh:
    case AttachmentType::BoundingBox:
    case AttachmentType::Path:
    case AttachmentType::Clipping:
        return true;
    case AttachmentType::Region:
    case AttachmentType::Point:
        return false;
    }
    return false;
}

} // namespace

// Blends the deform keys into the slot's vertices, but only while the slot shows an attachment
// that accepts deforms of m_deformed; otherwise the slot is left as it is.
void Timeline::applyDeform(Skeleton& skeleton, float time, float weight, MixMode mode,
                           const PoseBase& base) const
{
    Slot& slot = skeleton.getSlots()[static_cast<size_t>(m_targetIndex)];
    const Attachment* shown = slot.getAttachment();
    if (!shown || !isVertexAttachment(*shown)) return;
    const auto& vertices = static_cast<const VertexAttachment&>(*shown);
    if (!vertices.appliesDeformOf(*m_deformed) || vertices.getDeformLength() != m_deformLength) {
        return;
    }
    // Keys hold offsets from the setup values, so the setup is added to each sampled value before
    // mixing.
    std::vector<float> setup;
    vertices.getSetupDeform(setup);
    const std::vector<float>& baseDeform = base.getDeform(m_targetIndex).size() == m_deformLength
                                               ? base.getDeform(m_targetIndex)
                                               : setup;
    std::vector<float> key(m_deformLength);
    if (sample(time, key.data())) {
        for (size_t i = 0; i < m_deformLength; ++i)
            key[i] += setup[i];
    } else {
        key = baseDeform; // before the first key the timeline holds the base
    }
    std::vector<float>& deform = slot.getDeform();
    // A buffer of another size, such as an empty one, restarts from the base, so the loop below
    // stays in range.
    if (deform.size() != m_deformLength) deform = baseDeform;
    for (size_t i = 0; i < m_deformLength; ++i)
        deform[i] = mixValue(deform[i], baseDeform[i], key[i], weight, mode);
}

// Reads all four current values, changes the ones this kind keys and writes all four back, so the
// others return as they were read.
void Timeline::applyConstraint(Skeleton& skeleton, float time, float weight, MixMode mode,
                               const PoseBase& base) const
{
    const ConstraintValues& from = base.getConstraint(m_kind, m_targetIndex);
    ConstraintValues now = PoseBase::readConstraint(skeleton, m_kind, m_targetIndex);
    float keyed[4] = {};
    const bool beforeFirst = !sample(time, keyed);
    // Which of the four values this kind keys, and where its own values start.
    size_t first = 0;
    size_t count = 4;
    switch (m_kind) {
    case TimelineKind::PathPosition:
        count = 1;
        break;
    case TimelineKind::PathSpacing:
        first = 1;
        count = 1;
        break;
    case TimelineKind::PathMix:
        // Keyed values are packed from 0 while the constraint's are not: for PathMix keyed[0] goes
        // to values[2] and keyed[1] to values[3].
        first = 2;
        count = 2;
        break;
    default:
        break;
    }
    if (m_kind == TimelineKind::IkConstraint) {
        // Bend direction, compress and stretch do not blend: they come from the key at or
        // before the time, and win once the key's layer weighs half or more.
        if (!beforeFirst) {
            const int frame = frameAt(time);
            // Each frame holds four floats, so frame 2 starts at m_values[8].
            const float* held = &m_values[static_cast<size_t>(frame) * 4];
            keyed[1] = held[1];
            keyed[2] = held[2];
            keyed[3] = held[3];
        }
        for (size_t i = 1; i < 4; ++i) {
            const float key = beforeFirst ? from.values[i] : keyed[i];
            // At weight 0.4 Set gives the base value, at 0.5 the key's; Add below one half leaves
            // the current value.
            if (mode == MixMode::Set) now.values[i] = weight >= 0.5f ? key : from.values[i];
            if (mode == MixMode::Add && weight >= 0.5f) now.values[i] = key;
        }
        // Leaves only values[0], the mix, to the blending loop below.
        count = 1;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t v = first + i;
        const float key = beforeFirst ? from.values[v] : keyed[i];
        now.values[v] = mixValue(now.values[v], from.values[v], key, weight, mode);
    }
    PoseBase::writeConstraint(skeleton, m_kind, m_targetIndex, now);
}

} // namespace skeleton
