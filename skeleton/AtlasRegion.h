#pragma once

#include <array>
#include <memory>
#include <string>

namespace skeleton {

class AtlasPage;

// Texture coordinates of a region on its page: (u, v) top left, (u2, v2) bottom right of the
// rectangle the region occupies (v grows downwards, as in the picture).
struct RegionUVs {
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
};

// One named picture inside an atlas page. Sizes are pixels and may be decimals; `orig` and
// `offset` may be negative (a vertically flipped picture is written "orig: w, -h" and
// "offset: 0, -h"). `width` x `height` is the picture's own (unrotated) size; a rotated
// region occupies `height` x `width` on the page, turned 90 degrees counter-clockwise.
class AtlasRegion {
public:
    AtlasRegion(std::string name, std::shared_ptr<AtlasPage> page);

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] AtlasPage* getPage() const { return m_page.get(); }
    [[nodiscard]] const std::shared_ptr<AtlasPage>& getSharedPage() const { return m_page; }

    // Computed from the page size each call, so they follow a page whose size only became
    // known when its texture was bound. All zero while the page size is unknown.
    [[nodiscard]] RegionUVs getUVs() const;

    [[nodiscard]] float getX() const { return m_x; } // top left on the page
    [[nodiscard]] float getY() const { return m_y; }
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }
    [[nodiscard]] float getOriginalWidth() const { return m_originalWidth; }
    [[nodiscard]] float getOriginalHeight() const { return m_originalHeight; }
    [[nodiscard]] float getOffsetX() const { return m_offsetX; }
    [[nodiscard]] float getOffsetY() const { return m_offsetY; }
    [[nodiscard]] bool isRotated() const { return m_degrees == 90; }
    [[nodiscard]] int getDegrees() const { return m_degrees; }
    [[nodiscard]] int getIndex() const { return m_index; }
    [[nodiscard]] bool hasSplits() const { return m_hasSplits; }
    [[nodiscard]] const std::array<int, 4>& getSplits() const { return m_splits; }
    [[nodiscard]] bool hasPads() const { return m_hasPads; }
    [[nodiscard]] const std::array<int, 4>& getPads() const { return m_pads; }

    // Filled by the atlas reader.
    void setPosition(float x, float y);
    void setSize(float width, float height);
    void setOriginalSize(float width, float height);
    void setOffset(float x, float y);
    void setDegrees(int degrees) { m_degrees = degrees; } // 0 or 90
    void setIndex(int index) { m_index = index; }
    void setSplits(const std::array<int, 4>& splits);
    void setPads(const std::array<int, 4>& pads);

private:
    std::string m_name;
    std::shared_ptr<AtlasPage> m_page; // shared: a region outlives its atlas if still used
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_originalWidth = 0.0f;
    float m_originalHeight = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    int m_degrees = 0;
    int m_index = -1;
    bool m_hasSplits = false;
    bool m_hasPads = false;
    std::array<int, 4> m_splits{};
    std::array<int, 4> m_pads{};
};

} // namespace skeleton
