/*
 * Stores the values that animation mixing starts from, for bones, slots, deforms and constraints.
 * A capture fills everything, either from the setup data or from the live skeleton, and
 * takeFromSkeleton() can then replace single properties with the skeleton's present ones. A
 * capture has to come first, because it sizes the arrays that the other methods index unchecked.
 * Constraints of all three types are squeezed into four floats, so the order of those floats must
 * agree between the setup helpers, readConstraint() and writeConstraint().
 */
#include "skeleton/PoseBase.h"

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace skeleton {

namespace {

// The bend direction and both flags become floats so they can be mixed like the rest;
// writeConstraint() turns them back.
ConstraintValues ikSetup(const IkConstraintData& d)
{
    return {{d.mix, static_cast<float>(d.bendDirection), d.compress ? 1.0f : 0.0f,
             d.stretch ? 1.0f : 0.0f}};
}

ConstraintValues transformSetup(const TransformConstraintData& d)
{
    return {{d.rotateMix, d.translateMix, d.scaleMix, d.shearMix}};
}

// takeFromSkeleton() picks path values by their place in this order, so a change here must be made
// there too.
ConstraintValues pathSetup(const PathConstraintData& d)
{
    return {{d.position, d.spacing, d.rotateMix, d.translateMix}};
}

} // namespace

// Returns all four values whatever single property the kind stands for. The index must not be
// negative, as the cast to size_t would turn it into a huge one.
ConstraintValues PoseBase::readConstraint(const Skeleton& skeleton, TimelineKind kind, int index)
{
    const Skeleton& s = skeleton;
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
    case TimelineKind::IkConstraint: {
        const IkConstraint& c = s.getIkConstraints()[i];
        return {{c.mix, static_cast<float>(c.bendDirection), c.compress ? 1.0f : 0.0f,
                 c.stretch ? 1.0f : 0.0f}};
    }
    case TimelineKind::TransformConstraint: {
        const TransformConstraint& c = s.getTransformConstraints()[i];
        return {{c.rotateMix, c.translateMix, c.scaleMix, c.shearMix}};
    }
    // Covers the three path kinds, but a kind that is no constraint at all would also end up here,
    // so callers must pass only constraint kinds.
    default: {
        const PathConstraint& c = s.getPathConstraints()[i];
        return {{c.position, c.spacing, c.rotateMix, c.translateMix}};
    }
    }
}

void PoseBase::writeConstraint(Skeleton& skeleton, TimelineKind kind, int index,
                               const ConstraintValues& v)
{
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
    case TimelineKind::IkConstraint: {
        IkConstraint& c = skeleton.getIkConstraints()[i];
        c.mix = v.values[0];
        // A mixed direction is rarely a whole number, so only its sign counts, with 0 taken as 1.
        // Going from -1 to 1, a weight of 0.25 gives -0.5 and still bends by -1; at 0.5 the value
        // is 0 and it flips.
        c.bendDirection = v.values[1] < 0.0f ? -1 : 1;
        // Flags switch halfway: mixing from off to on gives 0.4 at weight 0.4, still off, and on
        // from 0.5.
        c.compress = v.values[2] >= 0.5f;
        c.stretch = v.values[3] >= 0.5f;
        return;
    }
    case TimelineKind::TransformConstraint: {
        TransformConstraint& c = skeleton.getTransformConstraints()[i];
        c.rotateMix = v.values[0];
        c.translateMix = v.values[1];
        c.scaleMix = v.values[2];
        c.shearMix = v.values[3];
        return;
    }
    default: {
        PathConstraint& c = skeleton.getPathConstraints()[i];
        c.position = v.values[0];
        c.spacing = v.values[1];
        c.rotateMix = v.values[2];
        c.translateMix = v.values[3];
        return;
    }
    }
}

// The reference points into this object's own arrays, so a later capture can change it or leave it
// dangling.
const ConstraintValues& PoseBase::getConstraint(TimelineKind kind, int index) const
{
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
    case TimelineKind::IkConstraint:
        return m_ik[i];
    case TimelineKind::TransformConstraint:
        return m_transform[i];
    default:
        return m_path[i];
    }
}

void PoseBase::captureSetup(const SkeletonData& data)
{
    // Both captures set this flag, so a setLowestLayer() call that is meant to override it has to
    // come after them.
    m_isSetup = true;
    m_bones.resize(data.getBones().size());
    for (size_t i = 0; i < m_bones.size(); ++i) {
        const BoneData& bone = data.getBones()[i];
        // Filled by position, so the order must follow the fields of BoneLocal.
        m_bones[i] = {bone.x,      bone.y,      bone.rotation, bone.scaleX,
                      bone.scaleY, bone.shearX, bone.shearY};
    }
    m_slots.resize(data.getSlots().size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = {data.getSlots()[i].color, data.getSlots()[i].darkColor};
    }
    m_deforms.resize(data.getSlots().size());
    // resize() leaves existing entries alone, so deforms from an earlier captureCurrent() would
    // survive without this. clear() normally keeps each buffer for the next use.
    for (std::vector<float>& deform : m_deforms)
        deform.clear();
    m_ik.clear();
    for (const IkConstraintData& c : data.getIkConstraints())
        m_ik.push_back(ikSetup(c));
    m_transform.clear();
    for (const TransformConstraintData& c : data.getTransformConstraints())
        m_transform.push_back(transformSetup(c));
    m_path.clear();
    for (const PathConstraintData& c : data.getPathConstraints())
        m_path.push_back(pathSetup(c));
}

// Takes copies, so changes made to the skeleton afterwards do not reach this base until the next
// capture or takeFromSkeleton().
void PoseBase::captureCurrent(const Skeleton& skeleton)
{
    m_isSetup = false;
    m_bones.resize(skeleton.getBones().size());
    for (size_t i = 0; i < m_bones.size(); ++i)
        m_bones[i] = skeleton.getBones()[i].getLocal();
    m_slots.resize(skeleton.getSlots().size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = {skeleton.getSlots()[i].getColor(), skeleton.getSlots()[i].getDarkColor()};
    }
    m_deforms.resize(skeleton.getSlots().size());
    for (size_t i = 0; i < m_deforms.size(); ++i)
        m_deforms[i] = skeleton.getSlots()[i].getDeform();
    // The counts come from the shared data while the values come from the instance, so the
    // skeleton must hold its constraints in the same number and order as the data.
    const SkeletonData& data = skeleton.getData();
    m_ik.resize(data.getIkConstraints().size());
    for (size_t i = 0; i < m_ik.size(); ++i)
        m_ik[i] = readConstraint(skeleton, TimelineKind::IkConstraint, static_cast<int>(i));
    m_transform.resize(data.getTransformConstraints().size());
    for (size_t i = 0; i < m_transform.size(); ++i)
        m_transform[i] =
            readConstraint(skeleton, TimelineKind::TransformConstraint, static_cast<int>(i));
    m_path.resize(data.getPathConstraints().size());
    // PathMix stands for any path kind here, since readConstraint() returns position and spacing
    // along with both mixes.
    for (size_t i = 0; i < m_path.size(); ++i)
        m_path[i] = readConstraint(skeleton, TimelineKind::PathMix, static_cast<int>(i));
}

void PoseBase::takeFromSkeleton(const Skeleton& skeleton, TimelineKind kind, int targetIndex)
{
    // Tested before the cast, which would turn -1 into a huge index.
    if (targetIndex < 0) return;
    const size_t index = static_cast<size_t>(targetIndex);
    switch (kind) {
    case TimelineKind::Rotate:
        // Only the keyed property is replaced. After captureSetup(), taking Rotate from a bone now
        // at 30 degrees makes the base rotation 30, while its position, scale and shear stay at
        // setup.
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
        // The dark colour is left as captured, since this kind does not key it; TwoColor below
        // takes both.
        m_slots[index].color = skeleton.getSlots()[index].getColor();
        return;
    case TimelineKind::TwoColor:
        m_slots[index].color = skeleton.getSlots()[index].getColor();
        m_slots[index].darkColor = skeleton.getSlots()[index].getDarkColor();
        return;
    case TimelineKind::Deform:
        // Replaces the whole list, so an empty deform on the skeleton makes the base empty again.
        m_deforms[index] = skeleton.getSlots()[index].getDeform();
        return;
    case TimelineKind::IkConstraint:
        m_ik[index] = readConstraint(skeleton, kind, targetIndex);
        return;
    case TimelineKind::TransformConstraint:
        m_transform[index] = readConstraint(skeleton, kind, targetIndex);
        return;
    case TimelineKind::PathPosition:
    case TimelineKind::PathSpacing:
    case TimelineKind::PathMix: {
        // Only the values this kind keys: position, spacing, or both mixes.
        const ConstraintValues now = readConstraint(skeleton, kind, targetIndex);
        // Picks the range [first, end) within the four values: position is 0 to 1, spacing 1 to 2,
        // and the mixes 2 to 4, that is entries 2 and 3. Copying all four would overwrite base
        // values that this timeline does not key.
        const size_t first = kind == TimelineKind::PathPosition  ? 0
                             : kind == TimelineKind::PathSpacing ? 1
                                                                 : 2;
        const size_t end = kind == TimelineKind::PathMix ? 4 : first + 1;
        for (size_t v = first; v < end; ++v)
            m_path[index].values[v] = now.values[v];
        return;
    }
    // These kinds have no stored value in the base, so there is nothing to copy; for attachments
    // and draw order isSetup() carries what a timeline needs to know.
    case TimelineKind::Attachment:
    case TimelineKind::DrawOrder:
    case TimelineKind::Event:
        return;
    }
}

} // namespace skeleton
