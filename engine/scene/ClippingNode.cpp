#include "engine/scene/ClippingNode.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/StencilClip.h"

namespace engine {

namespace {

// Gives every node of the subtree `state` and remembers (retains) what each had.
void swapProgramStates(Node* node, ProgramState* state,
                       std::vector<std::pair<Node*, ProgramState*>>& saved)
{
    ProgramState* previous = node->getProgramState();
    if (previous) previous->retain();
    saved.emplace_back(node, previous);
    node->setProgramState(state);
    for (Node* child : node->getChildren())
        swapProgramStates(child, state, saved);
}

void restoreProgramStates(std::vector<std::pair<Node*, ProgramState*>>& saved)
{
    for (auto& [node, previous] : saved) {
        node->setProgramState(previous);
        if (previous) previous->release();
    }
    saved.clear();
}

} // namespace

ClippingNode* ClippingNode::create()
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

ClippingNode::~ClippingNode()
{
    if (m_stencil) m_stencil->release();
    if (m_alphaState) m_alphaState->release();
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    if (!Node::init()) return false;
    setStencil(stencil);
    m_alphaThreshold = 1.0f;
    m_inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == m_stencil) return;
    if (m_stencil && isRunning()) {
        m_stencil->onExitTransitionDidStart();
        m_stencil->onExit();
    }
    assignRetained(m_stencil, stencil);
    if (m_stencil && isRunning()) {
        m_stencil->onEnter();
        if (isTransitionFinished()) m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    m_alphaThreshold = std::clamp(threshold, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
void ClippingNode::onEnter()
{
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup()
{
    if (m_stencil) m_stencil->cleanup();
    Node::cleanup();
}

// ---------------------------------------------------------------------------------------------
ProgramState* ClippingNode::alphaTestState()
{
    if (m_alphaState && m_alphaStateThreshold == m_alphaThreshold) return m_alphaState;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(
        GLProgram::kShaderPositionTextureColorAlphaTest);
    if (!program) {
        static bool s_reported = false;
        if (!s_reported) {
            s_reported = true;
            logDebug("ClippingNode::visit", "no alpha-test program; the stencil is drawn whole");
        }
        return nullptr;
    }
    ProgramState* state = ProgramState::create(program);
    if (!state) return nullptr;
    state->setUniformFloat(GLProgram::kUniformNameAlphaThreshold, m_alphaThreshold);
    assignRetained(m_alphaState, state);
    m_alphaStateThreshold = m_alphaThreshold;
    return m_alphaState;
}

void ClippingNode::visitStencil(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    ProgramState* alphaTest = m_alphaThreshold < 1.0f ? alphaTestState() : nullptr;
    if (!alphaTest) {
        m_stencil->visit(renderer, transform, flags);
        return;
    }
    // The commands keep the state they were queued with, so the stencil's own programs come
    // back as soon as it has been visited.
    std::vector<std::pair<Node*, ProgramState*>> saved;
    swapProgramStates(m_stencil, alphaTest, saved);
    m_stencil->visit(renderer, transform, flags);
    restoreProgramStates(saved);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    if (!m_stencil || !m_stencil->isVisible()) {
        // Nothing to clip to: all is outside, which an inverted clip shows.
        if (m_inverted) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const Mat4 transform = m_modelViewTransform;
    // One clip per visit, shared by its three commands: the commands may run after this node
    // is gone, and the node may be visited twice in a frame (into a render texture).
    auto clip = std::make_shared<StencilClip>();
    const bool inverted = m_inverted;
    const float z = getGlobalZOrder();
    // Groups keep the five steps in this order whatever global z the stencil and the
    // children have: each group is sorted on its own and runs at its place.
    renderer->pushGroup(z);
    renderer->addCustomCommand(z, [clip, inverted] { clip->beginStencil(inverted); });
    renderer->pushGroup(z);
    visitStencil(renderer, transform, flags);
    renderer->popGroup();
    renderer->addCustomCommand(z, [clip] { clip->beginContent(); });
    renderer->pushGroup(z);
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->popGroup();
    renderer->addCustomCommand(z, [clip] { clip->end(); });
    renderer->popGroup();
}

} // namespace engine
