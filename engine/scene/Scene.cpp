/*
 * Builds a tree's root node, sized to the director's window, and returns it autoreleased, or null
 * when allocation or initialisation fails.
 */
#include "engine/scene/Scene.h"

#include <new>

#include "engine/director/Director.h"

namespace engine {

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    if (scene) scene->release();
    return nullptr;
}

bool Scene::init()
{
    if (!Node::init()) return false;
    // Sampled once, at initialisation.
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

} // namespace engine
