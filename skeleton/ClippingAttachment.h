#pragma once

#include "skeleton/VertexAttachment.h"

namespace skeleton {

// A polygon (in the slot bone's space, or weighted) that clips every slot drawn after its
// own, up to and including the end slot (-1: to the end of the draw order). Never drawn.
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::Clipping)
    {}

    [[nodiscard]] int getEndSlotIndex() const { return m_endSlotIndex; }
    void setEndSlotIndex(int index) { m_endSlotIndex = index; }

private:
    int m_endSlotIndex = -1;
};

} // namespace skeleton
