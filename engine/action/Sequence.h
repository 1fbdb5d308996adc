#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Steps played one after another; the duration is the sum of theirs.
//
// Each step is started when the sequence reaches it and gets its update(1) exactly once, in
// order, even when one frame crosses several steps. A step of duration 0 (a CallFunc) fires
// on the frame its time is reached; those at the end fire on the frame the sequence ends.
// The sequence moves forward only: under an easing that overshoots or swings back, a step
// that has ended stays ended.
// If a step stops or restarts the sequence (a CallFunc that stops the node's actions, a
// RemoveSelf), the steps after it do not run in that frame.
// The steps' durations are read at create and at every start of the sequence, and a step's
// again when it starts and after each of its updates: a step that picks a new length when it
// starts (a random delay) is waited for with that length, and the sequence's own duration
// follows.
class Sequence : public ActionInterval {
public:
    // Null (with a log line) when the list is empty or holds a null step.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ~Sequence() override;

protected:
    Sequence() = default;
    [[nodiscard]] bool initWithSteps(const std::vector<FiniteTimeAction*>& steps);

private:
    void computeEnds();
    // Re-reads the durations of the current and later steps.
    void refreshEnds();

    std::vector<FiniteTimeAction*> m_steps; // retained
    std::vector<double> m_ends;             // end of each step, seconds from the start
    size_t m_current = 0;                   // the step playing (== size when all ended)
    bool m_currentStarted = false;
};

} // namespace engine
