/*
 * Binds and unbinds an action's target, changing the run id each time; the bare action is done at
 * once.
 */
#include "engine/action/Action.h"

namespace engine {

void Action::startWithTarget(Node* target)
{
    ++m_runId;
    m_target = target;
    m_originalTarget = target;
}

void Action::stop()
{
    ++m_runId;
    m_target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

bool Action::isDone() const
{
    return true;
}

} // namespace engine
