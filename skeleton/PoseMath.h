#pragma once

#include "skeleton/Timeline.h"

#include "engine/base/Geometry.h"

#include <cmath>

namespace skeleton {

// An angle difference brought into -180..180, so rotations take the short way.
inline float wrapDegrees(float degrees)
{
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// The direction of (x, y), degrees counter-clockwise from the x axis.
inline float angleOf(float x, float y)
{
    return engine::radiansToDegrees(std::atan2(y, x));
}

// Moves `value` towards `key` from `base` by `weight`, as the mix mode says.
inline float mixValue(float value, float base, float key, float weight, MixMode mode)
{
    switch (mode) {
    case MixMode::Set:
        return base + (key - base) * weight;
    case MixMode::Add:
        return value + (key - base) * weight;
    }
    return value;
}

} // namespace skeleton
