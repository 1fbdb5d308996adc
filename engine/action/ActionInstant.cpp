/*
 * Runs one-shot actions: step() marks the action done and calls update(1), where each subclass
 * does its work. Only step() sets the done flag, so a direct update() does the work without
 * changing it. Actions on a node skip their work when there is no target, and the two that call a
 * function refuse an empty one at creation. The create() functions return autoreleased objects, or
 * null when allocation fails.
 */
#include "engine/action/ActionInstant.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Clearing the flag lets the same object run again after it has finished.
    m_done = false;
}

void ActionInstant::step(float /*dt*/)
{
    // Marked done first: the work may stop or restart this action.
    m_done = true;
    // Kept last, so nothing of this object is touched after the work. There is no check of m_done:
    // every further step() would repeat the work.
    update(1.0f);
}

// ---------------------------------------------------------------------------------------------
Show* Show::create()
{
    auto* action = new (std::nothrow) Show();
    if (action) action->autorelease();
    return action;
}

void Show::update(float /*t*/)
{
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create()
{
    auto* action = new (std::nothrow) Hide();
    if (action) action->autorelease();
    return action;
}

void Hide::update(float /*t*/)
{
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create()
{
    auto* action = new (std::nothrow) ToggleVisibility();
    if (action) action->autorelease();
    return action;
}

void ToggleVisibility::update(float /*t*/)
{
    // Reads the visibility when it runs, not when it is created, so two toggles in a row restore
    // the first state.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

// ---------------------------------------------------------------------------------------------
Place* Place::create(const Vec2& position)
{
    auto* action = new (std::nothrow) Place();
    if (!action) return nullptr;
    // Copied, so a later change to the caller's vector does not move the destination.
    action->m_position = position;
    action->autorelease();
    return action;
}

void Place::update(float /*t*/)
{
    if (m_target) m_target->setPosition(m_position);
}

// ---------------------------------------------------------------------------------------------
CallFunc* CallFunc::create(const std::function<void()>& function)
{
    // Calling an empty std::function throws, so it is refused here and update() can call without
    // checking.
    if (!function) {
        logDebug("CallFunc::create", "empty function");
        return nullptr;
    }
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    action->m_function = function;
    action->autorelease();
    return action;
}

void CallFunc::update(float /*t*/)
{
    // A copy: the call may release the last reference to this action.
    const std::function<void()> function = m_function;
    function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    if (!function) {
        logDebug("CallFuncN::create", "empty function");
        return nullptr;
    }
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    action->m_function = function;
    action->autorelease();
    return action;
}

void CallFuncN::update(float /*t*/)
{
    // Copied for the same reason as in CallFunc::update().
    const std::function<void(Node*)> function = m_function;
    // There is no null check on the target here: the function receives m_target as it is.
    function(m_target);
}

// ---------------------------------------------------------------------------------------------
RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* action = new (std::nothrow) RemoveSelf();
    if (!action) return nullptr;
    action->m_cleanup = cleanup;
    action->autorelease();
    return action;
}

void RemoveSelf::update(float /*t*/)
{
    // Nothing follows the removal, because with clean-up it can stop this very action.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

} // namespace engine
