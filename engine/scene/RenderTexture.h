#pragma once

#include "engine/base/Color.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"

namespace engine {

class FrameBuffer;
class Image;
class Renderer;
class Sprite;
class Texture2D;

// A texture that nodes are drawn into, and a node that shows it.
//
// Drawing: between begin() and end() every node visited with the director's renderer
// (node->visit()) draws into the texture, one unit to one pixel, origin bottom left, each with
// its own blend function. end() executes what the bracket queued (and only that), so the
// drawing is on the texture when it returns while everything queued outside the bracket keeps
// its place in the frame. Brackets of different render textures nest. Two modes (queue
// render mode):
//   queued (default)  begin and a clear inside the bracket are render commands, run in order
//                     with what is visited; a clear outside a bracket is a bracket of its own
//   immediate         begin binds the texture's framebuffer at once (the renderer's
//                     drawNow() then stamps straight into it) and clear() acts at once after
//                     executing what the open bracket queued; visited nodes still draw at end()
// The texture stores rows bottom-up (GL's order): its sprite is flipped in Y to show it
// upright, and readImage() hands the rows over as stored.
//
// As a node: content size = the texture size, anchor (0.5, 0.5); the picture covers the
// content rectangle and follows the node's global z, displayed colour and opacity. The
// texture has linear filtering and premultiplied content (drawn with (ONE,
// ONE_MINUS_SRC_ALPHA)). Main thread only; GL must be up (the director's view).
class RenderTexture : public Node {
public:
    // RGBA8888; null when GL refuses the storage or a side is not positive.
    static RenderTexture* create(int width, int height);
    // With a 24-bit depth and 8-bit stencil buffer (needed by clipping nodes drawn into it).
    static RenderTexture* create(int width, int height, bool depthStencil);

    [[nodiscard]] virtual bool initWithWidthAndHeight(int width, int height, bool depthStencil);

    // ---- drawing ----
    virtual void begin();
    // Clears the colour (and depth 1, stencil 0 when it has them), then begins.
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void end();
    virtual void clear(float r, float g, float b, float a);
    // True (the default) queues begin and clear as commands; false acts at once (see above).
    void setQueueRenderMode(bool queued) { m_queueRenderMode = queued; }
    [[nodiscard]] bool isQueueRenderMode() const { return m_queueRenderMode; }
    // Between begin() and end().
    [[nodiscard]] bool isDrawing() const { return m_drawing; }

    // ---- pixels ----
    // A new image of the content; the caller owns one reference and releases it. Upright
    // (top row first) when `flipped`, else rows as stored (bottom row first). Premultiplied.
    // Null when GL cannot read the texture.
    [[nodiscard]] Image* newImage(bool flipped = true) const;
    // Copies the pixels into `image`, which must have the texture's size, rows as stored.
    // Allocates nothing; false (one line) on a null or mis-sized image.
    bool readImage(Image* image) const;
    // Re-attaches the framebuffer after the texture's storage was replaced
    // (Texture2D::replaceWithImage): drawing and reading reach the new storage, and the
    // sprite shows it at its new size.
    void kt_renderTextureChanged();

    // The sprite that shows the texture (flipped in Y); not a child.
    [[nodiscard]] Sprite* getSprite() const { return m_sprite; }
    [[nodiscard]] Texture2D* getTexture() const;
    [[nodiscard]] FrameBuffer* getFrameBuffer() const { return m_frameBuffer; }
    [[nodiscard]] bool hasDepthStencil() const { return m_depthStencil; }

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    // The texture as a render target, clearing what `clearMask` says.
    [[nodiscard]] RenderTarget makeTarget(GLbitfield clearMask, const Color4F& color) const;
    [[nodiscard]] GLbitfield clearMaskFor() const;
    [[nodiscard]] Renderer* renderer() const;
    void placeSprite();

    FrameBuffer* m_frameBuffer = nullptr; // retained; holds the texture
    Sprite* m_sprite = nullptr;           // retained; shows the texture
    bool m_depthStencil = false;
    bool m_queueRenderMode = true;
    bool m_drawing = false;          // between begin and end
    bool m_immediateBracket = false; // the open bracket bound the target at once
};

} // namespace engine
