#pragma once

#include "framework/touch/KTScrollLayer.h"

// A scroll layer dragged up and down; the first item at the top.
class KTVScrollLayer : public KTScrollLayer {
public:
    static KTVScrollLayer* create();
    [[nodiscard]] bool isHScrollbox() const override { return false; }

protected:
    KTVScrollLayer();
    ~KTVScrollLayer() override = default;
};
