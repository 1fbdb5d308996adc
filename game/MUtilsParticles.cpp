// A particle effect put on the page at a node's place.
#include "game/MUtils.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "framework/touch/KTLayer.h"

// ---------------------------------------------------------------------------------------
engine::ParticleSystem* MUtils::createParticle(engine::Node* parent, engine::Node* target,
                                               const std::string& file, bool follow,
                                               const engine::Vec2& offset, float delaySec)
{
    // All checks come before anything is added, so a failed call leaves the page's tree as it was.
    if (!parent || !target) return nullptr;
    engine::ParticleSystem* particle = engine::ParticleSystemQuad::create(file);
    if (!particle) return nullptr; // the particle reader has logged the file
    KTLayer* holder = KTLayer::create();
    if (!holder) return nullptr;

    // The holder's origin is the target's place in the parent; the effect sits at `offset`.
    holder->setAnchorPoint(engine::Vec2::ZERO);
    holder->setIgnoreAnchorPointForPosition(false);
    // The target may hang under another parent, so its place is converted into this parent's space
    // instead of being copied.
    holder->setPosition(getNodePosition(target, parent));
    particle->setPosition(offset);
    holder->addChild(particle);

    // A z order ranks siblings, so the target's own z means something here just when the holder
    // becomes its sibling.
    const bool besideTarget = target->getParent() == parent;
    parent->addChild(holder, besideTarget ? target->getLocalZOrder() : kParticleForeignZOrder);

    if (follow) holder->followNode(target, engine::Vec2::ZERO, true, false);

    if (delaySec > 0.0f) {
        // Stopped at once, so nothing is emitted during the wait. The delay runs as an action on
        // the effect itself and therefore needs no timer elsewhere.
        particle->stopSystem();
        auto* restart = engine::Sequence::create({
            engine::DelayTime::create(delaySec),
            engine::CallFuncN::create([](engine::Node* node) {
                // The cast holds because this action is run on the particle system and on no other
                // node.
                static_cast<engine::ParticleSystem*>(node)->resetSystem();
            }),
        });
        if (restart) particle->runAction(restart);
    }
    return particle;
}

engine::ParticleSystem* MUtils::createParticle(engine::Node* target, const std::string& file,
                                               bool follow, const engine::Vec2& offset,
                                               float delaySec)
{
    // The parent is read from the target, so both must exist before the longer overload is called.
    if (!target || !target->getParent()) return nullptr;
    return createParticle(target->getParent(), target, file, follow, offset, delaySec);
}
