#pragma once

#include "engine/base/Color.h"

#include <string>

namespace skeleton {

enum class BlendMode { Normal, Additive, Multiply, Screen };

// The setup state of one slot (a drawing place on a bone). Slots are listed in setup draw order.
struct SlotData {
    int index = 0;
    std::string name;
    int boneIndex = 0;
    engine::Color4F color = engine::Color4F::WHITE;
    bool hasDarkColor = false; // two-colour tinting
    engine::Color4F darkColor = engine::Color4F::BLACK;
    std::string attachmentName; // empty: nothing shown in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace skeleton
