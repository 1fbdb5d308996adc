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

// A picture stretched over its content size (the preferred size) in nine pieces: the four
// corners keep their size, the edges stretch along one axis, the centre along both.
//
// Cap insets are a rectangle in the picture's pixels, measured from its top-left corner: x is
// the left cap's width, y the top cap's height, width and height the centre's size; the right
// and bottom caps are what is left. Zero insets mean thirds. When the content size is smaller
// than two caps, the caps shrink in proportion and the centre vanishes.
//
// With nine-slice off the picture is drawn whole, stretched over the content size.
//
// Colour and opacity cascade to children by default. The grey state draws with the "gray"
// program. Anchor (0.5, 0.5); callers that place it by a corner set (0, 0). Blend and
// premultiplied vertex colours follow the texture, as for Sprite.
class Scale9Sprite : public Node {
public:
    // Empty: no picture, draws nothing.
    static Scale9Sprite* create();
    // Null when the file is missing or not a picture. Content size = the picture's size.
    static Scale9Sprite* create(const std::string& file);
    // Decoded with or without premultiplied alpha (the global switch, put back afterwards).
    static Scale9Sprite* create(const std::string& file, bool premultiply);
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect,
                                           const Rect& capInsets);
    // Frames stored turned in their sheet are refused (null, one line).
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame,
                                               const Rect& capInsets = Rect::ZERO);

    bool init() override;
    [[nodiscard]] virtual bool initWithFile(const std::string& file);
    [[nodiscard]] virtual bool initWithFile(const std::string& file, bool premultiply);
    // Rect: the picture's pixels in the texture; the content size becomes its size.
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture, const Rect& rect,
                                               const Rect& capInsets);
    [[nodiscard]] virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setScale9Enabled(bool enabled);
    [[nodiscard]] bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& insets);
    [[nodiscard]] const Rect& getCapInsets() const { return m_capInsets; }
    // The content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    [[nodiscard]] const Size& getPreferredSize() const { return getContentSize(); }
    // The picture's own size in pixels.
    [[nodiscard]] Size getOriginalSize() const { return m_rect.size; }
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    [[nodiscard]] const Rect& getTextureRect() const { return m_rect; }

    virtual void setBlendFunc(const BlendFunc& blend);
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blend; }
    // Grey: the "gray" program; back to the program state held before (none: the standard).
    virtual void setGrayEnabled(bool gray);
    [[nodiscard]] bool isGrayEnabled() const { return m_gray; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;

private:
    // Fills up to nine quads for the current size; returns how many.
    size_t buildQuads(V3F_C4B_T2F_Quad* quads) const;

    Texture2D* m_texture = nullptr; // retained
    Rect m_rect;                    // texture pixels of the picture
    Rect m_capInsets;               // picture pixels from its top-left corner
    bool m_scale9Enabled = true;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = false;
    bool m_gray = false;
    ProgramState* m_savedState = nullptr; // retained while grey: the state to go back to
    QuadCommand m_command;
};

} // namespace engine
