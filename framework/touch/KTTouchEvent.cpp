/*
 * Judges which way a drag went and passes the click flag through to the owner. The one-way and
 * two-way tests each join three conditions: enough travel along the axis, little enough straying
 * across it, and a large enough ratio between the two offsets. isDragOut then combines the two-way
 * tests. The click flag is not stored in the event, so a change made here is seen by whoever asks
 * the owner.
 */
#include "framework/touch/KTTouchEvent.h"

#include <cmath>

#include "framework/touch/KTBase.h"

namespace {

// |dx| / |dy| and |dy| / |dx|. A zero offset across the axis gives infinity, which passes
// any slope; both zero give NaN, which passes none.
float horizontalRatio(const engine::Vec2& d)
{
    return std::fabs(d.x) / std::fabs(d.y);
}

float verticalRatio(const engine::Vec2& d)
{
    return std::fabs(d.y) / std::fabs(d.x);
}

} // namespace

// ---------------------------------------------------------------------------------------
bool KTTouchEvent::isDragOutLeft(float slopeA, float maxSideways, float minDistance) const
{
    // The sideways limit checks the largest offset of the touch, so a drag that swerved and came
    // back is still refused. With (30, 50, 10), offset (-40, 20) and largest y offset 25: -40 <
    // -10, 25 < 50 and 40/20 = 2 > 30/50 = 0.6, so it passes.
    return offsetFromStartWorld.x < -minDistance && maxOffsetWorld.y < maxSideways &&
           horizontalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOutRight(float slopeA, float maxSideways, float minDistance) const
{
    return offsetFromStartWorld.x > minDistance && maxOffsetWorld.y < maxSideways &&
           horizontalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOutLeftRight(float slopeA, float maxSideways, float minDistance) const
{
    return std::fabs(offsetFromStartWorld.x) > minDistance && maxOffsetWorld.y < maxSideways &&
           horizontalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOutUp(float slopeA, float maxSideways, float minDistance) const
{
    // Up is positive y.
    return offsetFromStartWorld.y > minDistance && maxOffsetWorld.x < maxSideways &&
           verticalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOutDown(float slopeA, float maxSideways, float minDistance) const
{
    return offsetFromStartWorld.y < -minDistance && maxOffsetWorld.x < maxSideways &&
           verticalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOutUpDown(float slopeA, float maxSideways, float minDistance) const
{
    return std::fabs(offsetFromStartWorld.y) > minDistance && maxOffsetWorld.x < maxSideways &&
           verticalRatio(offsetFromStartWorld) > slopeA / maxSideways;
}

bool KTTouchEvent::isDragOut(float slopeA, float maxSideways, float minDistance) const
{
    return isDragOutLeftRight(slopeA, maxSideways, minDistance) ||
           isDragOutUpDown(slopeA, maxSideways, minDistance);
}

// ---------------------------------------------------------------------------------------
bool KTTouchEvent::isClick() const
{
    // Without an owner the answer is false.
    return owner && owner->isClick();
}

void KTTouchEvent::setIsClick(bool click)
{
    if (owner) owner->setIsClick(click);
}
