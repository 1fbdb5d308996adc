#include "engine/action/Sequence.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps)
{
    return create(std::vector<FiniteTimeAction*>(steps));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps)
{
    auto* action = new (std::nothrow) Sequence();
    if (!action) return nullptr;
    if (!action->initWithSteps(steps)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Sequence::initWithSteps(const std::vector<FiniteTimeAction*>& steps)
{
    if (steps.empty()) {
        logDebug("Sequence::create", "no steps");
        return false;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i]) {
            logDebug("Sequence::create", "null step at", static_cast<int>(i));
            return false;
        }
    }
    for (FiniteTimeAction* step : steps)
        step->retain();
    m_steps = steps;
    computeEnds();
    return true;
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* step : m_steps)
        step->release();
}

void Sequence::computeEnds()
{
    m_ends.clear();
    double end = 0.0;
    for (FiniteTimeAction* step : m_steps) {
        end += step->getDuration();
        m_ends.push_back(end);
    }
    m_duration = static_cast<float>(end);
}

void Sequence::startWithTarget(Node* target)
{
    computeEnds();
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    const bool stepRunning = m_currentStarted && m_current < m_steps.size();
    ActionInterval::stop();
    if (stepRunning) {
        m_currentStarted = false;
        m_steps[m_current]->stop();
    }
}

void Sequence::update(float t)
{
    if (!m_target) return;
    const unsigned run = getRunId();
    // On its own clock the sequence follows the elapsed time, so a step that picks a longer
    // length when it starts is waited for even when the length known before is already over.
    const bool selfDriven = isSelfDriven();
    const bool atEnd = !selfDriven && t >= 1.0f;
    const double now = selfDriven ? getElapsedSeconds() : static_cast<double>(t) * getDuration();

    while (m_current < m_steps.size()) {
        FiniteTimeAction* step = m_steps[m_current];
        if (!m_currentStarted) {
            m_currentStarted = true;
            step->startWithTarget(m_target);
            if (getRunId() != run) return;
            // A step may choose its length when it starts (a random delay).
            if (!atEnd) {
                settleStart(step);
                if (getRunId() != run) return;
                refreshEnds();
            }
        }
        const double start = m_current == 0 ? 0.0 : m_ends[m_current - 1];
        const double end = m_ends[m_current];

        // The step's end is reached: finish it and go on to the next one. On its own clock
        // the sequence's end (as now known) finishes every step, as isDone() will say.
        const bool sequenceOver = selfDriven && now >= getDuration() - kActionTimeEpsilon;
        if (atEnd || sequenceOver || now >= end - kActionTimeEpsilon) {
            step->update(1.0f);
            if (getRunId() != run) return;
            m_currentStarted = false;
            step->stop();
            if (getRunId() != run) return;
            ++m_current;
            continue;
        }

        // Inside the step (only an eased time before the start reaches an empty step).
        const double length = end - start;
        if (length > kActionTimeEpsilon) {
            step->update(static_cast<float>((now - start) / length));
            if (getRunId() != run) return;
            refreshEnds(); // a nested step may have changed its length
        }
        return;
    }
}

void Sequence::refreshEnds()
{
    double end = m_current == 0 ? 0.0 : m_ends[m_current - 1];
    for (size_t i = m_current; i < m_steps.size(); ++i) {
        end += m_steps[i]->getDuration();
        m_ends[i] = end;
    }
    m_duration = static_cast<float>(end);
}

} // namespace engine
