/*
 * Shows a rectangle of a texture as one quad stretched over the content size. Factories run one of
 * the init functions, which lead to assignTexture() for the picture and blend state and to
 * setTextureRect() for the region and sizes; the later texture and frame setters take the same two
 * steps. fillQuad() derives corners, texture coordinates and colour from those fields at draw
 * time, and draw() queues the result, with a shared white texture standing in when none is set.
 */
#include "engine/scene/Sprite.h"

#include <new>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PremultiplyOnLoadScope.h"

namespace engine {

namespace {

template <typename Init> Sprite* makeSprite(Sprite* sprite, Init init)
{
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

// Null gives a zero rectangle, so setTexture(nullptr) also shrinks the content size to zero.
Rect wholeTexture(const Texture2D* texture)
{
    if (!texture) return Rect::ZERO;
    return {Vec2::ZERO, texture->getContentSize()};
}

} // namespace

// ---------------------------------------------------------------------------------------------
Sprite* Sprite::create()
{
    return makeSprite(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [&file](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, bool premultiply)
{
    PremultiplyOnLoadScope scope(premultiply);
    return create(file);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [texture](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [frame](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    return makeSprite(new (std::nothrow) Sprite(),
                      [&name](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite()
{
    if (m_texture) m_texture->release();
}

// ---------------------------------------------------------------------------------------------
bool Sprite::init()
{
    // The three-argument form accepts a null texture, unlike the one-argument one; the zero size
    // keeps draw() idle until a rectangle is set.
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithFile(const std::string& file)
{
    if (file.empty()) {
        logDebug("Sprite::initWithFile", "empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false; // the cache has logged which file
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    if (file.empty()) {
        logDebug("Sprite::initWithFile", "empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (!texture) {
        logDebug("Sprite::initWithTexture", "null texture");
        return false;
    }
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    // Refused before a member changes, so a failed re-initialisation leaves the sprite as it was.
    // Zero sizes pass; draw() skips them.
    if (rect.size.width < 0.0f || rect.size.height < 0.0f) {
        logDebug("Sprite::initWithTexture", "negative rectangle size");
        return false;
    }
    // Node::init is not called again on a re-initialisation: the node keeps its place.
    m_frameOffset = Vec2::ZERO;
    assignTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        logDebug("Sprite::initWithSpriteFrame", "null frame");
        return false;
    }
    // The first call rejects a negative rectangle, which setSpriteFrame() cannot report. It also
    // sets the trimmed size with no offset; setSpriteFrame() then puts in the frame's offset and
    // original size.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false; // an unknown name is an expected answer
    return initWithSpriteFrame(frame);
}

// ---------------------------------------------------------------------------------------------
void Sprite::assignTexture(Texture2D* texture)
{
    if (texture != m_texture) assignRetained(m_texture, texture);
    // Runs even for the same texture, whose premultiplied flag may have changed. A blend function
    // set by hand is lost with a texture or frame change, so set it afterwards.
    updateBlendFunc();
}

void Sprite::updateBlendFunc()
{
    // No texture counts as straight alpha, so the tint is left unmultiplied over the white
    // texture.
    const bool premultiplied = m_texture && m_texture->hasPremultipliedAlpha();
    m_blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_opacityModifyRGB = premultiplied;
}

void Sprite::setTexture(Texture2D* texture)
{
    assignTexture(texture);
    m_frameOffset = Vec2::ZERO;
    const Rect rect = wholeTexture(texture);
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTexture(Texture2D* texture, bool keepContentSize)
{
    // A copy, because setTexture() resizes the node. Keeping 128 x 64 over a new 64 x 64 texture
    // makes fillQuad() stretch it by 2 in x.
    const Size kept = getContentSize();
    setTexture(texture);
    if (keepContentSize) setContentSize(kept);
}

bool Sprite::setTexture(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // The content size returns to the untrimmed size, so a stretch set earlier is lost. `rect`
    // keeps the picture's upright width and height even when `rotated`; fillQuad() swaps them for
    // the sheet.
    m_rect = rect;
    m_rectRotated = rotated;
    m_untrimmedSize = untrimmedSize;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        logDebug("Sprite::setSpriteFrame", "null frame");
        return;
    }
    assignTexture(frame->getTexture());
    m_frameOffset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logDebug("Sprite::setSpriteFrame", "no frame named " + name);
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (!m_texture) return nullptr;
    return SpriteFrame::create(m_texture, m_rect, m_rectRotated, m_frameOffset, m_untrimmedSize);
}

void Sprite::setFlippedX(bool flipped)
{
    // Flips touch no stored geometry: fillQuad() reads the flags, and they survive texture and
    // frame changes.
    m_flippedX = flipped;
}

void Sprite::setFlippedY(bool flipped)
{
    m_flippedY = flipped;
}

void Sprite::setBlendFunc(const BlendFunc& blend)
{
    m_blend = blend;
}

Texture2D* Sprite::getWhiteTexture()
{
    // Kept for the process: every texture-less sprite and nine-slice shares it.
    static Texture2D* s_white = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again. The retain keeps
    // the texture after the pool drops its reference.
    if (!s_white) {
        const uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255};
        s_white = Texture2D::createWithData(texels, 2, 2);
        if (s_white) s_white->retain();
    }
    return s_white;
}

// ---------------------------------------------------------------------------------------------
V3F_C4B_T2F_Quad Sprite::getQuad() const
{
    V3F_C4B_T2F_Quad quad;
    fillQuad(quad);
    return quad;
}

void Sprite::fillQuad(V3F_C4B_T2F_Quad& quad) const
{
    // Where the trimmed picture sits in the untrimmed box, then the box stretched over the
    // content size.
    const Size& content = getContentSize();
    // The zero tests avoid dividing by an empty box. Box 100 x 80, picture 60 x 40, offset (10,
    // -5) and content 200 x 80 give stretches 2 and 1, so x runs from (20 + 10) * 2 = 60 to 180
    // and y from 15 to 55.
    const float stretchX =
        m_untrimmedSize.width > 0.0f ? content.width / m_untrimmedSize.width : 0.0f;
    const float stretchY =
        m_untrimmedSize.height > 0.0f ? content.height / m_untrimmedSize.height : 0.0f;
    // Flipping mirrors the whole box, so the offset from its centre changes sign: the example
    // above, flipped in X, spans x 20 to 140, the mirror of 60 to 180 within 200.
    const float offsetX = m_flippedX ? -m_frameOffset.x : m_frameOffset.x;
    const float offsetY = m_flippedY ? -m_frameOffset.y : m_frameOffset.y;
    const float x0 = ((m_untrimmedSize.width - m_rect.size.width) * 0.5f + offsetX) * stretchX;
    const float y0 = ((m_untrimmedSize.height - m_rect.size.height) * 0.5f + offsetY) * stretchY;
    const float x1 = x0 + m_rect.size.width * stretchX;
    const float y1 = y0 + m_rect.size.height * stretchY;
    quad.bl.vertices = {x0, y0, 0.0f};
    quad.br.vertices = {x1, y0, 0.0f};
    quad.tl.vertices = {x0, y1, 0.0f};
    quad.tr.vertices = {x1, y1, 0.0f};

    // Texture coordinates: v = 0 at the first row, the top of a decoded picture.
    float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    const float atlasWidth = m_texture ? static_cast<float>(m_texture->getPixelsWide()) : 0.0f;
    const float atlasHeight = m_texture ? static_cast<float>(m_texture->getPixelsHigh()) : 0.0f;
    if (atlasWidth > 0.0f && atlasHeight > 0.0f) {
        // A turned region occupies height x width texels of the sheet.
        const float texelsWide = m_rectRotated ? m_rect.size.height : m_rect.size.width;
        // A 60 x 40 picture stored turned takes 40 texels across and 60 down.
        const float texelsHigh = m_rectRotated ? m_rect.size.width : m_rect.size.height;
        left = m_rect.origin.x / atlasWidth;
        right = (m_rect.origin.x + texelsWide) / atlasWidth;
        top = m_rect.origin.y / atlasHeight;
        bottom = (m_rect.origin.y + texelsHigh) / atlasHeight;
    }
    // Flips exchange coordinates, not vertices. In a turned region the picture's x runs along v
    // and its y along u, so an X flip swaps top with bottom and a Y flip left with right.
    // Unflipped, the bottom left corner reads (left, top) and the top left one (right, top).
    if (m_rectRotated && m_texture) {
        // Stored a quarter turn clockwise: the picture's left edge is the region's top row.
        if (m_flippedX) std::swap(top, bottom);
        if (m_flippedY) std::swap(left, right);
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {left, bottom};
        quad.tl.texCoords = {right, top};
        quad.tr.texCoords = {right, bottom};
    } else {
        if (m_flippedX) std::swap(left, right);
        if (m_flippedY) std::swap(top, bottom);
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }

    const uint8_t opacity = getDisplayedOpacity();
    Color4B color(getDisplayedColor(), opacity);
    // Premultiplied blending adds the source colour as it is, so the tint has to fade with the
    // opacity: 100 at opacity 51 becomes 100 * 51 / 255 = 20.
    if (m_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * opacity / 255);
        color.g = static_cast<uint8_t>(color.g * opacity / 255);
        color.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    // The untrimmed size is the divisor of the stretch in fillQuad(), so an empty one is stopped
    // here; a sprite from init() ends here until it gets a rectangle.
    if (m_untrimmedSize.width <= 0.0f || m_untrimmedSize.height <= 0.0f) return;
    const Size& content = getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) return;
    // With a rectangle but no texture, the white texture makes a solid block in the displayed
    // colour.
    Texture2D* texture = m_texture ? m_texture : getWhiteTexture();
    if (!texture) return;
    V3F_C4B_T2F_Quad quad;
    fillQuad(quad);
    m_command.init(getGlobalZOrder(), texture, getProgramState(), m_blend, &quad, 1, transform,
                   flags);
    renderer->addCommand(m_command);
}

} // namespace engine
