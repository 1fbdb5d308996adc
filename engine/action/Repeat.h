#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Plays an action a number of times; the duration is its duration times the count.
// Round boundaries are exact: a round gets its update(1), is stopped, and the next round
// starts (startWithTarget) on the same frame, so a MoveBy repeated moves on from where the
// last round ended and a CallFunc inside fires once per round, also when one frame crosses
// several rounds. A count of 0 plays nothing and is done at once. The action's length is
// read for every round, so one that picks a new length when it starts gets it each round.
class Repeat : public ActionInterval {
public:
    // Null (with a log line) for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    [[nodiscard]] unsigned getTimes() const { return m_times; }
    // Rounds completed in this run.
    [[nodiscard]] unsigned getCompletedRounds() const { return m_round; }

    ~Repeat() override;

protected:
    Repeat() = default;

private:
    // The rounds played plus the rest at the action's current length.
    void refreshDuration();

    FiniteTimeAction* m_inner = nullptr; // retained
    unsigned m_times = 0;
    unsigned m_round = 0;
    double m_roundStart = 0.0; // seconds from the start to the current round
    bool m_innerStarted = false;
};

// Plays an action again and again; never done (stop it, or remove the node).
// It follows its own clock: every round gets its update(1) and the next one starts at once,
// the time beyond a round's end carried into the next, so a frame longer than several
// rounds plays each of them. An action of duration 0 plays one round per frame.
// It keeps time only when stepped by the action manager (or a Speed): inside a Sequence,
// Spawn or Repeat, which drive their steps by progress, it has no end and does nothing.
class RepeatForever : public ActionInterval {
public:
    // Null (with a log line) for a null action.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override { return false; }

    // Rounds completed in this run.
    [[nodiscard]] unsigned long getCompletedRounds() const { return m_rounds; }

    ~RepeatForever() override;

protected:
    RepeatForever() = default;

private:
    // Finishes the round and starts the next one; false when that stopped this action.
    bool finishRound();

    FiniteTimeAction* m_inner = nullptr; // retained
    double m_roundElapsed = 0.0;         // seconds into the current round
    unsigned long m_rounds = 0;
    bool m_firstStep = true;
};

} // namespace engine
