/*
 * Builds a root node sized to the director's window and holds a default camera until destruction.
 */
#include "engine/scene/Scene.h"

#include <new>

#include "engine/3d/Camera.h"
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
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Position now places the bottom-left corner: in a 960 x 640 window, (0, 0) covers it all
    // while scaling pivots on (480, 320).
    setIgnoreAnchorPointForPosition(true);
    return true;
}

Scene::~Scene()
{
    if (m_defaultCamera) m_defaultCamera->release();
}

void Scene::setDefaultCamera(Camera* camera)
{
    assignRetained(m_defaultCamera, camera);
}

} // namespace engine
