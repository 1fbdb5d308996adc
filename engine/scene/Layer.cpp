/*
 * Sizes a node to the window as read once in init, with a middle anchor that positioning ignores;
 * create hands it back autoreleased, or null when init fails.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/director/Director.h"

namespace engine {

Layer* Layer::create()
{
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool Layer::init()
{
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

} // namespace engine
