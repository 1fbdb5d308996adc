#pragma once

#include "engine/action/Action.h"

namespace engine {

// An action that runs for its duration. Stepping keeps the elapsed time and calls
// update(elapsed / duration), clamped to 0..1 and exactly 1 on the step that reaches the end.
//
// The first step after a start counts as time 0: the frame in which the action was started
// has mostly passed before it, so its delta is not charged. An action of duration 0
// completes on its first step with update(1).
//
// Subclasses override update(t) (and startWithTarget to read their start values, calling
// the base first).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override;

    // Seconds since the first step of this run.
    [[nodiscard]] float getElapsed() const { return static_cast<float>(m_elapsed); }

protected:
    ActionInterval() = default;
    // Sets the duration; false for a negative or non-finite one.
    [[nodiscard]] bool initWithDuration(float seconds);

    // Progress for the current elapsed time: 0..1, exactly 1 once the end is reached.
    [[nodiscard]] float progress() const;
    [[nodiscard]] double getElapsedSeconds() const { return m_elapsed; }
    // Inside update(t): true when the call comes from this action's own step (it runs on the
    // action manager's clock and may follow getElapsedSeconds()), false when a container
    // drives it by progress.
    [[nodiscard]] bool isSelfDriven() const { return m_selfDriven; }

    // Containers call this on a child they just started: update(0), so that a child which
    // starts its own parts lazily (a nested sequence whose first step picks its length)
    // settles its length before the container reads it. Instants are left alone: their
    // update is their work.
    static void settleStart(FiniteTimeAction* child);

private:
    double m_elapsed = 0.0; // double: thousands of summed deltas stay exact enough
    bool m_firstTick = true;
    bool m_selfDriven = false;
};

} // namespace engine
