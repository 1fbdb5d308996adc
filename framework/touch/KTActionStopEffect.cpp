/*
 * Carries an effect id in an autoreleased instant action; update hands it, cast to int, to
 * KTUtils::stopEffect.
 */
#include "framework/touch/KTActionStopEffect.h"

#include <new>

#include "bridge/KTUtils.h"

KTActionStopEffect* KTActionStopEffect::create(unsigned int effectId)
{
    auto* action = new (std::nothrow) KTActionStopEffect();
    if (!action) return nullptr;
    action->m_effectId = effectId;
    action->autorelease();
    return action;
}

void KTActionStopEffect::update(float /*t*/)
{
    KTUtils::stopEffect(static_cast<int>(m_effectId));
}
