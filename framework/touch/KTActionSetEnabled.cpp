/*
 * Keeps two flags from create and passes them to setEnabled on the running target in update, which
 * does nothing when convertToKTBase returns null.
 */
#include "framework/touch/KTActionSetEnabled.h"

#include <new>

#include "framework/touch/KTBase.h"

KTActionSetEnabled* KTActionSetEnabled::create(bool enabled, bool recursive)
{
    auto* action = new (std::nothrow) KTActionSetEnabled();
    if (!action) return nullptr;
    action->m_enabled = enabled;
    action->m_recursive = recursive;
    action->autorelease();
    return action;
}

void KTActionSetEnabled::update(float /*t*/)
{
    if (KTBase* base = convertToKTBase(m_target)) base->setEnabled(m_enabled, m_recursive);
}
