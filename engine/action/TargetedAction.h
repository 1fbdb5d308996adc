#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Plays an action on another node than the one running this: a step of one node's sequence
// that moves, fades or calls on a second node. The other node is retained for this action's
// life. Pausing and clean-up follow the runner (the other node's own pause does not stop it).
class TargetedAction : public ActionInterval {
public:
    // Null (with a log line) when either is null.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);

    void startWithTarget(Node* runner) override;
    void stop() override;
    void update(float t) override;

    [[nodiscard]] Node* getForcedTarget() const { return m_forcedTarget; }

    ~TargetedAction() override;

protected:
    TargetedAction() = default;

private:
    Node* m_forcedTarget = nullptr;       // retained
    FiniteTimeAction* m_action = nullptr; // retained
    bool m_actionRunning = false;
};

} // namespace engine
