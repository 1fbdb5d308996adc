#pragma once

#include "skeleton/Attachment.h"

#include "engine/base/Geometry.h"

namespace skeleton {

class Bone;

// A point with a direction on a bone (where to spawn or aim something); never drawn.
class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Point)
    {}

    [[nodiscard]] engine::Vec2 computeWorldPosition(const Bone& bone) const;
    // Degrees, in skeleton space.
    [[nodiscard]] float computeWorldRotation(const Bone& bone) const;

    [[nodiscard]] float getX() const { return m_x; }
    [[nodiscard]] float getY() const { return m_y; }
    [[nodiscard]] float getRotation() const { return m_rotation; }
    void setPosition(float x, float y);
    void setRotation(float degrees) { m_rotation = degrees; }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_rotation = 0.0f;
};

} // namespace skeleton
