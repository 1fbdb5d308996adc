/*
 * Stores keys over time and writes their value at a given moment into a skeleton's pose. The add
 * methods append to parallel arrays indexed by key number, so keys must arrive in time order and
 * each key must fill the arrays its kind uses. Applying finds the key in force, eases numeric
 * kinds toward the next key, then mixes the result against a base pose. Layers of one mix share
 * the skeleton as their running total, so the Set layer has to run before the Add layers.
 */
#include "skeleton/Timeline.h"

#include "skeleton/PoseBase.h"
#include "skeleton/PoseMath.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/VertexAttachment.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

float mixAngle(float value, float base, float key, float weight, MixMode mode)
{
    switch (mode) {
    case MixMode::Set:
        // Wrapping the difference avoids a long turn: base 170 and key -170 differ by -340, which
        // wraps to 20, so weight 0.5 gives 180 rather than 0.
        return base + wrapDegrees(key - base) * weight;
    case MixMode::Add:
        return value + wrapDegrees(key - base) * weight;
    }
    return value;
}

engine::Color4F mixColor(const engine::Color4F& value, const engine::Color4F& base,
                         const engine::Color4F& key, float weight, MixMode mode)
{
    return {mixValue(value.r, base.r, key.r, weight, mode),
            mixValue(value.g, base.g, key.g, weight, mode),
            mixValue(value.b, base.b, key.b, weight, mode),
            mixValue(value.a, base.a, key.a, weight, mode)};
}

} // namespace

Timeline::Timeline(TimelineKind kind, int targetIndex) : m_kind(kind), m_targetIndex(targetIndex) {}

// Keeps the attachment's address without owning it, so the attachment must outlive the timeline.
// The length is read once, here, and fixes how many values each key must have.
Timeline::Timeline(int slotIndex, const VertexAttachment& attachment)
    : m_kind(TimelineKind::Deform), m_targetIndex(slotIndex), m_deformed(&attachment),
      m_deformLength(attachment.getDeformLength())
{}

uint32_t Timeline::getPropertyId() const
{
    // The kind sits above the low 24 bits and the target below. Adding 1 turns the target -1 into
    // 0, so it cannot borrow from the kind: Scale (2) on bone 4 gives 33554432 + 5.
    return (static_cast<uint32_t>(m_kind) << 24) + static_cast<uint32_t>(m_targetIndex + 1);
}

// Also the stride of m_values: key i starts at i * valueCount(). Zero marks the kinds whose keys
// live in arrays of their own.
size_t Timeline::valueCount() const
{
    switch (m_kind) {
    case TimelineKind::Rotate:
    case TimelineKind::PathPosition:
    case TimelineKind::PathSpacing:
        return 1;
    case TimelineKind::Translate:
    case TimelineKind::Scale:
    case TimelineKind::Shear:
    case TimelineKind::PathMix:
        return 2;
    case TimelineKind::Color:
    case TimelineKind::IkConstraint:
    case TimelineKind::TransformConstraint:
        return 4;
    case TimelineKind::Deform:
        return m_deformLength;
    case TimelineKind::TwoColor:
        return 7;
    case TimelineKind::Attachment:
    case TimelineKind::DrawOrder:
    case TimelineKind::Event:
        return 0;
    }
    return 0;
}

bool Timeline::addFrame(float time, const std::vector<float>& values, const Curve& curve)
{
    // Checked before anything is appended, so a refused key leaves times, values and curves
    // aligned.
    if (valueCount() == 0 || values.size() != valueCount()) return false;
    m_times.push_back(time);
    m_values.insert(m_values.end(), values.begin(), values.end());
    m_curves.push_back(curve);
    return true;
}

void Timeline::addAttachmentFrame(float time, std::string attachmentName)
{
    m_times.push_back(time);
    m_attachmentNames.push_back(std::move(attachmentName));
}

// A non-empty order needs a valid slot index for each slot, since apply reads it by draw position.
void Timeline::addDrawOrderFrame(float time, std::vector<int> slotOrder)
{
    m_times.push_back(time);
    m_drawOrders.push_back(std::move(slotOrder));
}

void Timeline::addEventFrame(Event event)
{
    // The time must be read before the event is moved from on the next line.
    m_times.push_back(event.time);
    m_events.push_back(std::move(event));
}

// With keys at 0, 0.5 and 1, time 0.5 gives 1 and time -0.1 gives -1. Among keys of equal time the
// last one wins. The binary search relies on sorted times.
int Timeline::frameAt(float time) const
{
    auto after = std::upper_bound(m_times.begin(), m_times.end(), time);
    return static_cast<int>(after - m_times.begin()) - 1;
}

bool Timeline::sample(float time, float* out) const
{
    const int frame = frameAt(time);
    // `out` is left untouched here, so callers must use the result to choose the base value
    // instead.
    if (frame < 0) return false;
    const size_t count = valueCount();
    const float* from = &m_values[static_cast<size_t>(frame) * count];
    // From the last key on, its values are held; there is no next key to ease toward.
    if (static_cast<size_t>(frame) + 1 >= m_times.size()) {
        std::copy(from, from + count, out);
        return true;
    }
    const float* to = from + count;
    const float start = m_times[static_cast<size_t>(frame)];
    const float span = m_times[static_cast<size_t>(frame) + 1] - start;
    const float linear = span > 0.0f ? (time - start) / span : 1.0f;
    const float eased = m_curves[static_cast<size_t>(frame)].apply(linear);
    for (size_t i = 0; i < count; ++i) {
        float delta = to[i] - from[i];
        // Rotation takes the wrapped way between keys: from 350 to 10 the delta is 20, so halfway
        // with no easing is 360, not 180.
        if (m_kind == TimelineKind::Rotate) delta = wrapDegrees(delta);
        out[i] = from[i] + delta * eased;
    }
    return true;
}

void Timeline::apply(Skeleton& skeleton, float time, float weight, MixMode mode,
                     const PoseBase& base) const
{
    if (m_times.empty()) return;
    // Seven is the widest count sampled into this buffer (two-colour). Deform keys can be longer,
    // so that branch is handed the time instead.
    float values[7] = {};
    switch (m_kind) {
    case TimelineKind::Rotate:
    case TimelineKind::Translate:
    case TimelineKind::Scale:
    case TimelineKind::Shear: {
        const bool beforeFirst = !sample(time, values);
        applyBone(skeleton, values, beforeFirst, weight, mode, base);
        return;
    }
    case TimelineKind::Color:
    case TimelineKind::TwoColor: {
        const bool beforeFirst = !sample(time, values);
        applySlotColor(skeleton, values, beforeFirst, weight, mode, base);
        return;
    }
    // A name cannot be blended, so weight and mode are ignored and the last timeline applied wins.
    // Before the first key, a base other than setup leaves the slot as it is.
    case TimelineKind::Attachment: {
        Slot& slot = skeleton.getSlots()[static_cast<size_t>(m_targetIndex)];
        const int frame = frameAt(time);
        const std::string* name = nullptr;
        if (frame >= 0) {
            name = &m_attachmentNames[static_cast<size_t>(frame)];
        } else if (base.isSetup()) {
            name = &slot.getData().attachmentName;
        }
        // A change of attachment clears the slot's deform, so deform values written earlier for
        // the old one are lost.
        if (name) slot.setAttachment(skeleton.getAttachment(m_targetIndex, *name));
        return;
    }
    case TimelineKind::DrawOrder: {
        std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
        std::vector<Slot>& slots = skeleton.getSlots();
        const int frame = frameAt(time);
        if (frame < 0 && !base.isSetup()) return;
        const std::vector<int>* order =
            frame >= 0 ? &m_drawOrders[static_cast<size_t>(frame)] : nullptr;
        for (size_t i = 0; i < drawOrder.size() && i < slots.size(); ++i) {
            // An order of {2, 0, 1} puts slot 2 in the first place; without an order, place i gets
            // slot i.
            const size_t slotIndex =
                order && !order->empty() ? static_cast<size_t>((*order)[i]) : i;
            drawOrder[i] = &slots[slotIndex];
        }
        return;
    }
    case TimelineKind::Event:
        return; // events are the animation state's to fire
    case TimelineKind::Deform:
        applyDeform(skeleton, time, weight, mode, base);
        return;
    case TimelineKind::IkConstraint:
    case TimelineKind::TransformConstraint:
    case TimelineKind::PathPosition:
    case TimelineKind::PathSpacing:
    case TimelineKind::PathMix:
        applyConstraint(skeleton, time, weight, mode, base);
        return;
    }
}

// Keys are relative to the setup pose, but mixing starts from the base pose. With setup and base
// rotation 30, a key of 15 means 45, and Set at weight 0.5 gives 37.5. Scale multiplies instead:
// setup 2 with key 1.5 means 3.
void Timeline::applyBone(Skeleton& skeleton, const float* values, bool beforeFirst, float weight,
                         MixMode mode, const PoseBase& base) const
{
    Bone& bone = skeleton.getBones()[static_cast<size_t>(m_targetIndex)];
    const BoneData& setup = bone.getData();
    const BoneLocal& from = base.getBone(m_targetIndex);
    BoneLocal& local = bone.getLocal();
    // Before the first key the timeline holds the base value (so it adds nothing).
    switch (m_kind) {
    case TimelineKind::Rotate: {
        const float key = beforeFirst ? from.rotation : setup.rotation + values[0];
        local.rotation = mixAngle(local.rotation, from.rotation, key, weight, mode);
        return;
    }
    case TimelineKind::Translate: {
        const float keyX = beforeFirst ? from.x : setup.x + values[0];
        const float keyY = beforeFirst ? from.y : setup.y + values[1];
        local.x = mixValue(local.x, from.x, keyX, weight, mode);
        local.y = mixValue(local.y, from.y, keyY, weight, mode);
        return;
    }
    case TimelineKind::Scale: {
        const float keyX = beforeFirst ? from.scaleX : setup.scaleX * values[0];
        const float keyY = beforeFirst ? from.scaleY : setup.scaleY * values[1];
        local.scaleX = mixValue(local.scaleX, from.scaleX, keyX, weight, mode);
        local.scaleY = mixValue(local.scaleY, from.scaleY, keyY, weight, mode);
        return;
    }
    case TimelineKind::Shear: {
        const float keyX = beforeFirst ? from.shearX : setup.shearX + values[0];
        const float keyY = beforeFirst ? from.shearY : setup.shearY + values[1];
        local.shearX = mixValue(local.shearX, from.shearX, keyX, weight, mode);
        local.shearY = mixValue(local.shearY, from.shearY, keyY, weight, mode);
        return;
    }
    default:
        return;
    }
}

// Colour keys are absolute and replace the setup colour, unlike bone keys. Before the first key
// the base colour stands in, so Set restores it and Add changes nothing.
void Timeline::applySlotColor(Skeleton& skeleton, const float* values, bool beforeFirst,
                              float weight, MixMode mode, const PoseBase& base) const
{
    Slot& slot = skeleton.getSlots()[static_cast<size_t>(m_targetIndex)];
    const SlotTint& from = base.getSlot(m_targetIndex);
    const engine::Color4F light =
        beforeFirst ? from.color : engine::Color4F(values[0], values[1], values[2], values[3]);
    slot.setColor(mixColor(slot.getColor(), from.color, light, weight, mode));
    if (m_kind != TimelineKind::TwoColor) return;
    // Two-colour keys carry no dark alpha, so 1 is supplied.
    const engine::Color4F dark =
        beforeFirst ? from.darkColor : engine::Color4F(values[4], values[5], values[6], 1.0f);
    slot.setDarkColor(mixColor(slot.getDarkColor(), from.darkColor, dark, weight, mode));
}

} // namespace skeleton
