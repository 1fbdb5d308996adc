/*
 * Carries a float tag from create to update, which hands it to the target only when
 * convertToKTBase yields a KTBase.
 */
#include "framework/touch/KTActionSetUserTag.h"

#include <new>

#include "framework/touch/KTBase.h"

KTActionSetUserTag* KTActionSetUserTag::create(float tag)
{
    auto* action = new (std::nothrow) KTActionSetUserTag();
    if (!action) return nullptr;
    action->m_tag = tag;
    action->autorelease();
    return action;
}

void KTActionSetUserTag::update(float /*t*/)
{
    if (KTBase* base = convertToKTBase(m_target)) base->setUserTag(m_tag);
}
