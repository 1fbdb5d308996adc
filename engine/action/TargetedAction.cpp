/*
 * Runs an inner action on a fixed node while the runner's progress drives it. startWithTarget
 * starts the inner action, update hands it progress and stop ends it. m_actionRunning is set only
 * between start and stop, so a late update or a second stop does not reach the inner action.
 */
#include "engine/action/TargetedAction.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    if (!target || !action) {
        logDebug("TargetedAction::create", "null target or action");
        return nullptr;
    }
    auto* targeted = new (std::nothrow) TargetedAction();
    if (!targeted) return nullptr;
    target->retain();
    action->retain();
    targeted->m_forcedTarget = target;
    targeted->m_action = action;
    targeted->m_duration = action->getDuration();
    targeted->autorelease();
    return targeted;
}

TargetedAction::~TargetedAction()
{
    m_action->release();
    m_forcedTarget->release();
}

void TargetedAction::startWithTarget(Node* runner)
{
    m_duration = m_action->getDuration();
    ActionInterval::startWithTarget(runner);
    m_actionRunning = true;
    m_action->startWithTarget(m_forcedTarget);
    m_duration = m_action->getDuration(); // it may choose its length when it starts
}

void TargetedAction::stop()
{
    const bool actionRunning = m_actionRunning;
    ActionInterval::stop();
    if (actionRunning) {
        // Cleared before the inner stop, so a stop() called from inside it does not end the inner
        // action twice.
        m_actionRunning = false;
        m_action->stop();
    }
}

void TargetedAction::update(float t)
{
    if (!m_actionRunning) return;
    m_action->update(t);
    if (t < 1.0f) m_duration = m_action->getDuration();
}

} // namespace engine
