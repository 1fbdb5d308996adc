/*
 * Draws a plain rectangle of the node's content size as one untextured quad. The fill is kept as
 * the node's own colour and opacity, so draw reads the displayed values afresh each time and no
 * vertices need rebuilding after a colour or size change. The create and init variants all end in
 * the three-argument initWithColor.
 */
#include "engine/scene/LayerColor.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool LayerColor::init()
{
    return initWithColor(Color4B::TRANSPARENT);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size window = Director::getInstance()->getWinSize();
    return initWithColor(color, window.width, window.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // The qualified call matters: a virtual init() would come back here through LayerColor::init
    // and never end. It also sets the window size, so the caller's size must be set after it.
    if (!Layer::init()) return false;
    // Alpha travels separately as opacity: (255, 0, 0, 128) becomes colour (255, 0, 0) and opacity
    // 128.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::setBlendFunc(const BlendFunc& blend)
{
    m_blend = blend;
}

// Corner order is bottom left, bottom right, top left, top right, as draw reads it.
void LayerColor::computeCornerColors(Color4B corners[4]) const
{
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (int i = 0; i < 4; ++i)
        corners[i] = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    const Size& size = getContentSize();
    // An empty or negative size queues no command.
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    ProgramState* state = getProgramState();
    // A program state set on the node wins over the default one.
    if (!state)
        state = ProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderPositionColorNoMvp);
    if (!state) return; // no GL program: logged where it failed

    Color4B corners[4];
    computeCornerColors(corners);
    V3F_C4B_T2F_Quad quad;
    quad.bl = {{0.0f, 0.0f, 0.0f}, corners[0], {0.0f, 1.0f}};
    quad.br = {{size.width, 0.0f, 0.0f}, corners[1], {1.0f, 1.0f}};
    quad.tl = {{0.0f, size.height, 0.0f}, corners[2], {0.0f, 0.0f}};
    // For a 200 by 100 layer this corner lies at (200, 100) in node space; the transform goes
    // along with the command.
    quad.tr = {{size.width, size.height, 0.0f}, corners[3], {1.0f, 0.0f}};
    m_command.init(getGlobalZOrder(), nullptr, state, m_blend, &quad, 1, transform, flags);
    renderer->addCommand(m_command);
}

} // namespace engine
