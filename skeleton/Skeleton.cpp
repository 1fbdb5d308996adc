/*
 * Builds a posable skeleton from shared data and keeps it posed: setup values go in first, then
 * updateWorldTransform() turns local values into world ones, bone by bone and then constraint by
 * constraint. The order of that work is settled once, in the constructor, and replayed on every
 * update. Bones, slots and constraints sit in the same order as in the data, so an index found
 * there by name picks the object here. The current skin, backed by the default one, decides which
 * attachment a name means for a slot.
 */
#include "skeleton/Skeleton.h"

#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace skeleton {

// The order of steps matters: slots refer to bones already built, buildUpdateOrder() needs the
// full bone list, and the final update needs a pose to work from. A parent is looked up among the
// bones built so far, so the data must list parents before children. Parent and slot bone indices
// are not range-checked.
Skeleton::Skeleton(const SkeletonData& data) : m_data(data)
{
    // Reserving keeps emplace_back from reallocating, which would leave the parent pointers of
    // earlier bones dangling.
    m_bones.reserve(data.getBones().size());
    for (const BoneData& boneData : data.getBones()) {
        Bone* parent = boneData.parentIndex >= 0
                           ? &m_bones[static_cast<size_t>(boneData.parentIndex)]
                           : nullptr;
        m_bones.emplace_back(boneData, *this, parent);
    }
    m_slots.reserve(data.getSlots().size());
    for (const SlotData& slotData : data.getSlots()) {
        m_slots.emplace_back(slotData, m_bones[static_cast<size_t>(slotData.boneIndex)]);
    }
    for (const IkConstraintData& c : data.getIkConstraints())
        m_ik.emplace_back(c);
    for (const TransformConstraintData& c : data.getTransformConstraints())
        m_transform.emplace_back(c);
    for (const PathConstraintData& c : data.getPathConstraints())
        m_path.emplace_back(c);
    buildUpdateOrder();
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (Bone& bone : m_bones)
        bone.setToSetupPose();
    for (IkConstraint& c : m_ik)
        c.setToSetupPose();
    for (TransformConstraint& c : m_transform)
        c.setToSetupPose();
    for (PathConstraint& c : m_path)
        c.setToSetupPose();
}

// Sorts the constraints of all three kinds into one list and records, for each, the bones to
// recompute after it. With bones 0 to 4 in a single chain, a constraint on bone 1 has followers 2,
// 3 and 4; one that moves 1 and 3 has followers 2 and 4. Steps are appended without clearing
// m_updateOrder, so this must run only once.
void Skeleton::buildUpdateOrder()
{
    struct Entry {
        int order;
        ConstraintKind kind;
        int index;
        const ConstraintDataBase* data;
    };
    std::vector<Entry> entries;
    for (const IkConstraintData& c : m_data.getIkConstraints())
        entries.push_back({c.order, ConstraintKind::Ik, c.index, &c});
    for (const TransformConstraintData& c : m_data.getTransformConstraints())
        entries.push_back({c.order, ConstraintKind::Transform, c.index, &c});
    for (const PathConstraintData& c : m_data.getPathConstraints())
        entries.push_back({c.order, ConstraintKind::Path, c.index, &c});
    // The order number decides first; equal numbers fall back on the kind's enum value, then on
    // the index within that kind, so the same data gives the same sequence.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) {
        return std::tie(l.order, l.kind, l.index) < std::tie(r.order, r.kind, r.index);
    });
    for (const Entry& entry : entries) {
        // Bones listed parents first: a bone follows when its parent is moved or follows.
        std::vector<char> moved(m_bones.size(), 0);
        for (int index : entry.data->boneIndices)
            moved[static_cast<size_t>(index)] = 1;
        std::vector<char> follows(m_bones.size(), 0);
        ConstraintStep step{entry.kind, entry.index, {}};
        // One pass is enough, because a parent's flags are final by the time its children are
        // reached.
        for (size_t i = 0; i < m_bones.size(); ++i) {
            const int parent = m_bones[i].getData().parentIndex;
            if (parent < 0) continue;
            const size_t p = static_cast<size_t>(parent);
            if (moved[p] || follows[p]) {
                follows[i] = 1;
                // A bone the constraint moves itself is not listed, as its world transform is the
                // constraint's business; its children are still caught through `moved`.
                if (!moved[i]) step.followers.push_back(static_cast<int>(i));
            }
        }
        m_updateOrder.push_back(std::move(step));
    }
}

// Applies one constraint, then recomputes its followers parents first, so that each builds on a
// parent already up to date. step.index counts within one kind, so it means nothing without
// step.kind.
void Skeleton::applyConstraint(const ConstraintStep& step)
{
    const size_t index = static_cast<size_t>(step.index);
    switch (step.kind) {
    case ConstraintKind::Ik:
        m_ik[index].apply(*this);
        break;
    case ConstraintKind::Transform:
        m_transform[index].apply(*this);
        break;
    case ConstraintKind::Path:
        m_path[index].apply(*this);
        break;
    }
    // Followers keep the local values they were last posed with (an earlier constraint's
    // result included) under their moved parents.
    for (int follower : step.followers) {
        Bone& bone = m_bones[static_cast<size_t>(follower)];
        const BoneLocal applied = bone.getApplied();
        bone.updateWorldTransformWith(applied);
    }
}

IkConstraint* Skeleton::findIkConstraint(const std::string& name)
{
    const int index = m_data.findIkConstraintIndex(name);
    return index < 0 ? nullptr : &m_ik[static_cast<size_t>(index)];
}

TransformConstraint* Skeleton::findTransformConstraint(const std::string& name)
{
    const int index = m_data.findTransformConstraintIndex(name);
    return index < 0 ? nullptr : &m_transform[static_cast<size_t>(index)];
}

PathConstraint* Skeleton::findPathConstraint(const std::string& name)
{
    const int index = m_data.findPathConstraintIndex(name);
    return index < 0 ? nullptr : &m_path[static_cast<size_t>(index)];
}

// Slots in data order are the setup draw order, so refilling the list undoes any reordering. A
// slot with no setup name, or with one found in neither skin, ends up showing nothing.
void Skeleton::setSlotsToSetupPose()
{
    m_drawOrder.clear();
    for (Slot& slot : m_slots) {
        m_drawOrder.push_back(&slot);
        slot.setColorsToSetupPose();
        slot.getDeform().clear();
        const std::string& setupName = slot.getData().attachmentName;
        slot.setAttachment(setupName.empty() ? nullptr
                                             : getAttachment(slot.getData().index, setupName));
    }
}

// The first loop relies on m_bones listing parents first. Each constraint then works on the
// outcome of the ones before it, so changing the order of the steps can change the pose.
void Skeleton::updateWorldTransform()
{
    for (Bone& bone : m_bones)
        bone.updateWorldTransform();
    for (const ConstraintStep& step : m_updateOrder)
        applyConstraint(step);
}

bool Skeleton::setSkin(const std::string& skinName)
{
    if (skinName.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = m_data.findSkin(skinName);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

// If the old skin knows the shown attachment as "hat" and the new skin has a "hat" for that slot,
// the two are swapped; without one, the old hat stays on. A slot whose attachment the old skin has
// no name for is left alone. Passing null changes no slot: what is shown stays until something
// else sets it.
void Skeleton::setSkin(const Skin* skin)
{
    if (skin == m_skin) return;
    if (skin) {
        for (Slot& slot : m_slots) {
            const int index = slot.getData().index;
            if (m_skin) {
                // Swap what the old skin showed for the new skin's attachment of that name.
                Attachment* shown = slot.getAttachment();
                if (!shown) continue;
                const std::string* name = m_skin->findNameOf(index, shown);
                if (!name) continue;
                if (Attachment* replacement = skin->getAttachment(index, *name)) {
                    slot.setAttachment(replacement);
                }
            } else {
                const std::string& setupName = slot.getData().attachmentName;
                if (setupName.empty()) continue;
                if (Attachment* attachment = skin->getAttachment(index, setupName)) {
                    slot.setAttachment(attachment);
                }
            }
        }
    }
    // Set last, since the loop above still needs the old skin to find names.
    m_skin = skin;
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const
{
    if (name.empty()) return nullptr;
    if (m_skin) {
        if (Attachment* attachment = m_skin->getAttachment(slotIndex, name)) return attachment;
    }
    const Skin* fallback = m_data.getDefaultSkin();
    return fallback ? fallback->getAttachment(slotIndex, name) : nullptr;
}

Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& name) const
{
    const int index = m_data.findSlotIndex(slotName);
    return index < 0 ? nullptr : getAttachment(index, name);
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* attachment = getAttachment(slot->getData().index, attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

Bone* Skeleton::findBone(const std::string& name)
{
    const int index = m_data.findBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

const Bone* Skeleton::findBone(const std::string& name) const
{
    const int index = m_data.findBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

Slot* Skeleton::findSlot(const std::string& name)
{
    const int index = m_data.findSlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

const Slot* Skeleton::findSlot(const std::string& name) const
{
    const int index = m_data.findSlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

Bone* Skeleton::getRootBone()
{
    return m_bones.empty() ? nullptr : &m_bones.front();
}

const Bone* Skeleton::getRootBone() const
{
    return m_bones.empty() ? nullptr : &m_bones.front();
}

// Starts from an inverted box, so the first vertex sets all four limits, and a box still inverted
// at the end means no vertex was seen. Vertices spanning x 10 to 30 and y -5 to 15 give a
// rectangle at (10, -5), 20 by 20.
bool Skeleton::getBounds(engine::Rect& bounds) const
{
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();
    std::vector<float> vertices;
    for (const Slot* slot : m_drawOrder) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        switch (attachment->getType()) {
        case AttachmentType::Region:
            vertices.resize(RegionAttachment::kVertexCount * 2);
            static_cast<const RegionAttachment*>(attachment)
                ->computeWorldVertices(slot->getBone(), vertices.data());
            break;
        case AttachmentType::Mesh: {
            const auto* mesh = static_cast<const MeshAttachment*>(attachment);
            vertices.resize(mesh->getVertexCount() * 2);
            mesh->computeWorldVertices(*this, *slot, vertices.data());
            break;
        }
        case AttachmentType::BoundingBox:
        case AttachmentType::Point:
        case AttachmentType::Path:
        case AttachmentType::Clipping:
            // This continues the slot loop. Going on to the loop below instead would measure
            // vertices left in the buffer by an earlier attachment.
            continue;
        }
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
    }
    if (minX > maxX) {
        bounds = engine::Rect::ZERO;
        return false;
    }
    bounds = engine::Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

void Skeleton::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

void Skeleton::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

} // namespace skeleton
