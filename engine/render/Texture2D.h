#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class Image;

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { ClampToEdge, Repeat };

// An RGBA8 GL texture. One texel is one point (content scale 1), so the content size equals
// the pixel size. Main thread only: every call touches GL.
class Texture2D : public Ref {
public:
    // Null when the image is missing or GL refuses the storage.
    static Texture2D* createWithImage(Image* image);
    // Raw RGBA bytes, rows in upload order; null data gives transparent black storage.
    static Texture2D* createWithData(const void* rgba, int width, int height);

    [[nodiscard]] bool initWithImage(Image* image);
    [[nodiscard]] bool initWithData(const void* rgba, int width, int height);

    // Writes `width` x `height` texels of raw RGBA at (x, y) of the storage (null writes
    // zeros); every user of the texture sees the change. False for a rectangle outside.
    bool updateWithData(const void* rgba, int x, int y, int width, int height);
    // New storage made from the image (any size), with linear filtering and clamp-to-edge;
    // the object and its GL name stay, so sprites drawing it follow. A framebuffer that
    // renders into the texture must be re-attached afterwards.
    bool replaceWithImage(Image* image);
    bool kt_replaceTextureFromImage(Image* image) { return replaceWithImage(image); }

    void setFilter(TextureFilter filter);
    void setWrap(TextureWrap wrap);
    void setAntiAliasTexParameters() { setFilter(TextureFilter::Linear); }
    void setAliasTexParameters() { setFilter(TextureFilter::Nearest); }
    [[nodiscard]] TextureFilter getFilter() const { return m_filter; }
    [[nodiscard]] TextureWrap getWrap() const { return m_wrap; }

    [[nodiscard]] GLuint getName() const { return m_name; }
    [[nodiscard]] int getPixelsWide() const { return m_pixelsWide; }
    [[nodiscard]] int getPixelsHigh() const { return m_pixelsHigh; }
    [[nodiscard]] Size getContentSizeInPixels() const;
    [[nodiscard]] Size getContentSize() const; // points
    [[nodiscard]] bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { m_premultiplied = premultiplied; }

    // The texels read back through a temporary framebuffer, rows in storage order (the first
    // uploaded row first). Autoreleased; null when GL cannot read the texture.
    [[nodiscard]] Image* readImage() const;

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    bool upload(const void* rgba, int width, int height);
    void applyParameters();

    GLuint m_name = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_premultiplied = false;
    TextureFilter m_filter = TextureFilter::Linear;
    TextureWrap m_wrap = TextureWrap::ClampToEdge;
};

} // namespace engine
