/*
 * Hides one chosen node when the action runs; create refuses null and retains the node, and the
 * destructor releases it, so update can use m_node without a test.
 */
#include "framework/touch/KTActionHide.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

KTActionHide* KTActionHide::create(engine::Node* node)
{
    if (!node) {
        engine::logDebug("KTActionHide::create", "no node");
        return nullptr;
    }
    auto* action = new (std::nothrow) KTActionHide();
    if (!action) return nullptr;
    node->retain();
    action->m_node = node;
    action->autorelease();
    return action;
}

KTActionHide::~KTActionHide()
{
    if (m_node) m_node->release();
}

void KTActionHide::update(float /*t*/)
{
    m_node->setVisible(false);
}
