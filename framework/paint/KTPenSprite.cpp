#include "framework/paint/KTPenSprite.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Vertex.h"
#include "framework/paint/KTCanvas.h"

namespace {

// The built-in program that takes the transform as a uniform (shared, not retained here).
engine::ProgramState* immediateState()
{
    return engine::ProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::kShaderPositionTextureColor);
}

} // namespace

KTPenSprite* KTPenSprite::create(const std::string& file)
{
    auto* sprite = new (std::nothrow) KTPenSprite();
    if (sprite && sprite->initWithFile(file)) {
        sprite->useProgramOfMode();
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

KTPenSprite* KTPenSprite::createWithTexture(engine::Texture2D* texture)
{
    auto* sprite = new (std::nothrow) KTPenSprite();
    if (sprite && texture && sprite->initWithTexture(texture)) {
        sprite->useProgramOfMode();
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

void KTPenSprite::useProgramOfMode()
{
    if (KTCanvas::isUseRenderQueueMode()) return;
    if (engine::ProgramState* state = immediateState()) setProgramState(state);
}

void KTPenSprite::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    if (KTCanvas::isUseRenderQueueMode()) {
        engine::Sprite::draw(renderer, transform, flags);
        return;
    }
    drawImmediately(renderer, transform);
}

// Straight into the bound render texture, ahead of anything queued. Stamps following each
// other with one texture and blend function reach GL as one draw call (the renderer sends
// them before the texture's bracket ends, before pixels are read and before anything else
// draws), which leaves the same pixels as a draw call each.
void KTPenSprite::drawImmediately(engine::Renderer* renderer, const engine::Mat4& transform)
{
    engine::Texture2D* texture = getTexture();
    if (!renderer || !texture) return;
    const engine::Size& content = getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) return;
    const engine::V3F_C4B_T2F_Quad quad = getQuad();
    m_immediateCommand.init(getGlobalZOrder(), texture, getProgramState(), getBlendFunc(), &quad, 1,
                            transform, 0);
    renderer->drawNow(m_immediateCommand);
}
