/*
 * Builds an action that owns a reference to its target from create to destructor; create refuses
 * null, which lets update use the pointer without a test.
 */
#include "framework/touch/KTActionShow.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

KTActionShow* KTActionShow::create(engine::Node* node)
{
    if (!node) {
        engine::logDebug("KTActionShow::create", "no node");
        return nullptr;
    }
    auto* action = new (std::nothrow) KTActionShow();
    if (!action) return nullptr;
    node->retain();
    action->m_node = node;
    action->autorelease();
    return action;
}

KTActionShow::~KTActionShow()
{
    if (m_node) m_node->release();
}

void KTActionShow::update(float /*t*/)
{
    m_node->setVisible(true);
}
