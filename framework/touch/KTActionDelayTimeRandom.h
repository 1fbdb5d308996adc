#pragma once

#include "engine/action/ActionInterval.h"

// A wait of random length in [min, max) seconds, in steps of 0.1 ms. The length is drawn at
// creation and again at every start, so a repeated sequence waits differently each round
// (containers read the new length when the action starts). min == max waits exactly min.
class KTActionDelayTimeRandom : public engine::ActionInterval {
public:
    // Null (with a log line) for a bound that is not finite.
    static KTActionDelayTimeRandom* create(float minSeconds, float maxSeconds);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    [[nodiscard]] float getMinSeconds() const { return m_minSeconds; }
    [[nodiscard]] float getMaxSeconds() const { return m_maxSeconds; }

protected:
    KTActionDelayTimeRandom() = default;

private:
    [[nodiscard]] float drawDuration() const;

    float m_minSeconds = 0.0f;
    float m_maxSeconds = 0.0f;
};
