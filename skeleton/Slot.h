#pragma once

#include "skeleton/SlotData.h"

#include <vector>

namespace skeleton {

class Attachment;
class Bone;

// A slot of a skeleton instance: its colour and the attachment it shows now (not owned).
class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    [[nodiscard]] const SlotData& getData() const { return m_data; }
    [[nodiscard]] const std::string& getName() const { return m_data.name; }
    [[nodiscard]] Bone& getBone() const { return m_bone; }

    // Null: the slot shows nothing.
    [[nodiscard]] Attachment* getAttachment() const { return m_attachment; }
    // Showing another attachment drops the deform of the old one.
    void setAttachment(Attachment* attachment)
    {
        if (attachment != m_attachment) m_deform.clear();
        m_attachment = attachment;
    }
    // The deformed vertex values of the attachment shown (as a deform key holds them, but
    // absolute: setup plus offsets); empty when it is not deformed.
    [[nodiscard]] std::vector<float>& getDeform() { return m_deform; }
    [[nodiscard]] const std::vector<float>& getDeform() const { return m_deform; }

    // Multiplies the attachment's colour when drawn; alpha fades the slot.
    [[nodiscard]] const engine::Color4F& getColor() const { return m_color; }
    void setColor(const engine::Color4F& color) { m_color = color; }
    // The dark tint of two-colour tinting (used when the slot data has one).
    [[nodiscard]] const engine::Color4F& getDarkColor() const { return m_darkColor; }
    void setDarkColor(const engine::Color4F& color) { m_darkColor = color; }
    // Colours back to the setup ones. The setup attachment is the skeleton's to restore,
    // since it depends on the skin.
    void setColorsToSetupPose();

private:
    const SlotData& m_data;
    Bone& m_bone;
    Attachment* m_attachment = nullptr;
    engine::Color4F m_color = engine::Color4F::WHITE;
    engine::Color4F m_darkColor = engine::Color4F::BLACK;
    std::vector<float> m_deform;
};

} // namespace skeleton
