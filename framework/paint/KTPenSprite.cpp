#include "framework/paint/KTPenSprite.h"

#include <cstddef>
#include <new>

#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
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
    drawImmediately(transform);
    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

// One triangle strip of the four corners, straight into whatever framebuffer is bound.
void KTPenSprite::drawImmediately(const engine::Mat4& transform)
{
    engine::Texture2D* texture = getTexture();
    engine::ProgramState* state = immediateState();
    if (!texture || !state) return;
    const engine::Size& content = getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) return;
    const engine::V3F_C4B_T2F_Quad quad = getQuad();

    engine::GLStateCache* cache = engine::GLStateCache::getInstance();
    state->apply(transform);
    cache->bindTexture2D(0, texture->getName());
    cache->blendFunc(getBlendFunc());
    cache->bindArrayBuffer(0); // client-side vertices
    constexpr auto stride = static_cast<GLsizei>(sizeof(engine::V3F_C4B_T2F));
    const auto* base = reinterpret_cast<const uint8_t*>(&quad);
    glEnableVertexAttribArray(engine::GLProgram::kAttributePosition);
    glEnableVertexAttribArray(engine::GLProgram::kAttributeColor);
    glEnableVertexAttribArray(engine::GLProgram::kAttributeTexCoord);
    glVertexAttribPointer(engine::GLProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(engine::V3F_C4B_T2F, vertices));
    glVertexAttribPointer(engine::GLProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(engine::V3F_C4B_T2F, colors));
    glVertexAttribPointer(engine::GLProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(engine::V3F_C4B_T2F, texCoords));
    // tl, bl, tr, br: a strip of the two triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
