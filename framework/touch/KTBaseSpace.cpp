/*
 * Translates placement between coordinate spaces by way of world space, and builds following and
 * cloning on top of that. Two directions run through it: the FromNode getters give the local value
 * this node needs to match another node, and the InNode getters give this node's value as seen
 * inside another. followNode stores a target and schedules followStep, which applies the first
 * kind each frame; cloneToNode applies the second, so that a copy appears where its original does.
 * cloneSubNodes handles children, sending framework ones through clone and plain ones through
 * copyPlainNode.
 */
#include <cmath>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/base/Ref.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTBase.h"

// KTBase across spaces: positions, scales and rotations relative to other nodes, following
// a node, and cloning.

namespace {

// Scheduling, the check for an existing schedule and unscheduling must share this key, or steps
// would pile up or never be stopped.
constexpr const char* kFollowKey = "KTBaseFollow"; // the per-frame follow step on the node

// A position is expressed in the parent's space, so the parent converts it. A node without a
// parent counts as already in world space. Callers must pass a non-null node.
engine::Vec2 worldPositionOf(const engine::Node* node)
{
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A missing node counts as scale 1, which leaves the divisions below unchanged, just as ZERO does
// for the rotation differences.
engine::Vec2 worldScaleOf(engine::Node* node)
{
    return node ? KTUtils::getNodeToWorldScale(node) : engine::Vec2(1.0f, 1.0f);
}

engine::Vec2 worldRotationOf(engine::Node* node)
{
    return node ? KTUtils::getNodeToWorldRotationXY(node) : engine::Vec2::ZERO;
}

// The values every plain copy takes from its original.
void copyPlainLook(const engine::Node* from, engine::Node* to)
{
    // Local values go over as they are, because the copy sits under the cloned parent just as the
    // child sits under its own.
    to->setPosition(from->getPosition());
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setVisible(from->isVisible());
    to->setAnchorPoint(from->getAnchorPoint());
}

// A copy of a plain child of a kind the clone knows, or null.
engine::Node* copyPlainNode(engine::Node* child)
{
    // The order of these casts matters wherever one kind derives from another: a gradient that
    // also passes as a LayerColor would come out as a single flat color if that test came first.
    if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child)) {
        auto* copy = engine::LayerGradient::create(
            engine::Color4B(gradient->getStartColor(), gradient->getStartOpacity()),
            engine::Color4B(gradient->getEndColor(), gradient->getEndOpacity()),
            gradient->getVector());
        if (copy) copy->setContentSize(gradient->getContentSize());
        return copy;
    }
    if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) {
        const engine::Size& size = layer->getContentSize();
        return engine::LayerColor::create(engine::Color4B(layer->getColor(), layer->getOpacity()),
                                          size.width, size.height);
    }
    if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(child)) {
        auto* copy = engine::Scale9Sprite::createWithTexture(
            nine->getTexture(), nine->getTextureRect(), nine->getCapInsets());
        if (!copy) return nullptr;
        copy->setPreferredSize(nine->getPreferredSize());
        copy->setScale9Enabled(nine->isScale9Enabled());
        return copy;
    }
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
        auto* copy = engine::Sprite::createWithTexture(
            sprite->getTexture(), sprite->getTextureRect(), sprite->isTextureRectRotated());
        if (copy) copy->setBlendFunc(sprite->getBlendFunc());
        return copy;
    }
    // Makes cloneSubNodes leave this child out, together with everything under it.
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
engine::Vec2 KTBase::getPositionWorld() const
{
    engine::Node* node = nodeInstance();
    return node ? worldPositionOf(node) : engine::Vec2::ZERO;
}

void KTBase::setPositionWorld(const engine::Vec2& world)
{
    engine::Node* node = nodeInstance();
    // Without a parent there is no space to convert into, so the node stays where it is.
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(world));
}

engine::Vec2 KTBase::getPositionInNode(engine::Node* other) const
{
    const engine::Vec2 world = getPositionWorld();
    return other ? other->convertToNodeSpace(world) : world;
}

// With `other` at world (300, 200) and this node's parent at origin (100, 50), unscaled and
// unrotated, the result is (200, 150). Without `other` it is the node's present position, so
// applying it moves nothing.
engine::Vec2 KTBase::getPositionFromNode(engine::Node* other) const
{
    engine::Node* node = nodeInstance();
    if (!node || !other) return node ? node->getPosition() : engine::Vec2::ZERO;
    const engine::Vec2 world = worldPositionOf(other);
    engine::Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

void KTBase::setPositionFromNode(engine::Node* other)
{
    engine::Node* node = nodeInstance();
    // Stricter than the getter: an `other` without a parent is ignored here, not taken as standing
    // in world space.
    if (!node || !other || !other->getParent()) return;
    node->setPosition(getPositionFromNode(other));
}

engine::Vec2 KTBase::getScaleFromNode(engine::Node* other) const
{
    engine::Node* node = nodeInstance();
    const engine::Vec2 target = worldScaleOf(other);
    const engine::Vec2 parent = worldScaleOf(node ? node->getParent() : nullptr);
    // The parent's scale multiplies this node's own, so dividing takes it out: target 3 and parent
    // 2 give 1.5, and 1.5 times 2 is 3 again. Callers must check the result for infinity and NaN,
    // as followStep does.
    return engine::Vec2(target.x / parent.x, target.y / parent.y);
}

// The scale a child of `other` needs to look as large as this node: world scale 3 inside a node at
// 1.5 gives 2. With a null `other` the result is the world scale itself.
engine::Vec2 KTBase::getScaleInNode(engine::Node* other) const
{
    const engine::Vec2 own = worldScaleOf(nodeInstance());
    const engine::Vec2 base = worldScaleOf(other);
    return engine::Vec2(own.x / base.x, own.y / base.y);
}

float KTBase::getRotationFromNode(engine::Node* other) const
{
    return getRotationFromNodeXY(other).x;
}

float KTBase::getRotationInNode(engine::Node* other) const
{
    return getRotationInNodeXY(other).x;
}

engine::Vec2 KTBase::getRotationFromNodeXY(engine::Node* other) const
{
    engine::Node* node = nodeInstance();
    // Subtracting the parent's rotation leaves the local part: a target at 90 and a parent at 30
    // give 60. The result is not wrapped, so 10 minus 350 stays -340.
    return worldRotationOf(other) - worldRotationOf(node ? node->getParent() : nullptr);
}

engine::Vec2 KTBase::getRotationInNodeXY(engine::Node* other) const
{
    // Measures the node itself here, not its parent: at 90, seen from a node at 30, it stands at
    // 60.
    return worldRotationOf(nodeInstance()) - worldRotationOf(other);
}

// ---------------------------------------------------------------------------------------
void KTBase::followNode(engine::Node* target, const engine::Vec2& offset, bool followScale,
                        bool followRotation)
{
    engine::Node* node = nodeInstance();
    // An existing schedule is kept, so a new target on a running follow just swaps the fields
    // below. The lambda holds a bare `this`, so this object has to outlive the schedule.
    if (node && target && !node->isScheduled(kFollowKey)) {
        node->schedule([this](float) { followStep(); }, kFollowKey);
    } else if (node && !target && m_followingNode) {
        // This branch depends on the old m_followingNode, so it has to run before the assignment
        // below replaces it.
        node->unschedule(kFollowKey);
    }
    // Held while followed: a target freed meanwhile would leave a dangling pointer.
    engine::assignRetained(m_followingNode, target);
    m_followOffset = offset;
    m_followScale = followScale;
    m_followRotation = followRotation;
}

void KTBase::followStep()
{
    engine::Node* node = nodeInstance();
    engine::Node* target = m_followingNode;
    // Skips this frame without ending the follow, which resumes once both nodes are running again.
    if (!node || !target || !target->isRunning() || !node->isRunning()) return;

    // The offset is added after the conversion, in the space of this node's parent, so it does not
    // turn or grow with the target.
    const engine::Vec2 position = getPositionFromNode(target) + m_followOffset;
    // Here and below, setters are called just when a value differs, so a target at rest causes no
    // writes.
    if (position != node->getPosition()) node->setPosition(position);

    if (m_followScale) {
        const engine::Vec2 scale = getScaleFromNode(target);
        // A parent at scale 0 gives no usable scale.
        const bool usable = std::isfinite(scale.x) && std::isfinite(scale.y);
        // NaN compares unequal to every number, so without `usable` it would pass this test and be
        // written to the node.
        if (usable && (scale.x != node->getScaleX() || scale.y != node->getScaleY())) {
            node->setScaleX(scale.x);
            node->setScaleY(scale.y);
        }
    }
    if (m_followRotation) {
        const engine::Vec2 rotation = getRotationFromNodeXY(target);
        if (rotation.x != node->getRotationSkewX()) node->setRotationSkewX(rotation.x);
        if (rotation.y != node->getRotationSkewY()) node->setRotationSkewY(rotation.y);
    }
}

// ---------------------------------------------------------------------------------------
engine::Node* KTBase::cloneToNode(engine::Node* target, int zOrder, bool withTouch,
                                  bool withSubNodes)
{
    engine::Node* node = nodeInstance();
    if (!node || !target) return nullptr;
    engine::Node* copy = clone(withTouch, withSubNodes);
    if (!copy) return nullptr;
    // Whatever placement the copy came with is replaced by values measured inside `target`. They
    // are computed from the original, so the copy need not be in the tree yet.
    copy->setPosition(getPositionInNode(target));
    copy->setRotation(getRotationInNode(target));
    const engine::Vec2 scale = getScaleInNode(target);
    copy->setScaleX(scale.x);
    copy->setScaleY(scale.y);
    // Attached last, so the copy enters the tree already in place.
    target->addChild(copy, zOrder == kKeepZOrder ? node->getLocalZOrder() : zOrder);
    return copy;
}

void KTBase::cloneSubNodes(engine::Node* from, engine::Node* to, bool withTouch,
                           bool withPlainNodes)
{
    if (!from || !to) return;
    // A snapshot, so adding copies cannot lengthen the loop even when `to` and `from` are the same
    // node.
    const std::vector<engine::Node*> children = from->getChildren();
    for (engine::Node* child : children) {
        if (KTBase* base = convertToKTBase(child)) {
            // Framework children are cloned whatever `withPlainNodes` says. One that fails to
            // clone is skipped and the rest go on.
            if (engine::Node* copy = base->clone(withTouch, withPlainNodes)) {
                to->addChild(copy, child->getLocalZOrder(), child->getTag());
            }
            continue;
        }
        if (!withPlainNodes) continue;
        engine::Node* copy = copyPlainNode(child);
        if (!copy) continue; // a kind the clone does not copy
        copyPlainLook(child, copy);
        to->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

void KTBase::copyProperties(KTBase* from, KTBase* to, bool withTouch)
{
    if (!from || !to || from == to) return;
    engine::Node* source = from->nodeInstance();
    engine::Node* target = to->nodeInstance();
    if (!source || !target) return;

    if (withTouch) {
        to->setOnTouchAble(from->m_onTouchAble);
        to->setOnClick(from->m_onClick);
        to->setOnDoubleClick(from->m_onDoubleClick);
        to->setOnMoveEnded(from->m_onMoveEnded);
        to->setOnTouchEnded(from->m_onTouchEnded);
        to->setOnMoving(from->m_onMoving);
        to->setOnWillMoveTo(from->m_onWillMoveTo);
    }
    // An empty source string is not copied, so the target keeps the string it had.
    if (!from->m_userString.empty()) to->setUserString(from->m_userString);

    // These are local values, so both nodes land on the same spot only if their parents share a
    // space.
    target->setScaleX(source->getScaleX());
    target->setScaleY(source->getScaleY());
    target->setRotationSkewX(source->getRotationSkewX());
    target->setRotationSkewY(source->getRotationSkewY());
    target->setAnchorPoint(source->getAnchorPoint());
    target->setPosition(source->getPosition());
    target->setVisible(source->isVisible());
    target->setName(source->getName());

    if (withTouch) {
        to->setMoveAble(from->m_moveAble);
        to->setHorizontalMove(from->isHorizontalMove());
        to->setVerticalMove(from->isVerticalMove());
        to->setClickAble(from->m_clickAble);
        to->setTouchPriority(from->m_touchPriority);
        to->setTouchSwallowsTouches(from->m_touchSwallowsTouches);
        to->setMoveEffect(from->isMoveEffect());
        to->setClickEffect(from->isClickEffect());
        to->setEffectColor(from->getEffectColor());
        to->setEffectOpacity(from->getEffectOpacity());
        to->setEffectColorEnabled(from->isEffectColorEnabled());
        to->setEffectOpacityEnabled(from->isEffectOpacityEnabled());
    }
    // Copied even without `withTouch`. A source with no custom rectangle leaves the target's own
    // setting untouched.
    if (from->m_customizeTouchRectEnabled) {
        to->setCustomizeTouchRect(from->m_customizeTouchRect,
                                  from->m_customizeTouchRectInNodeSpace);
    }
    // Set ahead of setIsSelected, so the suffix is in place when the selected state is applied.
    to->setSelectedSpriteSuffix(from->getSelectedSuffix(), from->m_selectedSuffixText.c_str(),
                                false);
    to->setIsSelected(from->m_isSelected);
    if (withTouch) {
        // setZoomAble and setRotateAble receive the same pinch flag, so the later call cannot
        // contradict the earlier one.
        to->setZoomAble(from->m_zoomAble, from->m_pinchAroundFingers);
        to->setZoomMinScale(from->getZoomMinScale());
        to->setZoomMaxScale(from->getZoomMaxScale());
        to->setRotateAble(from->m_rotateAble, from->m_pinchAroundFingers);
        // Set after setIsSelected above, so copying the state cannot call the handler copied here.
        to->setOnSelected(from->m_onSelected);
    }
    // The remaining values are copied whatever `withTouch` says.
    to->setEnabled(from->isEnabled(), false);
    to->setInvisibleTouchAble(from->m_invisibleTouchAble);
    to->setRelativeMove(from->m_relativeMove);
    to->setUserTag(from->m_userTag);
}
