#pragma once

#include "framework/touch/KTScrollLayer.h"

// A scroll layer dragged sideways; the first item on the left.
class KTHScrollLayer : public KTScrollLayer {
public:
    static KTHScrollLayer* create();
    [[nodiscard]] bool isHScrollbox() const override { return true; }

protected:
    KTHScrollLayer() = default;
    ~KTHScrollLayer() override = default;
};
