#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

// A region of a texture that a sprite shows: the rectangle in the texture (pixels, origin at
// the texture's first texel, rows counted as uploaded), whether the sheet stores it turned a
// quarter clockwise (the rectangle then keeps the unturned width and height), how far the
// trimmed region's centre sits from the untrimmed picture's centre (offset, y up) and the
// untrimmed size. One point is one pixel.
class SpriteFrame : public Ref {
public:
    // The whole rectangle, unturned, untrimmed.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels);
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    [[nodiscard]] bool init(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                            const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);
    [[nodiscard]] const Rect& getRect() const { return m_rectInPixels; }
    [[nodiscard]] const Rect& getRectInPixels() const { return m_rectInPixels; }
    [[nodiscard]] bool isRotated() const { return m_rotated; }
    [[nodiscard]] const Vec2& getOffset() const { return m_offsetInPixels; }
    [[nodiscard]] const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    [[nodiscard]] const Size& getOriginalSize() const { return m_originalSizeInPixels; }
    [[nodiscard]] const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    Texture2D* m_texture = nullptr; // retained
    Rect m_rectInPixels;
    bool m_rotated = false;
    Vec2 m_offsetInPixels;
    Size m_originalSizeInPixels;
};

} // namespace engine
