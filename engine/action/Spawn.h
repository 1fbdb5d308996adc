#pragma once

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Actions played at the same time; the duration is the longest of theirs. All start with
// the spawn; each gets its update(1) once, when its own duration has passed, and then rests
// while the longer ones go on. Durations are read at create, at every start (after the
// actions started, so one that picks its length then counts with it) and after each update.
class Spawn : public ActionInterval {
public:
    // Null (with a log line) when the list is empty or holds a null action.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ~Spawn() override;

protected:
    Spawn() = default;
    [[nodiscard]] bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

private:
    void computeDuration();

    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<bool> m_finished;             // per action, this run
    bool m_settled = false;                   // the first update of this run happened
};

} // namespace engine
