/*
 * Builds reference-counted descriptions of texture regions. Both create overloads end in init,
 * which checks the size before it stores anything, so a refused frame never holds a texture. The
 * texture is retained from init or setTexture until it is replaced or the frame is destroyed.
 */
#include "engine/render/SpriteFrame.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels)
{
    return create(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame &&
        frame->init(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        // The caller gets no reference of its own and must retain the frame to keep it.
        frame->autorelease();
        return frame;
    }
    if (frame) frame->release();
    return nullptr;
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture) m_texture->release();
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                       const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // A zero width or height is accepted; only negative ones are refused.
    if (rectInPixels.size.width < 0.0f || rectInPixels.size.height < 0.0f) {
        logDebug("SpriteFrame::init", "negative size");
        return false;
    }
    assignRetained(m_texture, texture);
    m_rectInPixels = rectInPixels;
    m_rotated = rotated;
    m_offsetInPixels = offsetInPixels;
    m_originalSizeInPixels = originalSizeInPixels;
    return true;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    assignRetained(m_texture, texture);
}

} // namespace engine
