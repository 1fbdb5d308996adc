/*
 * Keeps one extra node beside an owner's children and draws it in the middle of them. The node is
 * never added to the owner, so the owner has to hand over what a parent would pass down: stage
 * callbacks, displayed colour and opacity, camera mask and the visit itself. Until getOrCreate has
 * made the node these forwards do nothing, so getOrCreate brings a late node up to the owner's
 * present state.
 */
#include "framework/touch/KTProtectedNode.h"

#include <algorithm>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/scene/Node.h"

namespace {

constexpr uint8_t kOpaque = 255;

} // namespace

KTProtectedNode::~KTProtectedNode()
{
    if (m_node) m_node->release();
}

engine::Node* KTProtectedNode::getOrCreate(engine::Node* owner)
{
    if (m_node) return m_node;
    m_node = engine::Node::create();
    if (!m_node) return nullptr;
    // The destructor gives this reference back; no parent holds the node.
    m_node->retain();
    m_node->setCascadeColorEnabled(true);
    m_node->setCascadeOpacityEnabled(true);
    m_node->setCameraMask(owner->getCameraMask(), true);
    passDisplayedOpacity(owner);
    passDisplayedColor(owner);
    // The owner's onEnter has already passed, so a node made on stage catches up here. The
    // transition step is added only when the owner has finished it; otherwise the owner's later
    // call delivers it.
    if (owner->isRunning()) {
        m_node->onEnter();
        if (owner->isTransitionFinished()) m_node->onEnterTransitionDidFinish();
    }
    return m_node;
}

void KTProtectedNode::onEnter()
{
    if (m_node) m_node->onEnter();
}

void KTProtectedNode::onEnterTransitionDidFinish()
{
    if (m_node) m_node->onEnterTransitionDidFinish();
}

void KTProtectedNode::onExitTransitionDidStart()
{
    if (m_node) m_node->onExitTransitionDidStart();
}

void KTProtectedNode::onExit()
{
    if (m_node) m_node->onExit();
}

void KTProtectedNode::cleanup()
{
    if (m_node) m_node->cleanup();
}

void KTProtectedNode::passDisplayedOpacity(const engine::Node* owner)
{
    if (!m_node) return;
    m_node->updateDisplayedOpacity(owner->isCascadeOpacityEnabled() ? owner->getDisplayedOpacity()
                                                                    : kOpaque);
}

void KTProtectedNode::passDisplayedColor(const engine::Node* owner)
{
    if (!m_node) return;
    m_node->updateDisplayedColor(owner->isCascadeColorEnabled() ? owner->getDisplayedColor()
                                                                : engine::Color3B::WHITE);
}

void KTProtectedNode::resetDisplayedOpacity()
{
    if (m_node) m_node->updateDisplayedOpacity(kOpaque);
}

void KTProtectedNode::resetDisplayedColor()
{
    if (m_node) m_node->updateDisplayedColor(engine::Color3B::WHITE);
}

void KTProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    if (m_node) m_node->setCameraMask(mask, applyChildren);
}

void KTProtectedNode::visitAround(engine::Node* owner, engine::Renderer* renderer,
                                  const engine::Mat4& transform, uint32_t flags,
                                  const std::function<void()>& drawSelf)
{
    // The first loop below stops at the first child with z of 0 or more, so it relies on z order.
    owner->sortAllChildren();
    // No copy of the list: a child's visit may remove or add children, so each child is
    // held while it is visited and the walk goes on after it, wherever it now is (at its old
    // index when it was removed), as the plain node's visit does.
    const std::vector<engine::Node*>& children = owner->getChildren();
    // Returns where the walk goes on. With children A, B, C and B visited at index 1, the result
    // is normally 2. If B's visit removes A, B is found at 0 and the result is 1, where C now is;
    // if B removes itself, it stays 1, again C.
    auto visitChildAt = [&](size_t index) {
        engine::Node* child = children[index];
        child->retain();
        child->visit(renderer, transform, flags);
        if (index < children.size() && children[index] == child) {
            ++index;
        } else {
            const auto found = std::find(children.begin(), children.end(), child);
            if (found != children.end()) index = static_cast<size_t>(found - children.begin()) + 1;
        }
        child->release();
        return index;
    };
    size_t i = 0;
    while (i < children.size() && children[i]->getLocalZOrder() < 0)
        i = visitChildAt(i);
    drawSelf();
    if (m_node) m_node->visit(renderer, transform, flags);
    while (i < children.size())
        i = visitChildAt(i);
}
