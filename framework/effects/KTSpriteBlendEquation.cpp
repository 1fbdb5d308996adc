/*
 * Brackets a sprite's drawing between two queued commands, because the equation has to change when
 * the renderer works through its queue, not while the tree is being visited. A hidden sprite
 * queues neither command.
 */
#include "framework/effects/KTSpriteBlendEquation.h"

#include <new>

#include "engine/render/BlendEquation.h"
#include "engine/render/Renderer.h"

KTSpriteBlendEquation* KTSpriteBlendEquation::create(const std::string& file)
{
    auto* sprite = new (std::nothrow) KTSpriteBlendEquation();
    if (sprite && sprite->initWithFile(file, true)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

void KTSpriteBlendEquation::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                                  uint32_t parentFlags)
{
    if (!renderer || !isVisible()) {
        KTSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    m_beforeVisitCommand.init(getGlobalZOrder());
    // The command runs after this method has returned and captures the raw node pointer, so the
    // sprite has to stay alive until the renderer has run it. The mode is read at that moment, not
    // when the command is queued.
    m_beforeVisitCommand.func = [this, renderer]() { onBeforeVisitScissor(renderer); };
    renderer->addCommand(m_beforeVisitCommand);
    KTSprite::visit(renderer, parentTransform, parentFlags);
    m_afterVisitCommand.init(getGlobalZOrder());
    m_afterVisitCommand.func = [this, renderer]() { onAfterVisitScissor(renderer); };
    renderer->addCommand(m_afterVisitCommand);
}

void KTSpriteBlendEquation::onBeforeVisitScissor(engine::Renderer* renderer)
{
    if (m_blendMode == kModeSubtract) {
        renderer->setBlendEquation(engine::BlendEquation::Subtract);
    } else if (m_blendMode == kModeReverseSubtract) {
        renderer->setBlendEquation(engine::BlendEquation::ReverseSubtract);
    }
}

void KTSpriteBlendEquation::onAfterVisitScissor(engine::Renderer* renderer)
{
    // Mirrors the method above: add mode changed nothing, so there is nothing to restore.
    if (m_blendMode != kModeAdd) renderer->setBlendEquation(engine::BlendEquation::Add);
}
