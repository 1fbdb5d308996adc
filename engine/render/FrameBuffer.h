#pragma once

#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class Image;
class Texture2D;

// A framebuffer object: a colour attachment (a texture that others draw, or a renderbuffer
// for the headless screen) and, when asked, depth 24 + stencil 8 (packed where GL offers it,
// otherwise depth 16 and stencil 8 apart). Main thread only.
class FrameBuffer : public Ref {
public:
    // Draws into `texture` (retained). Null when GL refuses the combination.
    static FrameBuffer* createWithTexture(Texture2D* texture, bool depthStencil);
    // Draws into its own RGBA8 renderbuffer of the size.
    static FrameBuffer* createWithRenderbuffer(int width, int height, bool depthStencil);

    [[nodiscard]] bool initWithTexture(Texture2D* texture, bool depthStencil);
    [[nodiscard]] bool initWithRenderbuffer(int width, int height, bool depthStencil);

    // Attaches the texture again after its storage was replaced, resizing depth and stencil
    // to the texture's new size.
    bool reattach();

    void bind() const;
    [[nodiscard]] GLuint getName() const { return m_name; }
    [[nodiscard]] int getWidth() const { return m_width; }
    [[nodiscard]] int getHeight() const { return m_height; }
    [[nodiscard]] bool hasStencil() const { return m_stencilBits > 0; }
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }

    // Pixels of the bound framebuffer. GL counts rows from the bottom; `topDown` puts the top
    // row first (a screenshot), otherwise rows stay bottom-up (as a render texture stores them).
    [[nodiscard]] static Image* readPixels(int x, int y, int width, int height, bool topDown);
    // The same into an existing image of the size wanted, without allocating.
    static bool readPixelsInto(Image* image, int x, int y, bool topDown);

protected:
    FrameBuffer() = default;
    ~FrameBuffer() override;

private:
    bool attachDepthStencil();
    bool checkComplete(const char* operation) const;
    void deleteDepthStencil();

    GLuint m_name = 0;
    GLuint m_colorBuffer = 0;   // renderbuffer; 0 when drawing into a texture
    GLuint m_depthBuffer = 0;   // packed depth-stencil, or depth alone
    GLuint m_stencilBuffer = 0; // stencil alone when packed is missing
    bool m_wantsDepthStencil = false;
    int m_stencilBits = 0;
    int m_width = 0;
    int m_height = 0;
    Texture2D* m_texture = nullptr; // retained
};

} // namespace engine
