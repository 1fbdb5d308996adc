#pragma once

#include "skeleton/Attachment.h"

#include <array>
#include <memory>

namespace skeleton {

class AtlasRegion;
class Bone;

// A picture placed on a slot's bone: centred at (x, y) in the bone's space, turned by
// `rotation` degrees, `width` x `height` units before scaling. The four corners are, in this
// order: bottom left, top left, top right, bottom right; the triangles are (0, 1, 2) and
// (2, 3, 0).
class RegionAttachment : public Attachment {
public:
    static constexpr int kVertexCount = 4;
    static constexpr std::array<unsigned short, 6> kTriangles{0, 1, 2, 2, 3, 0};

    RegionAttachment(std::string name, std::shared_ptr<AtlasRegion> region);

    // Recomputes the corner offsets from the geometry and the region's whitespace (its
    // offset and original size). Call after changing any of the values below.
    void updateOffset();
    // Takes x, y, scale, rotation, width and height from another region attachment, then
    // updates the offsets; the picture is stretched into the other's box. False (nothing
    // changed) when `other` is not a region attachment.
    bool copyGeometryFrom(const Attachment& other);

    // Writes 4 (x, y) corners in skeleton space: out[offset + i * stride], out[... + 1].
    void computeWorldVertices(const Bone& bone, float* out, size_t offset = 0,
                              size_t stride = 2) const;
    // Writes the 4 (u, v) texture coordinates of the corners, same order and layout.
    void computeUVs(float* out, size_t offset = 0, size_t stride = 2) const;

    [[nodiscard]] const std::shared_ptr<AtlasRegion>& getRegion() const { return m_region; }
    [[nodiscard]] const std::string& getPath() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }

    [[nodiscard]] float getX() const { return m_x; }
    [[nodiscard]] float getY() const { return m_y; }
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    [[nodiscard]] float getRotation() const { return m_rotation; }
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }
    void setPosition(float x, float y);
    void setScale(float scaleX, float scaleY);
    void setRotation(float degrees) { m_rotation = degrees; }
    void setSize(float width, float height);
    // Corner offsets from the bone, (x, y) per corner, as updateOffset() left them.
    [[nodiscard]] const std::array<float, 8>& getOffsets() const { return m_offsets; }

private:
    std::shared_ptr<AtlasRegion> m_region; // shared with the atlas; keeps its page alive
    std::string m_path;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    float m_width = 32.0f;
    float m_height = 32.0f;
    std::array<float, 8> m_offsets{};
};

} // namespace skeleton
