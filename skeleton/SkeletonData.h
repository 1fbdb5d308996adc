#pragma once

#include "skeleton/Animation.h"
#include "skeleton/BoneData.h"
#include "skeleton/ConstraintData.h"
#include "skeleton/EventData.h"
#include "skeleton/Skin.h"
#include "skeleton/SlotData.h"

#include <memory>
#include <string>
#include <vector>

namespace skeleton {

// Everything read from one skeleton file: bones (parents first), slots (setup draw order),
// skins, events and animations. Read once (possibly on a worker thread), then shared
// read-only by every skeleton instance made from it; it must outlive them.
class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    [[nodiscard]] const std::vector<BoneData>& getBones() const { return m_bones; }
    [[nodiscard]] const std::vector<SlotData>& getSlots() const { return m_slots; }
    [[nodiscard]] const std::vector<std::unique_ptr<Skin>>& getSkins() const { return m_skins; }
    [[nodiscard]] const std::vector<std::unique_ptr<EventData>>& getEvents() const
    {
        return m_events;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Animation>>& getAnimations() const
    {
        return m_animations;
    }
    [[nodiscard]] const std::vector<IkConstraintData>& getIkConstraints() const { return m_ik; }
    [[nodiscard]] const std::vector<TransformConstraintData>& getTransformConstraints() const
    {
        return m_transform;
    }
    [[nodiscard]] const std::vector<PathConstraintData>& getPathConstraints() const
    {
        return m_path;
    }
    // The skin named "default" (attachments shared by every skin); null when the file has none.
    [[nodiscard]] Skin* getDefaultSkin() const { return m_defaultSkin; }

    // Look-ups by name; null (or -1) when absent, quietly.
    [[nodiscard]] const BoneData* findBone(const std::string& name) const;
    [[nodiscard]] int findBoneIndex(const std::string& name) const;
    [[nodiscard]] const SlotData* findSlot(const std::string& name) const;
    [[nodiscard]] int findSlotIndex(const std::string& name) const;
    [[nodiscard]] Skin* findSkin(const std::string& name) const;
    [[nodiscard]] const EventData* findEvent(const std::string& name) const;
    [[nodiscard]] const Animation* findAnimation(const std::string& name) const;
    [[nodiscard]] int findIkConstraintIndex(const std::string& name) const;
    [[nodiscard]] int findTransformConstraintIndex(const std::string& name) const;
    [[nodiscard]] int findPathConstraintIndex(const std::string& name) const;

    // From the "skeleton" section.
    [[nodiscard]] const std::string& getVersion() const { return m_version; }
    [[nodiscard]] const std::string& getHash() const { return m_hash; }
    [[nodiscard]] const std::string& getImagesPath() const { return m_imagesPath; }
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }

    // Building (the reader).
    void setInfo(std::string version, std::string hash, std::string imagesPath, float width,
                 float height);
    BoneData& addBone(BoneData bone); // sets its index
    SlotData& addSlot(SlotData slot); // sets its index
    Skin& addSkin(std::unique_ptr<Skin> skin);
    Skin* findOrAddSkin(const std::string& name);
    void addEvent(std::unique_ptr<EventData> event);
    void addAnimation(std::unique_ptr<Animation> animation);
    // Each sets the constraint's index among its kind.
    void addIkConstraint(IkConstraintData constraint);
    void addTransformConstraint(TransformConstraintData constraint);
    void addPathConstraint(PathConstraintData constraint);

private:
    std::string m_version;
    std::string m_hash;
    std::string m_imagesPath;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::vector<BoneData> m_bones;
    std::vector<SlotData> m_slots;
    std::vector<IkConstraintData> m_ik;
    std::vector<TransformConstraintData> m_transform;
    std::vector<PathConstraintData> m_path;
    std::vector<std::unique_ptr<Skin>> m_skins;
    Skin* m_defaultSkin = nullptr;                    // one of m_skins
    std::vector<std::unique_ptr<EventData>> m_events; // stable addresses: events point here
    std::vector<std::unique_ptr<Animation>> m_animations;
};

} // namespace skeleton
