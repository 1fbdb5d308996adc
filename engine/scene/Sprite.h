#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A node that draws a rectangle of a texture over its content size.
//
// The picture: a texture and a rectangle of it in pixels (origin at the texture's first texel,
// the top-left of a decoded picture), possibly stored turned a quarter clockwise (sprite-sheet
// frames), placed inside the untrimmed size with the frame's offset. The content size is the
// untrimmed size after every initialisation and texture-rect change; a content size set later
// stretches the picture over it. Without a texture the rectangle is drawn white.
//
// Every initialiser ends in initWithTexture(texture, rect, rotated), which subclasses
// override. Initialising again (another file, texture or frame) reuses the node: anchor,
// position, colour, opacity, flips and the program state stay; the blend function follows
// the new texture (premultiplied pictures blend (ONE, ONE_MINUS_SRC_ALPHA), straight ones
// and the white rectangle (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)).
//
// Colour and opacity (the displayed ones) go into the vertex colours, multiplied into the
// colour channels too when the texture is premultiplied. The anchor is (0.5, 0.5). Drawn
// with the node's program state, or the standard "ShaderPositionTextureColor_noMVP" while it
// has none (the grey look: setProgramState with the "gray" program's state).
class Sprite : public Node {
public:
    // An empty sprite: no texture, a zero rectangle (draws nothing until given a rect).
    static Sprite* create();
    // The whole picture of the file; null when it is missing or not a picture.
    static Sprite* create(const std::string& file);
    // The same, decoded with or without premultiplied alpha (the global switch is set around
    // the load and put back).
    static Sprite* create(const std::string& file, bool premultiply);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null (quietly) when the sprite-frame cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    [[nodiscard]] virtual bool initWithFile(const std::string& file);
    [[nodiscard]] virtual bool initWithFile(const std::string& file, const Rect& rect);
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture);
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // The initialiser every other one ends in. A null texture gives the white rectangle.
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    [[nodiscard]] virtual bool initWithSpriteFrame(SpriteFrame* frame);
    [[nodiscard]] virtual bool initWithSpriteFrameName(const std::string& name);

    // ---- picture ----
    // Shows the whole texture; rect and content size become its size.
    virtual void setTexture(Texture2D* texture);
    // With `keepContentSize` the whole texture is stretched over the current content size.
    void setTexture(Texture2D* texture, bool keepContentSize);
    // Loads the file through the texture cache; false (nothing changes) when it fails.
    bool setTexture(const std::string& file);
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    // Rect in texture pixels; the content size becomes the rect's size (or `untrimmedSize`).
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    [[nodiscard]] const Rect& getTextureRect() const { return m_rect; }
    [[nodiscard]] bool isTextureRectRotated() const { return m_rectRotated; }
    // The frame's texture, rect, rotation, offset and untrimmed size.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // A new frame (autoreleased) describing what the sprite shows now; null without texture.
    [[nodiscard]] SpriteFrame* getSpriteFrame() const;
    // Offset of the trimmed picture's centre from the untrimmed centre, pixels, y up.
    [[nodiscard]] const Vec2& getFrameOffset() const { return m_frameOffset; }

    // ---- look ----
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    [[nodiscard]] bool isFlippedX() const { return m_flippedX; }
    [[nodiscard]] bool isFlippedY() const { return m_flippedY; }
    virtual void setBlendFunc(const BlendFunc& blend);
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blend; }
    // True when colour channels are multiplied by the opacity (a premultiplied texture).
    [[nodiscard]] bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }

    // The four corners drawn, in the node's space (as the last draw or query built them).
    [[nodiscard]] V3F_C4B_T2F_Quad getQuad() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite();
    ~Sprite() override;

    // Blend function and colour premultiplication for the current texture.
    void updateBlendFunc();
    // The white 2 x 2 texture drawn by sprites without one (made once, kept for the process).
    static Texture2D* getWhiteTexture();

private:
    void assignTexture(Texture2D* texture);
    void fillQuad(V3F_C4B_T2F_Quad& quad) const;

    Texture2D* m_texture = nullptr; // retained; null draws white
    Rect m_rect;                    // texture pixels
    bool m_rectRotated = false;
    Vec2 m_frameOffset;   // pixels, y up, before flips
    Size m_untrimmedSize; // the picture's size the offsets refer to
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = false;
    QuadCommand m_command;
};

} // namespace engine
