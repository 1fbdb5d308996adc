#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Touch;
} // namespace engine

class KTBase;

// What every touch callback of a framework node receives. It lives for one round of
// callbacks only: copy what must be kept, never the pointer.
//
// World values are the touch's screen locations in design units; parent values are in the
// space of the node's parent.
struct KTTouchEvent {
    // The touch in parent space; without a parent the previous parent-space point. In a
    // move event of a node that follows the finger: the proposed new node position (a
    // will-move callback may rewrite it).
    engine::Vec2 point;
    engine::Vec2 offsetFromStart;      // point minus the parent-space point at touch-down
    engine::Vec2 offsetFromStartWorld; // world location minus the one at touch-down
    engine::Vec2 maxOffsetWorld;       // largest |offsetFromStartWorld| of this touch, per axis
    engine::Vec2 offsetFromLast;       // world location minus the one of the previous move
    engine::Vec2 offsetFromTurn;       // world location minus where the drag last turned
    int64_t elapsedMs = 0;             // since touch-down
    engine::Touch* touch = nullptr;    // the touch itself (not retained)
    KTBase* owner = nullptr;           // the behaviour that produced the event

    // Drag-out tests on offsetFromStartWorld (dx, dy) and maxOffsetWorld (mx, my): the drag
    // went more than `minDistance` along the axis, never strayed `maxSideways` across it,
    // and is steeper than slopeA : slopeB. Pages use (30, 50, 10). No offset across the axis
    // gives an infinite ratio, which passes.
    [[nodiscard]] bool isDragOutLeft(float slopeA, float maxSideways, float minDistance) const;
    [[nodiscard]] bool isDragOutRight(float slopeA, float maxSideways, float minDistance) const;
    [[nodiscard]] bool isDragOutLeftRight(float slopeA, float maxSideways, float minDistance) const;
    [[nodiscard]] bool isDragOutUp(float slopeA, float maxSideways, float minDistance) const;
    [[nodiscard]] bool isDragOutDown(float slopeA, float maxSideways, float minDistance) const;
    [[nodiscard]] bool isDragOutUpDown(float slopeA, float maxSideways, float minDistance) const;
    // Left/right, or else up/down.
    [[nodiscard]] bool isDragOut(float slopeA, float maxSideways, float minDistance) const;

    // The owner's click flag; clearing it in a callback suppresses the click of this touch.
    [[nodiscard]] bool isClick() const;
    void setIsClick(bool click);
};

// Callbacks of framework nodes. The node argument is the node of the object that fires.
// A click handler may also be called with a null event (dialogs, the back key).
using KTTouchCallback = std::function<void(engine::Node* node, KTTouchEvent* event)>;
// Returns false to refuse the touch (touch-able) or the move step (will-move-to).
using KTTouchFilter = std::function<bool(engine::Node* node, KTTouchEvent* event)>;
using KTSelectCallback = std::function<void(engine::Node* node, bool selected)>;
