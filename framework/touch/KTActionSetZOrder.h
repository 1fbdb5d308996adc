#pragma once

#include "engine/action/ActionInstant.h"

// Sets the local z order of the node running it when reached.
class KTActionSetZOrder : public engine::ActionInstant {
public:
    static KTActionSetZOrder* create(int zOrder);
    void update(float t) override;

protected:
    KTActionSetZOrder() = default;

private:
    int m_zOrder = 0;
};
