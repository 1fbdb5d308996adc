/*
 * Makes a 3D model behave like a page node for touches, layout rectangles and copying. Creation
 * loads the model and records the file names that took effect; playAnimation and clone later work
 * from those names. One box, from getTouchAABB, feeds both the hit test and the debug outline, so
 * the outline shows what a touch is tested against. The retained camera serves the touch ray and,
 * through getDrawCamera, the drawing.
 */
#include "framework/effects/KTSprite3D.h"

#include <algorithm>
#include <new>

#include "engine/3d/Animate3D.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/Camera.h"
#include "engine/3d/OBB.h"
#include "engine/3d/Ray.h"
#include "engine/action/Repeat.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "engine/scene/Scene.h"
#include "framework/effects/DrawNode3D.h"

namespace {

constexpr const char* kDebugDrawKey = "KTSprite3D::debugDraw";
const engine::Color4F kDebugColor{0.0f, 1.0f, 0.0f, 1.0f};

// The front view (x and y) of a box.
engine::Rect frontRect(const engine::AABB& box)
{
    // An empty box has no extents worth subtracting, so it becomes the zero rectangle.
    if (box.isEmpty()) return engine::Rect::ZERO;
    return {box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y};
}

engine::Rect transformRect(const engine::Rect& rect, const engine::Mat4& m)
{
    // The rectangle is lifted to a flat box at z = 0 so that the box transform can be reused. The
    // result is the upright bounds of the turned shape: a 10 by 10 square turned 45 degrees about
    // z comes back about 14.1 by 14.1.
    const engine::AABB box(engine::Vec3{rect.getMinX(), rect.getMinY(), 0.0f},
                           engine::Vec3{rect.getMaxX(), rect.getMaxY(), 0.0f});
    return frontRect(box.transformed(m));
}

} // namespace

KTSprite3D* KTSprite3D::create(const std::string& file, engine::Camera* camera)
{
    auto* sprite = new (std::nothrow) KTSprite3D();
    if (sprite && sprite->init() && sprite->initWithFile(file, camera)) {
        sprite->setContentSize(sprite->getBoundingBox().size);
        sprite->autorelease();
        return sprite;
    }
    // A half-made sprite still carries its first reference; releasing it runs the destructor,
    // which also gives back a camera already set.
    if (sprite) sprite->release();
    return nullptr;
}

KTSprite3D* KTSprite3D::create(const std::string& file, const std::string& textureFile,
                               engine::Camera* camera)
{
    KTSprite3D* sprite = create(file, camera);
    if (!sprite) return nullptr;
    // The name is kept only when the picture was applied. If it was not, the sprite is still
    // returned with the model's own look, and clone then takes the model-only path.
    if (sprite->setTexture(textureFile)) sprite->m_textureFileName = textureFile;
    return sprite;
}

KTSprite3D::~KTSprite3D()
{
    if (m_camera) m_camera->release();
}

bool KTSprite3D::initWithFile(const std::string& file, engine::Camera* camera)
{
    setCamera3d(camera);
    if (!engine::Sprite3D::initWithFile(file)) return false;
    // Recorded after a successful load, because playAnimation compares against it and clone loads
    // from it.
    m_modelFileName = file;
    return true;
}

void KTSprite3D::setCamera3d(engine::Camera* camera)
{
    // Setting the same camera again leaves its reference count alone.
    if (camera == m_camera) return;
    engine::assignRetained(m_camera, camera);
}

// ---------------------------------------------------------------------------------------------
engine::Action* KTSprite3D::playAnimation(float fromTime, float duration, int repeatCount,
                                          bool stopOthers)
{
    return playAnimation("", "", fromTime, duration, repeatCount, stopOthers);
}

engine::Action* KTSprite3D::playAnimation(const std::string& file, const std::string& animationName,
                                          float fromTime, float duration, int repeatCount,
                                          bool stopOthers)
{
    // The model's own animations come from the model already read.
    engine::Animation3D* animation = file.empty() || file == m_modelFileName
                                         ? engine::Animation3D::create(getModel(), animationName)
                                         : engine::Animation3D::create(file, animationName);
    engine::Animate3D* animate =
        animation ? engine::Animate3D::create(animation, fromTime, duration) : nullptr;
    if (!animate) return nullptr;
    engine::Action* action = nullptr;
    // 0 and negative counts repeat for ever. The cast below therefore sees 1 or more and cannot
    // wrap to a huge unsigned number.
    if (repeatCount < 1) {
        action = engine::RepeatForever::create(animate);
    } else {
        action = engine::Repeat::create(animate, static_cast<unsigned>(repeatCount));
    }
    if (!action) return nullptr;
    // Others are stopped only once the new action exists, so a request for a missing animation
    // leaves the running actions untouched.
    if (stopOthers) stopAllActions();
    return runAction(action);
}

// ---------------------------------------------------------------------------------------------
bool KTSprite3D::containsTouchLocation(engine::Touch* touch)
{
    if (!touch) return false;
    engine::Camera* camera = m_camera;
    if (!camera) {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        camera = running ? running->getDefaultCamera() : nullptr;
    }
    if (!camera) return false;
    const engine::Size view = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 at = touch->getLocationInView();
    // The touch is unprojected at depth 0 and depth 1, the two ends of the view volume; their
    // difference gives the ray its direction.
    const engine::Vec3 nearPoint = camera->unproject(view, engine::Vec3{at.x, at.y, 0.0f});
    const engine::Vec3 farPoint = camera->unproject(view, engine::Vec3{at.x, at.y, 1.0f});
    const engine::Ray ray(nearPoint, engine::subtract(farPoint, nearPoint));
    // The box stays in node space and carries the world transform with it, so a turned model is
    // tested against a turned box, not against a larger upright one.
    const engine::OBB box(getTouchAABB(), getNodeToWorldTransform());
    return ray.intersects(box);
}

void KTSprite3D::setCustomizeTouchAABB(const engine::AABB& box)
{
    m_customizeTouchAABB = box;
    // The flag, not the box, decides which box is used: cancelling just clears the flag and leaves
    // the stored box behind.
    m_customizeTouchAABBEnabled = true;
}

engine::AABB KTSprite3D::getTouchAABB()
{
    return m_customizeTouchAABBEnabled ? m_customizeTouchAABB : getAABB();
}

// ---------------------------------------------------------------------------------------------
void KTSprite3D::setDebugDrawEnabled(bool enabled)
{
    // Repeated calls with the same value stop here, so the child and the schedule are set up once.
    if (enabled == m_debugDraw) return;
    m_debugDraw = enabled;
    if (enabled) {
        if (!m_debugNode) {
            m_debugNode = DrawNode3D::create();
            if (!m_debugNode) {
                // The flag goes back to false so that a later call can try again instead of
                // returning early above.
                m_debugDraw = false;
                return;
            }
            addChild(m_debugNode);
        }
        // Drawn at once, so the outline does not wait for the first scheduled tick.
        drawDebugBox();
        schedule([this](float) { drawDebugBox(); }, kDebugDrawKey);
        return;
    }
    unschedule(kDebugDrawKey);
    if (m_debugNode) {
        m_debugNode->removeFromParent();
        // The pointer holds no reference of its own and the parent has just let go of the child,
        // so it must not be kept.
        m_debugNode = nullptr;
    }
}

void KTSprite3D::drawDebugBox()
{
    if (!m_debugNode) return;
    // The outline goes through the camera the model is drawn through now.
    m_debugNode->setCamera(getCameraForDrawing());
    // Cleared before the empty check, so a box that has become empty leaves no old outline. The
    // box is fetched anew on each tick and so follows mesh visibility and a changed customised
    // box.
    m_debugNode->clear();
    const engine::AABB box = getTouchAABB();
    if (box.isEmpty()) return;
    engine::Vec3 corners[8];
    box.getCorners(corners);
    // Corners are in node space; the outline is a child of this node and picks up its transform
    // from there.
    m_debugNode->drawCube(corners, kDebugColor);
}

// ---------------------------------------------------------------------------------------------
engine::Size KTSprite3D::getContentScaleSize()
{
    return getBoundingBox().size;
}

engine::Rect KTSprite3D::getContentRectInWorld()
{
    const engine::Mat4 toWorld = getNodeToWorldTransform();
    return frontRect(getAABB().transformed(toWorld));
}

engine::Rect KTSprite3D::getContentRectInNode()
{
    // Goes through the world rectangle, so the result can be wider than the model: a flat 10 by 10
    // box turned 45 degrees is about 14.1 wide in the world and 20 wide once turned back.
    return transformRect(getContentRectInWorld(), getWorldToNodeTransform());
}

engine::Node* KTSprite3D::clone(bool withTouch, bool withSubNodes)
{
    KTSprite3D* copy = m_textureFileName.empty()
                           ? create(m_modelFileName, nullptr)
                           : create(m_modelFileName, m_textureFileName, nullptr);
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    // Visibility is matched by mesh index, bounded by both counts. It also shapes the copy's touch
    // box, which is built from visible meshes.
    for (size_t i = 0; i < getMeshCount() && i < copy->getMeshCount(); ++i)
        copy->getMeshByIndex(i)->setVisible(getMeshByIndex(i)->isVisible());
    cloneSubNodes(this, copy, withTouch, withSubNodes);
    return copy;
}

// ---------------------------------------------------------------------------------------------
void KTSprite3D::onEnter()
{
    doOnEnter();
    engine::Sprite3D::onEnter();
}

void KTSprite3D::onExit()
{
    doOnExit();
    engine::Sprite3D::onExit();
}

void KTSprite3D::cleanup()
{
    doCleanup();
    engine::Sprite3D::cleanup();
}
