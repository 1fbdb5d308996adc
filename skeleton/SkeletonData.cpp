/*
 * Stores the parts a skeleton is built from and finds them by name. The add methods number bones,
 * slots and constraints by their position in their list, overwriting any index passed in, and the
 * index lookups return that number, which Skeleton applies to its own matching lists. Searches run
 * from the front, so of two equal names the first added wins.
 */
#include "skeleton/SkeletonData.h"

namespace skeleton {

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

const BoneData* SkeletonData::findBone(const std::string& name) const
{
    const int index = findBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

int SkeletonData::findBoneIndex(const std::string& name) const
{
    for (const BoneData& bone : m_bones) {
        if (bone.name == name) return bone.index;
    }
    return -1;
}

const SlotData* SkeletonData::findSlot(const std::string& name) const
{
    const int index = findSlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

int SkeletonData::findSlotIndex(const std::string& name) const
{
    for (const SlotData& slot : m_slots) {
        if (slot.name == name) return slot.index;
    }
    return -1;
}

// Hands out a skin that can be changed even though the method is const, which findOrAddSkin()
// relies on.
Skin* SkeletonData::findSkin(const std::string& name) const
{
    for (const auto& skin : m_skins) {
        if (skin->getName() == name) return skin.get();
    }
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const
{
    for (const auto& event : m_events) {
        if (event->name == name) return event.get();
    }
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const
{
    for (const auto& animation : m_animations) {
        if (animation->getName() == name) return animation.get();
    }
    return nullptr;
}

namespace {

// Serves any list whose items have a `name` and an `index`. It returns the stored index instead of
// counting, so it depends on the add methods having set it.
template <typename List> int indexByName(const List& list, const std::string& name)
{
    for (const auto& item : list) {
        if (item.name == name) return item.index;
    }
    return -1;
}

} // namespace

int SkeletonData::findIkConstraintIndex(const std::string& name) const
{
    return indexByName(m_ik, name);
}

int SkeletonData::findTransformConstraintIndex(const std::string& name) const
{
    return indexByName(m_transform, name);
}

int SkeletonData::findPathConstraintIndex(const std::string& name) const
{
    return indexByName(m_path, name);
}

void SkeletonData::addIkConstraint(IkConstraintData constraint)
{
    constraint.index = static_cast<int>(m_ik.size());
    m_ik.push_back(std::move(constraint));
}

void SkeletonData::addTransformConstraint(TransformConstraintData constraint)
{
    constraint.index = static_cast<int>(m_transform.size());
    m_transform.push_back(std::move(constraint));
}

void SkeletonData::addPathConstraint(PathConstraintData constraint)
{
    constraint.index = static_cast<int>(m_path.size());
    m_path.push_back(std::move(constraint));
}

void SkeletonData::setInfo(std::string version, std::string hash, std::string imagesPath,
                           float width, float height)
{
    m_version = std::move(version);
    m_hash = std::move(hash);
    m_imagesPath = std::move(imagesPath);
    m_width = width;
    m_height = height;
}

// The reference points into the vector, so another addBone() may leave it dangling. Add all bones
// before building a Skeleton on this data: it creates its bones once, and the index of a later one
// would lie past the end of its list.
BoneData& SkeletonData::addBone(BoneData bone)
{
    bone.index = static_cast<int>(m_bones.size());
    m_bones.push_back(std::move(bone));
    return m_bones.back();
}

SlotData& SkeletonData::addSlot(SlotData slot)
{
    slot.index = static_cast<int>(m_slots.size());
    m_slots.push_back(std::move(slot));
    return m_slots.back();
}

// Only the first skin named "default" is recorded as m_defaultSkin; a later one of that name is
// just stored. `skin` must not be null. The returned reference survives further additions, because
// growing the list moves the owning pointers and not the skins.
Skin& SkeletonData::addSkin(std::unique_ptr<Skin> skin)
{
    // Taken before the move below, which leaves `skin` empty.
    Skin& added = *skin;
    if (skin->getName() == "default" && !m_defaultSkin) m_defaultSkin = skin.get();
    m_skins.push_back(std::move(skin));
    return added;
}

Skin* SkeletonData::findOrAddSkin(const std::string& name)
{
    if (Skin* skin = findSkin(name)) return skin;
    return &addSkin(std::make_unique<Skin>(name));
}

void SkeletonData::addEvent(std::unique_ptr<EventData> event)
{
    m_events.push_back(std::move(event));
}

void SkeletonData::addAnimation(std::unique_ptr<Animation> animation)
{
    m_animations.push_back(std::move(animation));
}

} // namespace skeleton
