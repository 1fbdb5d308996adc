/*
 * Draws a node into an off-screen texture and returns the pixels as an image. The short forms pass
 * a zero rectangle to the full captureNode(), which checks its input, moves and scales the node,
 * draws it and puts it back. One static state is filled just before drawing and reset after it, so
 * it also serves as the guard against nested captures.
 */
#include "engine/render/Capture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

Capture::State s_state; // main thread only

// What the capture changes on the node, to put back.
struct SavedPlacement {
    Vec2 position;
    Vec2 anchor;
    float scaleX;
    float scaleY;
};

} // namespace

const Capture::State& Capture::getState()
{
    return s_state;
}

Image* Capture::captureNode(Node* node, bool frameSize)
{
    return captureNode(node, Rect::ZERO, frameSize);
}

Image* Capture::captureScreen(bool frameSize)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        logDebug("Capture::captureScreen", "no running scene");
        return nullptr;
    }
    return captureNode(scene, Rect::ZERO, frameSize);
}

Image* Capture::captureNode(Node* node, const Rect& area, bool frameSize)
{
    if (!node) {
        logDebug("Capture::captureNode", "null node");
        return nullptr;
    }
    // Drawing runs node code, which could ask for another capture; that inner call gets null and
    // the outer state stays intact.
    if (s_state.capturing) {
        logDebug("Capture::captureNode", "a capture is already being drawn");
        return nullptr;
    }
    Director* director = Director::getInstance();
    Rect region = area;
    if (region.size.width == 0.0f) region = director->getVisibleRect();
    const Vec2 scale =
        frameSize ? Vec2(director->getScaleX(), director->getScaleY()) : Vec2(1.0f, 1.0f);
    // A 960 x 640 area at scale 1.5 gives 1440 x 960 pixels; a width of 0.4 at scale 1 rounds to 0
    // and is refused below.
    const int width = static_cast<int>(std::lround(region.size.width * scale.x));
    const int height = static_cast<int>(std::lround(region.size.height * scale.y));
    if (width <= 0 || height <= 0) {
        logDebug("Capture::captureNode", "empty area", width);
        return nullptr;
    }
    RenderTexture* target = RenderTexture::create(width, height, true);
    if (!target) return nullptr; // logged where it failed

    // Keeps the node alive until its placement is restored, even if drawing drops other references
    // to it.
    node->retain();
    const SavedPlacement saved{node->getPosition(), node->getAnchorPoint(), node->getScaleX(),
                               node->getScaleY()};
    node->setAnchorPoint(Vec2::ZERO);
    node->setScale(saved.scaleX * scale.x, saved.scaleY * scale.y);
    node->setPosition(Vec2(-region.origin.x * scale.x, -region.origin.y * scale.y));

    s_state.capturing = true;
    s_state.frameSize = frameSize;
    // Read after setPosition(): an area origin of (100, 50) at scale 2 gives (-200, -100).
    s_state.offset = node->getPosition();
    s_state.viewScale = scale;
    s_state.parallaxOffset = -node->getPosition();

    target->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    node->visit();
    target->end();
    // Queued custom commands run here, so the state and the node's placement must still be those
    // of the capture.
    director->getRenderer()->render();

    node->setAnchorPoint(saved.anchor);
    node->setScale(saved.scaleX, saved.scaleY);
    node->setPosition(saved.position);
    node->release();
    s_state = State();

    Image* image = target->newImage(true);
    if (!image) return nullptr;
    image->autorelease(); // newImage hands over a reference of its own
    return image;
}

} // namespace engine
