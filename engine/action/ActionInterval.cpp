/*
 * Turns frame deltas into progress: step() adds them to m_elapsed, progress() divides by the
 * duration for update(), and isDone() applies the same end test.
 */
#include "engine/action/ActionInterval.h"

#include <cmath>

#include "engine/action/ActionInstant.h"
#include "engine/base/Log.h"

namespace engine {

bool ActionInterval::initWithDuration(float seconds)
{
    // NaN would pass the sign test alone.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        logDebug("ActionInterval::initWithDuration", "bad duration");
        return false;
    }
    m_duration = seconds;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
    m_firstTick = true;
}

void ActionInterval::step(float dt)
{
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0;
    } else if (dt > 0.0f) {
        m_elapsed += dt;
    }
    m_selfDriven = true;
    update(progress());
    m_selfDriven = false;
}

void ActionInterval::settleStart(FiniteTimeAction* child)
{
    if (!child || dynamic_cast<ActionInstant*>(child)) return;
    child->update(0.0f);
}

float ActionInterval::progress() const
{
    const double duration = getDuration();
    // Also keeps a zero duration out of the division below.
    if (duration <= kActionTimeEpsilon) return 1.0f;
    if (m_elapsed >= duration - kActionTimeEpsilon) return 1.0f;
    // Elapsed 0.5 of duration 2 gives 0.25.
    const double t = m_elapsed / duration;
    return t < 0.0 ? 0.0f : static_cast<float>(t);
}

bool ActionInterval::isDone() const
{
    // Without this, a zero-duration action would count as done before its first step.
    if (m_firstTick) return false;
    const double duration = getDuration();
    return m_elapsed >= duration - kActionTimeEpsilon;
}

} // namespace engine
