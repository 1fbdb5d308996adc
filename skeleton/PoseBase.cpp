/*
 * Stores bone and slot values that animation mixing starts from. A capture fills the whole pose,
 * either from the setup data or from a live skeleton, and takeFromSkeleton() can then overwrite
 * single properties with the skeleton's present values. A capture must come first because it sizes
 * the arrays that the later call indexes. Entries are matched by index alone, so the data and the
 * skeleton must belong together.
 */
#include "skeleton/PoseBase.h"

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace skeleton {

void PoseBase::captureSetup(const SkeletonData& data)
{
    m_isSetup = true;
    m_bones.resize(data.getBones().size());
    for (size_t i = 0; i < m_bones.size(); ++i) {
        const BoneData& bone = data.getBones()[i];
        // The values follow the declaration order of BoneLocal. They are all floats, so reordering
        // its fields would still compile but mix the values up.
        m_bones[i] = {bone.x,      bone.y,      bone.rotation, bone.scaleX,
                      bone.scaleY, bone.shearX, bone.shearY};
    }
    m_slots.resize(data.getSlots().size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = {data.getSlots()[i].color, data.getSlots()[i].darkColor};
    }
}

void PoseBase::captureCurrent(const Skeleton& skeleton)
{
    // Each capture resets this flag, so setLowestLayer() has to come after it to have an effect.
    m_isSetup = false;
    m_bones.resize(skeleton.getBones().size());
    for (size_t i = 0; i < m_bones.size(); ++i)
        m_bones[i] = skeleton.getBones()[i].getLocal();
    m_slots.resize(skeleton.getSlots().size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = {skeleton.getSlots()[i].getColor(), skeleton.getSlots()[i].getDarkColor()};
    }
}

// Leaves m_isSetup and every other property as they were, which is how a mixed base comes about:
// setup values first, then single ones taken from the skeleton.
void PoseBase::takeFromSkeleton(const Skeleton& skeleton, TimelineKind kind, int targetIndex)
{
    // A negative index names no bone or slot. The upper end is not checked, so the index must be
    // within the captured pose.
    if (targetIndex < 0) return;
    const size_t index = static_cast<size_t>(targetIndex);
    switch (kind) {
    case TimelineKind::Rotate:
        m_bones[index].rotation = skeleton.getBones()[index].getLocal().rotation;
        return;
    case TimelineKind::Translate:
        m_bones[index].x = skeleton.getBones()[index].getLocal().x;
        m_bones[index].y = skeleton.getBones()[index].getLocal().y;
        return;
    case TimelineKind::Scale:
        m_bones[index].scaleX = skeleton.getBones()[index].getLocal().scaleX;
        m_bones[index].scaleY = skeleton.getBones()[index].getLocal().scaleY;
        return;
    case TimelineKind::Shear:
        m_bones[index].shearX = skeleton.getBones()[index].getLocal().shearX;
        m_bones[index].shearY = skeleton.getBones()[index].getLocal().shearY;
        return;
    case TimelineKind::Color:
        m_slots[index].color = skeleton.getSlots()[index].getColor();
        return;
    // This kind covers both tints, so the light colour has to be copied along with the dark one.
    case TimelineKind::TwoColor:
        m_slots[index].color = skeleton.getSlots()[index].getColor();
        m_slots[index].darkColor = skeleton.getSlots()[index].getDarkColor();
        return;
    // The base stores no value for these kinds; for them only isSetup() matters.
    case TimelineKind::Attachment:
    case TimelineKind::DrawOrder:
    case TimelineKind::Event:
        return;
    }
}

} // namespace skeleton
