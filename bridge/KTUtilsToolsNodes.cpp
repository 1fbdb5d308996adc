// The node tools of KTUtils: world boxes, scales and rotations, anchors, searches, point
// lists and the scene change.
#include "bridge/KTUtils.h"

#include <cstdarg>

#include "engine/base/AffineTransform.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTBase.h"

// The bounding box is in the parent's coordinates, so the parent's world transform, not the node's
// own, carries it to world space. Using the node's own transform would count its position and
// scale twice. A node without a parent returns its box as it is, and null gives Rect::ZERO.
engine::Rect KTUtils::calculateAABBInWorld(engine::Node* node)
{
    if (!node) return engine::Rect::ZERO;
    const engine::Rect box = node->getBoundingBox();
    engine::Node* parent = node->getParent();
    if (!parent) return box;
    return parent->getNodeToWorldAffineTransform().applyRect(box);
}

engine::Rect KTUtils::combineAABBInWorld(const engine::Rect& rect, engine::Node* node)
{
    return rect.unionWithRect(calculateAABBInWorld(node));
}

// The arguments must end with a null engine::Node pointer, as in (a, b, nullptr); without it
// va_arg reads past the last argument. The first null ends the walk, so nodes listed after it are
// not counted.
engine::Rect KTUtils::combineAABBInWorld(engine::Node* first, ...)
{
    if (!first) return engine::Rect::ZERO;
    engine::Rect combined = calculateAABBInWorld(first);
    va_list nodes;
    va_start(nodes, first);
    for (engine::Node* node = va_arg(nodes, engine::Node*); node;
         node = va_arg(nodes, engine::Node*)) {
        combined = combineAABBInWorld(combined, node);
    }
    va_end(nodes);
    return combined;
}

// Multiplies the scales of the node and each of its ancestors: 0.5 under a parent of 2 gives 1.
// Flips survive as negative signs, rotation plays no part, and null gives (1, 1).
engine::Vec2 KTUtils::getNodeToWorldScale(engine::Node* node)
{
    engine::Vec2 scale(1.0f, 1.0f);
    for (engine::Node* n = node; n; n = n->getParent()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

// Sums the X rotation skew from the node up to its root. The sum is not wrapped to one turn, so
// 200 under 200 gives 400.
float KTUtils::getNodeToWorldRotation(engine::Node* node)
{
    float rotation = 0.0f;
    for (engine::Node* n = node; n; n = n->getParent()) rotation += n->getRotationSkewX();
    return rotation;
}

// Keeps the two axes apart, for nodes whose X and Y skews differ; like getNodeToWorldRotation it
// does not wrap the sums.
engine::Vec2 KTUtils::getNodeToWorldRotationXY(engine::Node* node)
{
    engine::Vec2 rotation;
    for (engine::Node* n = node; n; n = n->getParent()) {
        rotation.x += n->getRotationSkewX();
        rotation.y += n->getRotationSkewY();
    }
    return rotation;
}

// Moves the anchor and shifts the position by the same distance, so that the picture stays where
// it is. For a width of 100 at scale 2, going from anchor 0 to 0.5 shifts x by 0.5 * 100 * 2 =
// 100. Rotation and skew do not enter the sum; setNodeAnchorPoint2 measures through the node's
// transform instead.
void KTUtils::setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor)
{
    if (!node) return;
    const engine::Vec2 old = node->getAnchorPoint();
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 shift((anchor.x - old.x) * size.width * node->getScaleX(),
                             (anchor.y - old.y) * size.height * node->getScaleY());
    node->setAnchorPoint(anchor);
    node->setPosition(node->getPosition() + shift);
}

void KTUtils::setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor)
{
    if (!node) return;
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 anchorInPoints(anchor.x * size.width, anchor.y * size.height);
    // Where the new anchor is on screen now, and where it lands after the change.
    const engine::Vec2 before = node->convertToWorldSpace(anchorInPoints);
    node->setAnchorPoint(anchor);
    const engine::Vec2 after = node->convertToWorldSpace(anchorInPoints);
    engine::Node* parent = node->getParent();
    // A position is in the parent's coordinates, so both world points are converted before
    // subtracting; their difference then follows the parent's own scale and rotation. Without a
    // parent, world units serve directly.
    const engine::Vec2 shift = parent
                                   ? parent->convertToNodeSpace(before) - parent->convertToNodeSpace(after)
                                   : before - after;
    node->setPosition(node->getPosition() + shift);
}

// One hidden ancestor is enough for false. Being attached to the running scene is not tested.
bool KTUtils::isVisibleInParent(engine::Node* node)
{
    if (!node) return false;
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Tests the direct children first, then searches each child's subtree in turn; the node itself is
// never tested. This is not strictly level by level: a match deep under the first child wins over
// a shallower one under the second.
engine::Node* KTUtils::findChildByTag(engine::Node* node, int tag)
{
    if (!node) return nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findChildByTag(child, tag)) return found;
    }
    return nullptr;
}

// Same search order as findChildByTag. An empty prefix matches the first child, since startWith
// accepts it for any name.
engine::Node* KTUtils::findChildByNameStartWith(engine::Node* node, const std::string& prefix)
{
    if (!node) return nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (startWith(child->getName(), prefix)) return child;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findChildByNameStartWith(child, prefix)) return found;
    }
    return nullptr;
}

KTUtils::PointArray KTUtils::cloneCcpArray(const PointArray& points)
{
    PointArray copy;
    copy.reserve(points.size());
    for (const auto& point : points) {
        // Each point is copied into a new allocation, so the two lists share nothing. Null entries
        // stay null, which keeps the indexes of both lists equal.
        copy.push_back(point ? std::make_unique<engine::Vec2>(*point) : nullptr);
    }
    return copy;
}

void KTUtils::clearCcpArray(PointArray& points)
{
    // The list owns its points through unique_ptr, so this frees them too; raw pointers taken from
    // it dangle afterwards. The list itself can be filled again.
    points.clear();
}

void KTUtils::releaseCcpArray(std::unique_ptr<PointArray>& points)
{
    // Frees the list together with its points and leaves the caller's pointer null, so a second
    // call does nothing.
    points.reset();
}

engine::ParticleSystem* KTUtils::playParticle(const char* file, engine::Node* parent, int z,
                                              bool autoRemove, bool atCentre,
                                              const engine::Vec2& position, float scale,
                                              float rotation)
{
    if (!parent || !file) return nullptr;
    engine::ParticleSystemQuad* particle = engine::ParticleSystemQuad::create(file);
    if (!particle) return nullptr; // the engine has logged why
    particle->setAutoRemoveOnFinish(autoRemove);
    // Used only when atCentre is false; otherwise one of the branches below overwrites it.
    engine::Vec2 place = position;
    if (atCentre) {
        if (KTBase* touchable = convertToKTBase(parent)) {
            // The rectangle may not start at the origin, so its midpoint is taken rather than half
            // its size: origin (10, 0) and size 100 x 50 give (60, 25).
            const engine::Rect area = touchable->getContentRectInNode();
            place = engine::Vec2(area.getMidX(), area.getMidY());
        } else {
            const engine::Size& size = parent->getContentSize();
            place = engine::Vec2(size.width / 2.0f, size.height / 2.0f);
        }
    }
    particle->setPosition(place);
    particle->setScale(scale);
    particle->setRotation(rotation);
    // The file path becomes the child's name, so findChildByNameStartWith can find the particle
    // later.
    parent->addChild(particle, z, std::string(file));
    return particle;
}

void KTUtils::showScene(engine::Scene* scene, float seconds)
{
    if (!scene) return;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* next = scene;
    if (seconds != 0.0f) {
        // When the fade cannot be made, next is still the plain scene, so the change happens
        // without an effect.
        if (engine::Scene* fade = engine::TransitionFade::create(seconds, scene)) next = fade;
    }
    // With no running scene there is nothing to replace, so the first scene has to be started with
    // runWithScene.
    if (director->getRunningScene()) {
        director->replaceScene(next);
    } else {
        director->runWithScene(next);
    }
}
