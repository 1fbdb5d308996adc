#pragma once

#include "engine/action/Action.h"

namespace engine {

class ActionInterval;

// Plays an interval action faster (speed > 1) or slower (0 < speed < 1); speed 0 holds it.
// Done when the inner action is done.
class Speed : public Action {
public:
    // Null (with a log line) for a null action or a negative speed.
    static Speed* create(ActionInterval* action, float speed);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override;

    [[nodiscard]] float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed >= 0.0f ? speed : 0.0f; } // NaN holds too
    [[nodiscard]] ActionInterval* getInnerAction() const { return m_inner; }

    ~Speed() override;

protected:
    Speed() = default;

private:
    ActionInterval* m_inner = nullptr; // retained
    float m_speed = 1.0f;
};

} // namespace engine
