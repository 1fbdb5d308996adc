/*
 * Plays one retained action over and over on a target: a fixed number of times driven by update(),
 * or without end driven by step(). Both start the inner action, feed it progress, give it
 * update(1) and stop() at a round's end, then start it again. Calls into the inner action can stop
 * or restart the outer one, so the loops compare the run id after such calls and leave at once
 * when it has changed.
 */
#include "engine/action/Repeat.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    if (!action) {
        logDebug("Repeat::create", "null action");
        return nullptr;
    }
    auto* repeat = new (std::nothrow) Repeat();
    if (!repeat) return nullptr;
    // Retained only after the allocation succeeded, so a failed create leaves the caller's action
    // as it was.
    action->retain();
    repeat->m_inner = action;
    repeat->m_times = times;
    repeat->m_duration = action->getDuration() * static_cast<float>(times);
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat()
{
    if (m_inner) m_inner->release();
}

void Repeat::startWithTarget(Node* target)
{
    m_duration = m_inner->getDuration() * static_cast<float>(m_times);
    ActionInterval::startWithTarget(target);
    m_round = 0;
    m_roundStart = 0.0;
    // The inner action is not started here but by update(), so a count of 0 never starts it.
    m_innerStarted = false;
}

void Repeat::stop()
{
    const bool innerRunning = m_innerStarted;
    ActionInterval::stop();
    if (innerRunning) {
        // Cleared before the call, so a stop() coming back from the inner action does not stop it
        // twice.
        m_innerStarted = false;
        m_inner->stop();
    }
}

void Repeat::update(float t)
{
    if (!m_target) return;
    const unsigned run = getRunId();
    const bool selfDriven = isSelfDriven();
    const bool atEnd = !selfDriven && t >= 1.0f;
    const double now = selfDriven ? getElapsedSeconds() : static_cast<double>(t) * getDuration();

    // With three rounds of 2 s and now at 5, the rounds ending at 2 and 4 are finished here and
    // the third gets update(0.5).
    while (m_round < m_times) {
        if (!m_innerStarted) {
            m_innerStarted = true;
            m_inner->startWithTarget(m_target);
            if (getRunId() != run) return;
            if (!atEnd) {
                settleStart(m_inner);
                if (getRunId() != run) return;
                refreshDuration();
            }
        }
        // Read every time: the action may choose a new length for each round.
        const double length = m_inner->getDuration();
        const double roundEnd = m_roundStart + length;

        // On its own clock the repeat's end (as now known) finishes every round, as isDone()
        // will say.
        const bool repeatOver = selfDriven && now >= getDuration() - kActionTimeEpsilon;
        if (atEnd || repeatOver || now >= roundEnd - kActionTimeEpsilon) {
            m_inner->update(1.0f);
            if (getRunId() != run) return;
            m_innerStarted = false;
            m_inner->stop();
            if (getRunId() != run) return;
            ++m_round;
            // The next round begins at this round's end, not at now, which carries the surplus
            // time over.
            m_roundStart = roundEnd;
            continue;
        }
        // A length near zero gets here only when now lies before the round's start; dividing by it
        // must be avoided.
        if (length > kActionTimeEpsilon) {
            m_inner->update(static_cast<float>((now - m_roundStart) / length));
            if (getRunId() != run) return;
        }
        break;
    }
    if (!atEnd) refreshDuration();
}

void Repeat::refreshDuration()
{
    // If one of three rounds took 2 s and the length is now 3 s, the total becomes 2 + 3 * 2 = 8
    // s.
    const double rest = static_cast<double>(m_inner->getDuration()) * (m_times - m_round);
    m_duration = static_cast<float>(m_roundStart + rest);
}

// ---------------------------------------------------------------------------------------------
RepeatForever* RepeatForever::create(FiniteTimeAction* action)
{
    if (!action) {
        logDebug("RepeatForever::create", "null action");
        return nullptr;
    }
    auto* repeat = new (std::nothrow) RepeatForever();
    if (!repeat) return nullptr;
    action->retain();
    repeat->m_inner = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever()
{
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_roundElapsed = 0.0;
    m_rounds = 0;
    m_firstStep = true;
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    const bool running = m_target != nullptr;
    ActionInterval::stop();
    if (running) m_inner->stop();
}

// The next round is settled before returning, so step() can read its length straight away. After
// false, step() must not touch the round state again.
bool RepeatForever::finishRound()
{
    const unsigned run = getRunId();
    m_inner->update(1.0f);
    if (getRunId() != run) return false;
    m_inner->stop();
    if (getRunId() != run) return false;
    ++m_rounds;
    m_inner->startWithTarget(m_target);
    if (getRunId() != run) return false;
    settleStart(m_inner);
    return getRunId() == run;
}

void RepeatForever::step(float dt)
{
    if (!m_target) return;
    // The first step drops its dt, so the first round begins at 0.
    if (m_firstStep) {
        m_firstStep = false;
        const unsigned run = getRunId();
        settleStart(m_inner);
        if (getRunId() != run) return;
    } else if (dt > 0.0f) {
        m_roundElapsed += dt;
    }

    double length = m_inner->getDuration();
    // Without this exit the loop below would never end, as a length of 0 is always reached.
    if (length <= kActionTimeEpsilon) {
        finishRound();
        return;
    }
    while (m_roundElapsed >= length - kActionTimeEpsilon) {
        m_roundElapsed -= length;
        // The epsilon can end a round slightly early, which would leave a negative remainder.
        if (m_roundElapsed < 0.0) m_roundElapsed = 0.0;
        if (!finishRound()) return;
        // The next round may have another length; one of none ends the frame's rounds.
        length = m_inner->getDuration();
        if (length <= kActionTimeEpsilon) return;
    }
    m_inner->update(static_cast<float>(m_roundElapsed / length));
}

} // namespace engine
