#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager drives it:
//   startWithTarget(node)   when it is added (resets every piece of state, so a finished or
//                           stopped action can be run again)
//   step(dt)                once per frame while it runs; calls update(t)
//   update(t)               t is the progress, 0 at the start, 1 at the end
//   isDone()                checked after every step; a done action is stopped and dropped
//   stop()                  when it finishes or is removed; forgets the target
//
// The target is the node that runs the action. An action may change another node as well:
// a subclass keeps that node (retained) in its own member and works on it in update(t);
// getTarget() stays the runner, whose pause state and clean-up govern the action.
//
// A target is not retained by the action: the action manager retains the node while it has
// actions, which covers every action that runs.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to the node and resets its state.
    virtual void startWithTarget(Node* target);
    // Ends the run and forgets the target. Safe to call when not running.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Applies progress `t` (0..1; an easing may pass values outside).
    virtual void update(float t);
    [[nodiscard]] virtual bool isDone() const;

    // The node running the action, or null when it is not running.
    [[nodiscard]] Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    // The node the action was last started with; kept after stop().
    [[nodiscard]] Node* getOriginalTarget() const { return m_originalTarget; }
    void setOriginalTarget(Node* target) { m_originalTarget = target; }

    [[nodiscard]] int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    // Changes at every start and stop. A composite remembers it before calling into a child
    // and returns at once when it changed: the child's work stopped or restarted this action.
    [[nodiscard]] unsigned getRunId() const { return m_runId; }

    Node* m_target = nullptr;         // not retained (the action manager retains it)
    Node* m_originalTarget = nullptr; // not retained

private:
    int m_tag = kInvalidTag;
    unsigned m_runId = 0;
};

// An action with a known length in seconds (0 for instants). Sequences, spawns and
// repeats are built from these.
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] virtual float getDuration() const { return m_duration; }
    virtual void setDuration(float seconds) { m_duration = seconds < 0.0f ? 0.0f : seconds; }

protected:
    FiniteTimeAction() = default;

    float m_duration = 0.0f; // seconds, never negative
};

// Tolerance, in seconds, for "this time has been reached": absorbs the rounding of summed
// frame deltas, so an action of 0.5 s stepped by 0.1 s ends on the fifth step.
constexpr float kActionTimeEpsilon = 1e-5f;

} // namespace engine
