/*
 * Checks the drag-out answers of a touch event by writing its two offsets straight into a fresh
 * event, so neither a stage nor real input is needed. One table holds the expected answer per
 * direction, and the combined calls are compared with the single directions joined by "or".
 */
#include <gtest/gtest.h>

#include "framework/touch/KTTouchEvent.h"

namespace {

// The pages' arguments: out once more than 10 units along, never 50 across, steeper than 30:50.
TEST(KTTouchEventDragOut, DirectionsWithThePagesArguments)
{
    struct Case {
        const char* name;
        engine::Vec2 offset;
        engine::Vec2 maxOffset;
        bool up, down, left, right, any;
    };
    // The ratio decides between directions: {45, 26} gives 26/45 = 0.58, below 30/50 = 0.6, so it
    // is not up, while {40, 40} gives 1 both ways and counts as up and right. Both limits are
    // strict: 10 along is too little, 50 across too much.
    const Case cases[] = {
        {"straight up", {0, 40}, {0, 40}, true, false, false, false, true},
        {"straight down", {0, -40}, {0, 40}, false, true, false, false, true},
        {"straight left", {-40, 0}, {40, 0}, false, false, true, false, true},
        {"straight right", {40, 0}, {40, 0}, false, false, false, true, true},
        {"up, steeper than 30:50", {20, 40}, {20, 40}, true, false, false, false, true},
        {"up, flatter than 30:50: right", {45, 26}, {45, 26}, false, false, false, true, true},
        {"diagonal: up and right", {40, 40}, {40, 40}, true, false, false, true, true},
        {"up, strayed 50 sideways earlier", {5, 40}, {50, 40}, false, false, false, false, false},
        {"only 10 up", {0, 10}, {0, 10}, false, false, false, false, false},
        {"not moved", {0, 0}, {0, 0}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTTouchEvent event;
        event.offsetFromStartWorld = c.offset;
        event.maxOffsetWorld = c.maxOffset;
        EXPECT_EQ(event.isDragOutUp(30, 50, 10), c.up);
        EXPECT_EQ(event.isDragOutDown(30, 50, 10), c.down);
        EXPECT_EQ(event.isDragOutLeft(30, 50, 10), c.left);
        EXPECT_EQ(event.isDragOutRight(30, 50, 10), c.right);
        EXPECT_EQ(event.isDragOutUpDown(30, 50, 10), c.up || c.down);
        EXPECT_EQ(event.isDragOutLeftRight(30, 50, 10), c.left || c.right);
        EXPECT_EQ(event.isDragOut(30, 50, 10), c.any);
    }
}

TEST(KTTouchEventDragOut, ClickFlagWithoutOwnerIsFalse)
{
    // No owner is set on this event, and the flag alone is not enough for a click.
    KTTouchEvent event;
    event.setIsClick(true);
    EXPECT_FALSE(event.isClick());
}

} // namespace
