/*
 * Forwards start, stop, step and the done state to one retained interval action, scaling the time
 * of each step on the way. Progress is thus kept by the inner action alone.
 */
#include "engine/action/Speed.h"

#include <cmath>
#include <new>

#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"

namespace engine {

Speed* Speed::create(ActionInterval* action, float speed)
{
    if (!action || !std::isfinite(speed) || speed < 0.0f) {
        logDebug("Speed::create", "null action or bad speed");
        return nullptr;
    }
    auto* result = new (std::nothrow) Speed();
    if (!result) return nullptr;
    action->retain();
    result->m_inner = action;
    result->m_speed = speed;
    result->autorelease();
    return result;
}

Speed::~Speed()
{
    m_inner->release();
}

void Speed::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop()
{
    const bool running = m_target != nullptr;
    Action::stop();
    if (running) m_inner->stop();
}

void Speed::step(float dt)
{
    // At speed 2 a frame of 0.1 s advances the inner action by 0.2 s; at speed 0 it gets steps of
    // no time.
    if (m_target) m_inner->step(dt * m_speed);
}

bool Speed::isDone() const
{
    return m_inner->isDone();
}

} // namespace engine
