/*
 * Runs several retained actions side by side on one target, each measured against its own length
 * on a shared time. Starting the spawn starts them all; update() then advances those not yet
 * finished and gives each update(1) and stop() when its length has passed. The finished flags keep
 * an ended action from being updated or stopped again in the same run.
 */
#include "engine/action/Spawn.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* action = new (std::nothrow) Spawn();
    if (!action) return nullptr;
    if (!action->initWithActions(actions)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty()) {
        logDebug("Spawn::create", "no actions");
        return false;
    }
    for (size_t i = 0; i < actions.size(); ++i) {
        if (!actions[i]) {
            logDebug("Spawn::create", "null action at", static_cast<int>(i));
            return false;
        }
    }
    // Nothing is retained until the whole list has passed the null check, so a refused list needs
    // no releases.
    for (FiniteTimeAction* action : actions)
        action->retain();
    m_actions = actions;
    m_finished.assign(m_actions.size(), false);
    computeDuration();
    return true;
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* action : m_actions)
        action->release();
}

void Spawn::computeDuration()
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : m_actions)
        if (action->getDuration() > longest) longest = action->getDuration();
    m_duration = longest;
}

void Spawn::startWithTarget(Node* target)
{
    computeDuration();
    ActionInterval::startWithTarget(target);
    const unsigned run = getRunId();
    m_finished.assign(m_actions.size(), false);
    m_settled = false;
    for (FiniteTimeAction* action : m_actions) {
        action->startWithTarget(target);
        // An action that stops or restarts the spawn while starting keeps the later ones from
        // being started by this run.
        if (getRunId() != run) return;
    }
    computeDuration(); // an action may choose its length when it starts
}

void Spawn::stop()
{
    const bool running = m_target != nullptr;
    ActionInterval::stop();
    if (!running) return;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        // Flagged before the call, so a nested stop() passes over this action.
        m_finished[i] = true;
        m_actions[i]->stop();
    }
}

void Spawn::update(float t)
{
    if (!m_target) return;
    const unsigned run = getRunId();
    const bool selfDriven = isSelfDriven();
    const bool atEnd = !selfDriven && t >= 1.0f;
    // Driven by a parent, progress is turned into seconds: t = 0.5 of a 4 s spawn gives 2.
    const double now = selfDriven ? getElapsedSeconds() : static_cast<double>(t) * getDuration();

    // The first update settles the actions' lengths (see settleStart).
    if (!m_settled && !atEnd) {
        m_settled = true;
        for (FiniteTimeAction* action : m_actions) {
            settleStart(action);
            if (getRunId() != run) return;
        }
        computeDuration();
    }

    // With lengths of 1 s and 4 s and now at 2, the first action is finished and the second gets
    // update(0.5).
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* action = m_actions[i];
        const double length = action->getDuration();
        const bool spawnOver = selfDriven && now >= getDuration() - kActionTimeEpsilon;
        // An action of no length ends on the first update whatever the time, which also keeps the
        // division below away from zero.
        if (atEnd || spawnOver || length <= kActionTimeEpsilon ||
            now >= length - kActionTimeEpsilon) {
            m_finished[i] = true;
            action->update(1.0f);
            if (getRunId() != run) return;
            action->stop();
            if (getRunId() != run) return;
            continue;
        }
        action->update(static_cast<float>(now / length));
        if (getRunId() != run) return;
    }
    // Lengths may have changed during the updates, so the longest is taken again for the next
    // call.
    if (!atEnd) computeDuration();
}

} // namespace engine
