#pragma once

#include "engine/base/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour: the node's colour and opacity (displayed, so cascading
// parents tint it), straight alpha, blended (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) by default. Like
// every layer its anchor (0.5, 0.5) is ignored for the position until the caller says
// otherwise; the default size is the design (window) size.
class LayerColor : public Layer {
public:
    // Transparent black of the window size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    [[nodiscard]] virtual bool initWithColor(const Color4B& color);
    [[nodiscard]] virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    virtual void setBlendFunc(const BlendFunc& blend);
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor() = default;
    ~LayerColor() override = default;

    // The colours of the corners bottom-left, bottom-right, top-left, top-right.
    virtual void computeCornerColors(Color4B corners[4]) const;

private:
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    QuadCommand m_command;
};

} // namespace engine
