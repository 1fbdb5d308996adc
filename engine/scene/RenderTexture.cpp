/*
 * Gives a node an offscreen framebuffer to draw into and a sprite that shows the result.
 * Initialisation builds the texture, wraps it in a framebuffer and a sprite, and clears it once. A
 * drawing bracket pushes a render group aimed at the framebuffer, and closing it runs that group,
 * so reads made afterwards find the pixels in place. Two flags carry the state between calls: one
 * says a bracket is open, the other that its target was also bound at once and must be unbound at
 * the end. Without a GL view or framebuffer, the drawing calls do nothing.
 */
#include "engine/scene/RenderTexture.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Clears the bound framebuffer as `mask` says, whatever the write masks are.
void clearBound(GLbitfield mask, const Color4F& color)
{
    // glClear obeys the write masks, so a stencil mask of 0x01 left by earlier drawing would reset
    // only bit 0. The masks are therefore saved, opened fully for the clear and put back, which
    // leaves the surrounding drawing's state as it was. The clear values themselves are not
    // restored.
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0xff;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(mask);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    glStencilMask(static_cast<GLuint>(stencilMask));
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    return create(width, height, false);
}

RenderTexture* RenderTexture::create(int width, int height, bool depthStencil)
{
    // A failed init drops the only reference here, which runs the destructor; the members may
    // still be null then, hence its checks.
    auto* texture = new (std::nothrow) RenderTexture();
    if (texture && texture->initWithWidthAndHeight(width, height, depthStencil)) {
        texture->autorelease();
        return texture;
    }
    if (texture) texture->release();
    return nullptr;
}

RenderTexture::~RenderTexture()
{
    if (m_sprite) m_sprite->release();
    if (m_frameBuffer) m_frameBuffer->release();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, bool depthStencil)
{
    if (!Node::init()) return false;
    // The line logs the first offending side: (0, -3) reports 0, (64, -3) reports -3.
    if (width <= 0 || height <= 0) {
        logDebug("RenderTexture::initWithWidthAndHeight", "side not positive",
                 width <= 0 ? width : height);
        return false;
    }
    Renderer* renderer = this->renderer();
    if (!renderer) {
        logDebug("RenderTexture::initWithWidthAndHeight", "no GL view");
        return false;
    }
    Texture2D* texture = Texture2D::createWithData(nullptr, width, height);
    if (!texture) return false; // the texture has logged why
    texture->setPremultipliedAlpha(true);
    texture->setAntiAliasTexParameters();
    FrameBuffer* frameBuffer = FrameBuffer::createWithTexture(texture, depthStencil);
    if (!frameBuffer) return false;
    Sprite* sprite = Sprite::createWithTexture(texture);
    if (!sprite) return false;
    sprite->setFlippedY(true);

    // Members are replaced only once texture, framebuffer and sprite all exist, so a failure above
    // keeps the previous ones.
    assignRetained(m_frameBuffer, frameBuffer);
    assignRetained(m_sprite, sprite);
    // Stays false when a stencil was asked for but not obtained, so later clears touch colour
    // only.
    m_depthStencil = depthStencil && frameBuffer->hasStencil();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    placeSprite();

    // New depth and stencil storage holds anything: start from a cleared texture.
    renderer->pushRenderTarget(makeTarget(clearMaskFor(), Color4F::TRANSPARENT));
    renderer->popRenderTarget();
    return true;
}

// Null until the director has a GL view; callers take that as "nothing can be drawn".
Renderer* RenderTexture::renderer() const
{
    Director* director = Director::getInstance();
    return director->getOpenGLView() ? director->getRenderer() : nullptr;
}

Texture2D* RenderTexture::getTexture() const
{
    return m_frameBuffer ? m_frameBuffer->getTexture() : nullptr;
}

// A mask of 0 keeps the existing pixels, and the colour then has no effect. The viewport and
// projection span the framebuffer's own size, not the node's content size, which a caller may have
// changed.
RenderTarget RenderTexture::makeTarget(GLbitfield clearMask, const Color4F& color) const
{
    RenderTarget target;
    if (!m_frameBuffer) return target;
    const Size size(static_cast<float>(m_frameBuffer->getWidth()),
                    static_cast<float>(m_frameBuffer->getHeight()));
    target.framebuffer = m_frameBuffer->getName();
    target.viewport = Rect(Vec2::ZERO, size);
    target.projection = Renderer::makeProjection(size);
    target.clearMask = clearMask;
    target.clearColor = color;
    target.clearDepth = 1.0f;
    target.clearStencil = 0;
    return target;
}

GLbitfield RenderTexture::clearMaskFor() const
{
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (m_depthStencil) mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    return mask;
}

// The sprite is centred in the content rectangle: at 256 x 128 it sits at (128, 64).
void RenderTexture::placeSprite()
{
    const Size& size = getContentSize();
    m_sprite->setPosition(size.width * 0.5f, size.height * 0.5f);
}

// ---------------------------------------------------------------------------------------------
void RenderTexture::begin()
{
    if (m_drawing) {
        logDebug("RenderTexture::begin", "already drawing; end() first");
        return;
    }
    Renderer* renderer = this->renderer();
    if (!renderer || !m_frameBuffer) return;
    const RenderTarget target = makeTarget(0, Color4F::TRANSPARENT);
    // Immediate mode needs both pushes: the target binds the framebuffer now, while the group
    // still collects what visited nodes queue. The flag records which kind of bracket was opened,
    // so end() unbinds correctly even if the mode is switched in between.
    if (!m_queueRenderMode) {
        renderer->pushRenderTarget(target);
        m_immediateBracket = true;
    }
    renderer->pushGroup(getGlobalZOrder(), target);
    m_drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    if (m_drawing) {
        logDebug("RenderTexture::beginWithClear", "already drawing; end() first");
        return;
    }
    if (!m_queueRenderMode) {
        // The clear must come first: run before the bracket opens, it takes the branch that binds
        // the target, clears and unbinds.
        clear(r, g, b, a);
        begin();
        return;
    }
    Renderer* renderer = this->renderer();
    if (!renderer || !m_frameBuffer) return;
    // The group clears its target when it starts, in order with what comes before it.
    renderer->pushGroup(getGlobalZOrder(), makeTarget(clearMaskFor(), Color4F(r, g, b, a)));
    m_drawing = true;
}

void RenderTexture::end()
{
    if (!m_drawing) {
        logDebug("RenderTexture::end", "not drawing; begin() first");
        return;
    }
    Renderer* renderer = this->renderer();
    m_drawing = false;
    if (!renderer) return;
    // What the bracket queued is on the texture when end() returns. Only the bracket runs:
    // what the visit queued for the screen (or an outer texture) keeps its place.
    renderer->popGroupAndRender();
    // The target is popped after the group has run, undoing the pushes of begin() in reverse
    // order.
    if (m_immediateBracket) {
        renderer->popRenderTarget();
        m_immediateBracket = false;
    }
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    Renderer* renderer = this->renderer();
    if (!renderer || !m_frameBuffer) return;
    const Color4F color(r, g, b, a);
    const GLbitfield mask = clearMaskFor();
    if (!m_queueRenderMode) {
        // At once, after what the open bracket queued into this texture. Nothing else that
        // is pending draws into it: every bracket ran when it ended.
        if (m_drawing) renderer->renderOpenGroup();
        renderer->flushNow();
        if (m_immediateBracket) {
            clearBound(mask, color); // the texture is bound already
        } else if (m_drawing) {
            // Reached when the bracket was opened in queued mode and the mode was then switched to
            // immediate: the framebuffer is not bound yet, so it is bound just for this clear.
            renderer->pushRenderTarget(makeTarget(0, color));
            clearBound(mask, color);
            renderer->popRenderTarget();
        } else {
            renderer->pushRenderTarget(makeTarget(mask, color));
            renderer->popRenderTarget();
        }
        return;
    }
    if (m_drawing) {
        // In order with what the bracket draws; the group's target is bound when it runs.
        renderer->addCustomCommand(0.0f, [mask, color] { clearBound(mask, color); });
        return;
    }
    // No recursion: this point is reached only in queued mode, where beginWithClear() pushes a
    // group and does not call back here.
    beginWithClear(r, g, b, a);
    end();
}

// ---------------------------------------------------------------------------------------------
Image* RenderTexture::newImage(bool flipped) const
{
    if (!m_frameBuffer) return nullptr;
    if (Renderer* renderer = this->renderer()) renderer->flushNow(); // stamps drawn at once
    // Reading needs this framebuffer bound, so the current binding is saved and restored; an open
    // bracket keeps its target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    m_frameBuffer->bind();
    Image* image = FrameBuffer::readPixels(0, 0, m_frameBuffer->getWidth(),
                                           m_frameBuffer->getHeight(), flipped);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!image) return nullptr;
    image->setPremultipliedAlpha(true);
    image->retain(); // the caller's reference; the pool drops the other one
    return image;
}

bool RenderTexture::readImage(Image* image) const
{
    if (!m_frameBuffer) return false;
    if (!image || image->getWidth() != m_frameBuffer->getWidth() ||
        image->getHeight() != m_frameBuffer->getHeight()) {
        logDebug("RenderTexture::readImage", "the image is missing or not of the texture's size",
                 image ? image->getWidth() : -1);
        return false;
    }
    if (Renderer* renderer = this->renderer()) renderer->flushNow(); // stamps drawn at once
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    m_frameBuffer->bind();
    const bool ok = FrameBuffer::readPixelsInto(image, 0, 0, false);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (ok) image->setPremultipliedAlpha(true);
    return ok;
}

void RenderTexture::kt_renderTextureChanged()
{
    // The order matters: the framebuffer must accept the new storage before the sprite and content
    // size follow it. On refusal both stay as they were.
    if (!m_frameBuffer) return;
    if (!m_frameBuffer->reattach()) {
        logDebug("RenderTexture::kt_renderTextureChanged",
                 "the framebuffer refuses the new storage");
        return;
    }
    Texture2D* texture = m_frameBuffer->getTexture();
    m_sprite->setTexture(texture);
    setContentSize(texture->getContentSize());
    placeSprite();
}

// ---------------------------------------------------------------------------------------------
void RenderTexture::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    // The sprite is not a child, so the node's own cascade does not reach it and the value is
    // handed on here. It is null before initialisation.
    if (m_sprite) m_sprite->updateDisplayedOpacity(getDisplayedOpacity());
}

void RenderTexture::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (m_sprite) m_sprite->updateDisplayedColor(getDisplayedColor());
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !m_sprite) return;
    // The sprite queues its quad under its own global z, so it is brought in line with the node's
    // before the visit.
    if (m_sprite->getGlobalZOrder() != getGlobalZOrder())
        m_sprite->setGlobalZOrder(getGlobalZOrder());
    m_sprite->visit(renderer, transform, flags);
}

} // namespace engine
