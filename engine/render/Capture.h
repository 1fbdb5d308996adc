#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class Image;
class Node;

// Draws a node (or the running scene) into a picture: the base of screenshots.
//
// captureNode(node, area, frameSize):
//   1. an area of width 0 means the visible rectangle;
//   2. the node's anchor becomes (0, 0) and it is placed at minus the area's origin, so the
//      area's bottom-left corner lands on the picture's; with `frameSize` the area's size and
//      the node's scale are multiplied by the view scale (pixels per design unit) and so is
//      the placement, so the picture has screen resolution;
//   3. it is drawn (the identity as parent transform) into a new render texture with depth
//      and stencil, cleared to transparent black, and the commands are executed at once;
//   4. position, anchor and scale are put back and the picture is read upright.
// While the node is drawn, getState() says a capture runs, whether at screen resolution, the
// node's position during the capture and the view scale, so nodes that compute screen
// pixels themselves (scissor clips) can map them into the picture; the parallax offset is
// minus that position (nothing reads it yet). Main thread only.
class Capture {
public:
    struct State {
        bool capturing = false;     // a capture is being drawn
        bool frameSize = false;     // ... at screen resolution
        Vec2 offset;                // the captured node's position during the capture
        Vec2 viewScale{1.0f, 1.0f}; // the view scale applied (1, 1 at design resolution)
        Vec2 parallaxOffset;        // minus `offset` while capturing
    };

    // The picture (premultiplied, top row first, autoreleased); null when the node is null,
    // the area is empty or GL refuses the render texture.
    static Image* captureNode(Node* node, const Rect& area, bool frameSize);
    // The visible rectangle.
    static Image* captureNode(Node* node, bool frameSize);
    // The running scene over the visible rectangle; null without one.
    static Image* captureScreen(bool frameSize);

    // The flags of the capture being drawn (all clear outside one).
    [[nodiscard]] static const State& getState();
    [[nodiscard]] static bool isCapturing() { return getState().capturing; }
};

} // namespace engine
