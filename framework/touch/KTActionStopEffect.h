#pragma once

#include "engine/action/ActionInstant.h"

// Stops the sound effect with the given audio id when reached.
class KTActionStopEffect : public engine::ActionInstant {
public:
    static KTActionStopEffect* create(unsigned int effectId);
    void update(float t) override;

protected:
    KTActionStopEffect() = default;

private:
    unsigned int m_effectId = 0;
};
