/*
 * Keeps a tree of reference-counted nodes and carries stage callbacks, transforms, colour and
 * opacity from parent to child. Additions end in insertChild and removals in detachChild, which
 * keep the child list, the parent pointer and the tree-order generation in step. Geometry setters
 * only mark the cached matrix stale; it is rebuilt on demand, and a visit multiplies it by the
 * parent's, sorts the children and draws. Colour and opacity are pushed down as soon as they
 * change. Actions, schedules and listeners live in the director's managers under the node's
 * pointer, so they are paused, resumed and removed along with its stage state.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/ProgramState.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Counts additions and z changes over all nodes; orders children of equal z.
uint64_t s_orderOfArrival = 0;
// Readers only compare it with a value they saved, so one step is enough for a change that touches
// many nodes, as in the destructor.
uint64_t s_treeOrderGeneration = 0;

// Calls `fn` for each child that is still a child of `parent` when its turn comes. The
// children are held while the walk runs, so a callback may remove or free any of them.
template <typename Fn>
void forEachChildSafely(Node* parent, Fn fn)
{
    // A copy, because `fn` may change the child list and so invalidate iterators into it. Children
    // added during the walk are not in the copy; insertChild gives them their stage callbacks.
    const std::vector<Node*> snapshot = parent->getChildren();
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        if (child->getParent() == parent) fn(child);
    }
    // Released only after the whole walk: a child removed by an earlier sibling's callback still
    // has its parent read when its turn comes.
    for (Node* child : snapshot) child->release();
}

// Scales one channel by the parent's, rounding down: 200 under 128 gives 25600 / 255 = 100. A
// parent value of 255 changes nothing, which is why 255 and white stand for "no parent influence"
// below.
uint8_t multiplyChannel(uint8_t own, uint8_t parent)
{
    return static_cast<uint8_t>(static_cast<unsigned>(own) * parent / 255u);
}

} // namespace

// ---------------------------------------------------------------------------------------
Node* Node::create()
{
    auto* node = new (std::nothrow) Node();
    if (node && node->init()) {
        // The creation reference goes to the autorelease pool, so a caller that wants to keep the
        // node must retain it or add it to a parent.
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

Node::Node() = default;

Node::~Node()
{
    // A node freed without clean-up must not leave callbacks that point at it.
    Director* director = Director::getInstance();
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);

    if (!m_children.empty()) ++s_treeOrderGeneration;
    // The parent pointer is cleared before the release: a child that something else still holds
    // outlives this node and must not point back at it. The children get no exit callbacks here.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_userObject) m_userObject->release();
    if (m_programState) m_programState->release();
}

bool Node::init()
{
    return true;
}

// ---------------------------------------------------------------------------------------
void Node::addChild(Node* child)
{
    if (!child) {
        logDebug("Node::addChild", "null child");
        return;
    }
    // Passes the child's own z and name, so neither changes; assigning the name to itself is
    // harmless for std::string. This form and the one with only a z end in the overload taking a
    // name, so a subclass that overrides that one sees them too.
    addChild(child, child->m_localZOrder, child->m_name);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        logDebug("Node::addChild", "null child");
        return;
    }
    addChild(child, localZOrder, child->m_name);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child) {
        logDebug("Node::addChild", "null child");
        return;
    }
    // Set before the insertion, so that an onEnter run by it already sees the tag.
    child->m_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child) {
        logDebug("Node::addChild", "null child");
        return;
    }
    child->m_name = name;
    insertChild(child, localZOrder);
}

// Links a non-null child in, gives it its displayed colours and, on a running parent, brings it on
// stage. A child that has a parent is refused, since it would otherwise be owned by two lists; it
// has to be removed from the old parent first.
void Node::insertChild(Node* child, int z)
{
    if (child->m_parent) {
        logDebug("Node::addChild", "the child already has a parent");
        return;
    }
    // Starts at this node, so adding a node to itself is refused as well. A cycle would make the
    // walks up the parent chain endless.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child) {
            logDebug("Node::addChild", "a node cannot be added below itself");
            return;
        }
    }

    // The reference held by the child list; detachChild or the destructor gives it back.
    child->retain();
    child->m_parent = this;
    child->m_localZOrder = z;
    // Unique and rising, so the new child sorts behind siblings of the same z.
    child->m_orderOfArrival = ++s_orderOfArrival;
    ++s_treeOrderGeneration;
    m_children.push_back(child);
    // Sorting waits for the next sortAllChildren, so adding many children costs one sort. Until
    // then getChildren may be out of z order.
    m_reorderChildDirty = true;

    // The child shows what this node passes down, or its own values.
    child->updateDisplayedOpacity(m_cascadeOpacityEnabled ? m_displayedOpacity : 255);
    child->updateDisplayedColor(m_cascadeColorEnabled ? m_displayedColor : Color3B::WHITE);

    if (m_running) {
        // This second reference keeps the pointer valid for the checks after onEnter.
        child->retain();   // the callbacks may remove it again
        child->onEnter();
        // onEnter may have removed the child or moved it to another parent; the finished callback
        // is then no longer this node's to give.
        if (m_transitionFinished && child->m_parent == this && child->m_running) {
            child->onEnterTransitionDidFinish();
        }
        child->release();
    }
    onChildrenChanged();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child) return;
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    detachChild(child, static_cast<size_t>(found - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Each child is looked up again because the exit callbacks of earlier ones may have shifted
    // the list. Children that those callbacks add are not part of the walk and stay.
    forEachChildSafely(this, [this, cleanup](Node* child) {
        auto found = std::find(m_children.begin(), m_children.end(), child);
        if (found != m_children.end()) detachChild(child, static_cast<size_t>(found - m_children.begin()), cleanup);
    });
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // This node may be freed inside: nothing after the call.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

// Takes a child out in a fixed order: exit callbacks, optional clean-up, then the unlinking. The
// callbacks therefore still see the parent and the child in its list.
void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    // A removal asked for from the child's own exit callbacks is finished by the outer one.
    if (child->m_detaching) return;

    // Keeps the child alive to the last line, even when the list held the only other reference.
    child->retain();
    child->m_detaching = true;
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->m_detaching = false;

    // The callbacks may have changed the list.
    if (index >= m_children.size() || m_children[index] != child) {
        // If the child was at index 3 and its exit callback removed the sibling at 0, it is now at
        // 2; erasing at the old index would drop the wrong node. A child no longer in the list
        // gets the list's size, which skips the erase below.
        auto found = std::find(m_children.begin(), m_children.end(), child);
        index = found == m_children.end() ? m_children.size() : static_cast<size_t>(found - m_children.begin());
    }
    if (index < m_children.size() && child->m_parent == this) {
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
        child->m_parent = nullptr;
        ++s_treeOrderGeneration;
        child->release();   // the reference this node held
        onChildrenChanged();
    }
    child->release();
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // Unnamed nodes have an empty name, so an empty search would otherwise return the first of
    // them.
    if (name.empty()) return nullptr;
    for (Node* child : m_children) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

void Node::sortAllChildren()
{
    if (!m_reorderChildDirty) return;
    // std::sort is not stable by itself; the arrival number settles ties. Children given as (z 1,
    // arrival 5), (z 0, arrival 9), (z 1, arrival 2) end up with arrivals 9, 2, 5.
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderChildDirty = false;
}

Node* Node::getRootNode() const
{
    const Node* node = this;
    while (node->m_parent) node = node->m_parent;
    // Null when the topmost node is not a Scene, as in a subtree that has not been put on one.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// ---------------------------------------------------------------------------------------
void Node::onEnter()
{
    // Set before the walk, so a child added by a callback is entered by insertChild at once. The
    // isRunning test then skips a child that was removed and added again meanwhile.
    m_running = true;
    m_transitionFinished = false;
    forEachChildSafely(this, [](Node* child) {
        if (!child->isRunning()) child->onEnter();
    });
    // A child's callback may have taken this node off the stage again.
    if (m_running) resume();
}

void Node::onEnterTransitionDidFinish()
{
    // As in onEnter, the flag comes first: a child added during the walk gets its finished
    // callback from insertChild, and the test below keeps it from getting a second one.
    m_transitionFinished = true;
    forEachChildSafely(this, [](Node* child) {
        if (child->isRunning() && !child->isTransitionFinished()) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart()
{
    m_transitionFinished = false;
    forEachChildSafely(this, [](Node* child) {
        if (child->isRunning()) child->onExitTransitionDidStart();
    });
}

void Node::onExit()
{
    pause();
    // Cleared before the children exit, so a child added by one of their callbacks is not entered
    // under a parent that is leaving.
    m_running = false;
    m_transitionFinished = false;
    forEachChildSafely(this, [](Node* child) {
        if (child->isRunning()) child->onExit();
    });
}

// Removes what onExit only pauses, so entering again brings nothing back. It goes through the
// whole subtree, running or not.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(this, [](Node* child) { child->cleanup(); });
}

// ---------------------------------------------------------------------------------------
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node hides its subtree too. Its own change flags stay set until a visit gets past
    // this line.
    if (!m_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // A copy: a child's visit may visit this node again (into a render texture).
    const Mat4 transform = m_modelViewTransform;
    sortAllChildren();

    // A visit may remove or add children: each child is held while it is visited, and the
    // walk goes on after the child just visited, wherever it now is (at its old index when
    // it was removed), so no sibling is skipped or visited twice.
    size_t i = 0;
    // Returns the index to go on from. With children A, B, C, if visiting B at 1 removes A, B is
    // found at 0 and the walk goes on at 1, which is C. If B removes itself, index 1 is already C.
    auto visitChildAt = [&](size_t index) {
        Node* child = m_children[index];
        child->retain();
        child->visit(renderer, transform, flags);
        if (index < m_children.size() && m_children[index] == child) {
            ++index;
        } else {
            auto found = std::find(m_children.begin(), m_children.end(), child);
            if (found != m_children.end()) index = static_cast<size_t>(found - m_children.begin()) + 1;
        }
        child->release();
        return index;
    };
    while (i < m_children.size() && m_children[i]->m_localZOrder < 0) i = visitChildAt(i);
    // Both loops share `i`: sorting has put the negative z values first, so the second loop starts
    // at the first child of z 0 or more.
    draw(renderer, transform, flags);
    while (i < m_children.size()) i = visitChildAt(i);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::visit()
{
    // The director's renderer, once there is GL to draw with (the view makes it current).
    Director* director = Director::getInstance();
    // Without a view the renderer is null, but the visit still sorts the children and updates
    // transforms.
    Renderer* renderer = director->getOpenGLView() ? director->getRenderer() : nullptr;
    visit(renderer, Mat4::IDENTITY, 0);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    // The parent's bits are kept, so a change high in the tree reaches the descendants visited
    // below it, even those that did not change themselves.
    uint32_t flags = parentFlags;
    if (m_transformUpdated) flags |= kFlagTransformDirty;
    if (m_contentSizeDirty) flags |= kFlagContentSizeDirty;
    // Always recomputed: the same node may be visited under another parent transform (a
    // render texture, a transition) without any flag set.
    m_modelViewTransform = parentTransform * getNodeToParentTransform();
    // Used up by this visit: a second visit before the next change reports nothing new of this
    // node's own.
    m_transformUpdated = false;
    m_contentSizeDirty = false;
    return flags;
}

// ---------------------------------------------------------------------------------------
void Node::setPosition(const Vec2& position)
{
    if (m_position == position) return;
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (m_anchorPoint == anchor) return;
    m_anchorPoint = anchor;
    // The anchor in points depends on both anchor and size, so setContentSize recomputes it too. A
    // 200 x 100 node with anchor (0.5, 0) has it at (100, 0).
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (m_ignoreAnchorPointForPosition == ignore) return;
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size)
{
    if (m_contentSize == size) return;
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(size.width * m_anchorPoint.x, size.height * m_anchorPoint.y);
    m_contentSizeDirty = true;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    // The one-value and per-axis setters go through the two-axis overload, so a subclass that
    // overrides it sees them all.
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    if (m_scaleX == scaleX && m_scaleY == scaleY) return;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    setScale(scaleX, m_scaleY);
}

void Node::setScaleY(float scaleY)
{
    setScale(m_scaleX, scaleY);
}

void Node::setRotation(float degrees)
{
    // Both skews are compared, because one may have been set alone and the node would then still
    // need the write.
    if (m_rotationSkewX == degrees && m_rotationSkewY == degrees) return;
    m_rotationSkewX = degrees;
    m_rotationSkewY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees)
{
    if (m_rotationSkewX == degrees) return;
    m_rotationSkewX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees)
{
    if (m_rotationSkewY == degrees) return;
    m_rotationSkewY = degrees;
    markTransformDirty();
}

Rect Node::getBoundingBox() const
{
    const Rect content(0.0f, 0.0f, m_contentSize.width, m_contentSize.height);
    return getNodeToParentAffineTransform().applyRect(content);
}

// Two flags with different lives: the first is cleared when the matrix is rebuilt, which any query
// may cause, the second only by a visit. With a single flag, a query between visits would hide the
// change from the next visit.
void Node::markTransformDirty()
{
    m_transformDirty = true;
    m_transformUpdated = true;
}

// ---------------------------------------------------------------------------------------
const Mat4& Node::getNodeToParentTransform() const
{
    if (!m_transformDirty) return m_transform;

    // Clockwise on screen with y up: skew Y turns the x axis, skew X turns the y axis.
    const float radiansX = degreesToRadians(m_rotationSkewX);
    const float radiansY = degreesToRadians(m_rotationSkewY);
    // The images of the node's unit axes. At 90 degrees and scale 1 the x axis becomes (0, -1) and
    // the y axis (1, 0), a clockwise quarter turn.
    const Vec2 xAxis(std::cos(radiansY) * m_scaleX, -std::sin(radiansY) * m_scaleX);
    const Vec2 yAxis(std::sin(radiansX) * m_scaleY, std::cos(radiansX) * m_scaleY);

    // The anchor is the pivot: it lands on `position` (or on position + anchor when the
    // anchor is ignored for the position, which puts the unturned bottom-left there).
    const Vec2& anchor = m_anchorPointInPoints;
    Vec2 pivot = m_position;
    if (m_ignoreAnchorPointForPosition) pivot += anchor;
    // Chosen so that the anchor lands on the pivot. With position (100, 50), anchor (50, 50) in
    // points and a 90 degree turn, the translation is (50, 100); the anchor itself maps to (0,
    // -50) + (50, 0) + (50, 100) = (100, 50).
    const Vec2 translation(pivot.x - (xAxis.x * anchor.x + yAxis.x * anchor.y),
                           pivot.y - (xAxis.y * anchor.x + yAxis.y * anchor.y));

    // Column-major: elements 0 and 1 hold the x axis, 4 and 5 the y axis, 12 and 13 the
    // translation. The z axis keeps its identity values.
    m_transform = Mat4::IDENTITY;
    m_transform.m[0] = xAxis.x;
    m_transform.m[1] = xAxis.y;
    m_transform.m[4] = yAxis.x;
    m_transform.m[5] = yAxis.y;
    m_transform.m[12] = translation.x;
    m_transform.m[13] = translation.y;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return getNodeToParentTransform().toAffine();
}

// Built from the current properties up the parent chain, not from the last visit's matrix, so it
// is right even before the node has been drawn.
Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 transform = getNodeToParentTransform();
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        // Each ancestor goes on the left, so a point passes through the nearest parent first and
        // the root last.
        transform = ancestor->getNodeToParentTransform() * transform;
    }
    return transform;
}

Mat4 Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToWorldTransform().toAffine();
}

// Needs a non-zero scale on this node and its ancestors, since a flattened transform has no
// inverse. The conversions to node space rest on it.
AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return getNodeToWorldAffineTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeAffineTransform().applyPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldAffineTransform().applyPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // With the anchor at (50, 50) in points, a touch at (60, 70) from the bottom-left corner
    // becomes (10, 20).
    return convertToNodeSpace(worldPoint) - m_anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    // The anchor is added before the transform, because it is measured in the node's own unscaled,
    // unturned space.
    return convertToWorldSpace(nodePoint + m_anchorPointInPoints);
}

// ---------------------------------------------------------------------------------------
void Node::setLocalZOrder(int z)
{
    // Setting the same z again keeps the node's place among its equals.
    if (m_localZOrder == z) return;
    m_localZOrder = z;
    // Re-sorted behind the siblings that already have this z.
    m_orderOfArrival = ++s_orderOfArrival;
    ++s_treeOrderGeneration;
    if (m_parent) m_parent->m_reorderChildDirty = true;
}

void Node::setGlobalZOrder(float z)
{
    // The parent's list needs no sort: the child order depends only on local z and arrival.
    if (m_globalZOrder != z) ++s_treeOrderGeneration;
    m_globalZOrder = z;
}

uint64_t Node::getTreeOrderGeneration()
{
    return s_treeOrderGeneration;
}

void Node::setVisible(bool visible)
{
    m_visible = visible;
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    m_cameraMask = mask;
    if (!applyChildren) return;
    // Reaches the children present now; one added later keeps its own mask.
    for (Node* child : m_children) child->setCameraMask(mask, true);
}

// ---------------------------------------------------------------------------------------
void Node::setOpacity(uint8_t opacity)
{
    m_realOpacity = opacity;
    // Goes through the parent, so its share is counted: opacity 128 under a cascading parent
    // displayed at 128 shows as 128 * 128 / 255 = 64.
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    m_displayedOpacity = multiplyChannel(m_realOpacity, parentOpacity);
    // Called even when the result is the same, and before the children are updated.
    updateColor();
    // Without cascading the children do not depend on this node's value, so the walk down ends
    // here.
    if (!m_cascadeOpacityEnabled) return;
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (m_cascadeOpacityEnabled == enabled) return;
    m_cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity()
{
    // 255 for a root or under a parent that does not cascade, which leaves the node's own opacity
    // as it is.
    const uint8_t parentOpacity =
        (m_parent && m_parent->isCascadeOpacityEnabled()) ? m_parent->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    // This node keeps what its own parent passes down; only the children change.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    m_realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Channel by channel: (255, 128, 0) under (128, 128, 128) shows as (128, 64, 0).
    m_displayedColor = Color3B(multiplyChannel(m_realColor.r, parentColor.r),
                               multiplyChannel(m_realColor.g, parentColor.g),
                               multiplyChannel(m_realColor.b, parentColor.b));
    updateColor();
    if (!m_cascadeColorEnabled) return;
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updateDisplayedColor(m_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (m_cascadeColorEnabled == enabled) return;
    m_cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor()
{
    const Color3B parentColor =
        (m_parent && m_parent->isCascadeColorEnabled()) ? m_parent->getDisplayedColor() : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updateDisplayedColor(Color3B::WHITE);
}

void Node::setProgramState(ProgramState* state)
{
    assignRetained(m_programState, state);
}

// ---------------------------------------------------------------------------------------
Action* Node::runAction(Action* action)
{
    if (!action) {
        logDebug("Node::runAction", "null action");
        return nullptr;
    }
    // Off stage the action waits, paused, until the node enters.
    getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (action) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------------------------------
void Node::schedule(const SchedulerCallback& callback, const std::string& key)
{
    // The shorter overloads fill in an interval of 0, endless repeats and no delay, and end in the
    // full form.
    schedule(callback, 0.0f, kRepeatForever, 0.0f, key);
}

void Node::schedule(const SchedulerCallback& callback, float interval, const std::string& key)
{
    schedule(callback, interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(const SchedulerCallback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    // Off stage the callback is registered paused; the resume in onEnter starts it. scheduleOnce
    // and the per-frame update do the same.
    getScheduler()->schedule(callback, this, interval, repeat, delay, !m_running, key);
}

void Node::scheduleOnce(const SchedulerCallback& callback, float delay, const std::string& key)
{
    // Repeat counts the extra runs, so 0 means a single call.
    getScheduler()->schedule(callback, this, 0.0f, 0, delay, !m_running, key);
}

void Node::unschedule(const std::string& key)
{
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks()
{
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The lambda holds a bare pointer to this node, so the entry must not outlive it; the
    // destructor removes it. Going through the virtual update reaches a subclass's override.
    getScheduler()->scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    getScheduler()->unscheduleUpdate(this);
}

void Node::update(float /*dt*/) {}

// Acts on this node alone. On leaving the stage the children are paused by their own onExit.
void Node::pause()
{
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

Scheduler* Node::getScheduler() const
{
    return Director::getInstance()->getScheduler();
}

ActionManager* Node::getActionManager() const
{
    return Director::getInstance()->getActionManager();
}

EventDispatcher* Node::getEventDispatcher() const
{
    return Director::getInstance()->getEventDispatcher();
}

} // namespace engine
