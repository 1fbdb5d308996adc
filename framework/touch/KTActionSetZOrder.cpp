/*
 * Sets the running node's local z-order to the value given to create; without a target, update
 * does nothing.
 */
#include "framework/touch/KTActionSetZOrder.h"

#include <new>

#include "engine/scene/Node.h"

KTActionSetZOrder* KTActionSetZOrder::create(int zOrder)
{
    auto* action = new (std::nothrow) KTActionSetZOrder();
    if (!action) return nullptr;
    action->m_zOrder = zOrder;
    action->autorelease();
    return action;
}

void KTActionSetZOrder::update(float /*t*/)
{
    if (m_target) m_target->setLocalZOrder(m_zOrder);
}
