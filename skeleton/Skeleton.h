#pragma once

#include "skeleton/Bone.h"
#include "skeleton/IkConstraint.h"
#include "skeleton/PathConstraint.h"
#include "skeleton/Slot.h"
#include "skeleton/TransformConstraint.h"

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace skeleton {

class Attachment;
class SkeletonData;
class Skin;

// One posable instance of skeleton data: bones, slots, draw order, the current skin and a
// colour. The data must outlive it. Not thread-safe: one owner (a node) on one thread.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    [[nodiscard]] const SkeletonData& getData() const { return m_data; }

    // Setup pose: bones and constraints, slot colours, setup attachments (looked up in the
    // current skin, then the default skin) and the setup draw order.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // World transforms of every bone, parents first, then each constraint in the file's
    // order, after which the bones below the ones it moved follow again. Call after
    // changing local values.
    void updateWorldTransform();

    [[nodiscard]] std::vector<IkConstraint>& getIkConstraints() { return m_ik; }
    [[nodiscard]] std::vector<TransformConstraint>& getTransformConstraints()
    {
        return m_transform;
    }
    [[nodiscard]] std::vector<PathConstraint>& getPathConstraints() { return m_path; }
    [[nodiscard]] const std::vector<IkConstraint>& getIkConstraints() const { return m_ik; }
    [[nodiscard]] const std::vector<TransformConstraint>& getTransformConstraints() const
    {
        return m_transform;
    }
    [[nodiscard]] const std::vector<PathConstraint>& getPathConstraints() const { return m_path; }
    [[nodiscard]] IkConstraint* findIkConstraint(const std::string& name);
    [[nodiscard]] TransformConstraint* findTransformConstraint(const std::string& name);
    [[nodiscard]] PathConstraint* findPathConstraint(const std::string& name);

    // Switches the skin. A slot showing the old skin's attachment of some name shows the
    // new skin's attachment of that name, if it has one. With no old skin, the setup
    // attachments found in the new skin are shown. False (nothing changes) for an unknown
    // name; an empty name removes the skin.
    bool setSkin(const std::string& skinName);
    void setSkin(const Skin* skin);
    [[nodiscard]] const Skin* getSkin() const { return m_skin; }

    // The attachment of that name for the slot: from the current skin, else the default
    // skin; null when neither has it.
    [[nodiscard]] Attachment* getAttachment(int slotIndex, const std::string& name) const;
    [[nodiscard]] Attachment* getAttachment(const std::string& slotName,
                                            const std::string& name) const;
    // Shows the named attachment in the slot (an empty name: nothing). False when the slot
    // or the attachment is unknown; the slot then keeps what it showed.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    [[nodiscard]] Bone* findBone(const std::string& name);
    [[nodiscard]] const Bone* findBone(const std::string& name) const;
    [[nodiscard]] Slot* findSlot(const std::string& name);
    [[nodiscard]] const Slot* findSlot(const std::string& name) const;
    // The first bone; null only for data without bones.
    [[nodiscard]] Bone* getRootBone();
    [[nodiscard]] const Bone* getRootBone() const;

    [[nodiscard]] std::vector<Bone>& getBones() { return m_bones; }
    [[nodiscard]] const std::vector<Bone>& getBones() const { return m_bones; }
    [[nodiscard]] std::vector<Slot>& getSlots() { return m_slots; }
    [[nodiscard]] const std::vector<Slot>& getSlots() const { return m_slots; }
    // Slots in drawing order, back to front (animations may reorder them).
    [[nodiscard]] std::vector<Slot*>& getDrawOrder() { return m_drawOrder; }
    [[nodiscard]] const std::vector<Slot*>& getDrawOrder() const { return m_drawOrder; }

    // The axis-aligned box around the world vertices of every region and mesh attachment
    // shown. False and a zero rectangle when nothing is shown.
    bool getBounds(engine::Rect& bounds) const;

    // Multiplies every slot colour when drawn.
    [[nodiscard]] const engine::Color4F& getColor() const { return m_color; }
    void setColor(const engine::Color4F& color) { m_color = color; }
    // The root bone's placement: position, and a scale (negative mirrors).
    [[nodiscard]] float getX() const { return m_x; }
    [[nodiscard]] float getY() const { return m_y; }
    void setPosition(float x, float y);
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    void setScale(float scaleX, float scaleY);

private:
    // One constraint in the update order, and the bones below the ones it moves (parents
    // first), which follow once it has been applied.
    struct ConstraintStep {
        ConstraintKind kind;
        int index;
        std::vector<int> followers;
    };
    void buildUpdateOrder();
    void applyConstraint(const ConstraintStep& step);

    const SkeletonData& m_data;
    std::vector<IkConstraint> m_ik;
    std::vector<TransformConstraint> m_transform;
    std::vector<PathConstraint> m_path;
    std::vector<ConstraintStep> m_updateOrder;
    std::vector<Bone> m_bones; // never resized: bones point at their parents
    std::vector<Slot> m_slots; // never resized: the draw order points here
    std::vector<Slot*> m_drawOrder;
    const Skin* m_skin = nullptr; // owned by the data
    engine::Color4F m_color = engine::Color4F::WHITE;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

} // namespace skeleton
