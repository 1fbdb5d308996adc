#pragma once

#include "engine/base/Color.h"

#include <string>

namespace skeleton {

enum class AttachmentType { Region, Mesh, BoundingBox, Point, Path, Clipping };

// Something a slot can show or carry: a picture (region), a textured mesh, a hit polygon, a
// point, a path for bones to follow or a polygon that clips what is drawn after it. Attachments
// live in skins (owned there) or, when made at run time, by whoever made them; slots only point at
// them.
class Attachment {
public:
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    [[nodiscard]] AttachmentType getType() const { return m_type; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    // Multiplies the slot colour when drawn.
    [[nodiscard]] const engine::Color4F& getColor() const { return m_color; }
    void setColor(const engine::Color4F& color) { m_color = color; }

protected:
    Attachment(std::string name, AttachmentType type) : m_name(std::move(name)), m_type(type) {}

private:
    std::string m_name;
    AttachmentType m_type;
    engine::Color4F m_color = engine::Color4F::WHITE;
};

} // namespace skeleton
