/*
 * Draws a layer's subtree, optionally cut to a scissor box, and works out its touch rectangle from
 * its framework children. visit turns the clip rectangle into world space at once but sets no
 * scissor itself: it queues one command before the content and one after it. The first command
 * saves the scissor state that the second puts back, so the two must stay paired. Stage, colour,
 * opacity and camera changes are also passed to the protected node, which is no child and would
 * otherwise miss them.
 */
#include "framework/touch/KTLayer.h"

#include <new>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "framework/touch/KTSprite.h"

namespace {

// Bounds of a touch rectangle before anything widened them.
constexpr float kNoMin = 99999.0f;
// The bounds start inside out, so the first child lying between them replaces all four.
constexpr float kNoMax = -99999.0f;
// The viewport briefly set after a clip, before the director's is put back.
const engine::Rect kResetViewport(0.0f, 0.0f, 33.0f, 33.0f);

// The framework children of `node`, each in turn (a copy: a call may change the tree).
template <typename Step> void forEachFrameworkChild(engine::Node* node, const Step& step)
{
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        // Plain engine nodes convert to null and are passed over, so they neither widen the touch
        // rectangle nor take part in picture loading.
        if (KTBase* base = convertToKTBase(child)) step(base);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
KTLayer::KTLayer()
{
    // With cascading off, the protected node would be handed plain white and full opacity instead
    // of the layer's displayed values.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

KTLayer::~KTLayer()
{
}

KTLayer* KTLayer::create()
{
    auto* layer = new (std::nothrow) KTLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool KTLayer::init()
{
    return engine::Layer::init();
}

// ---------------------------------------------------------------------------------------
void KTLayer::setClipArea(const engine::Rect& area, bool inParentSpace)
{
    m_clipArea = area;
    m_clipInParentSpace = inParentSpace;
    m_clipEnabled = true;
}

void KTLayer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                    uint32_t parentFlags)
{
    // Leaving before either clip command is queued keeps the pair balanced for an invisible layer.
    if (!isVisible()) return;
    const bool clipping = m_clipEnabled && renderer;
    if (!clipping) {
        visitContent(renderer, parentTransform, parentFlags);
        return;
    }
    // A rectangle in the parent's space stays put while the layer moves, which lets KTScrollLayer
    // slide its content under a fixed window. Without a parent the layer's own space is used.
    engine::Node* space = (m_clipInParentSpace && getParent()) ? getParent() : this;
    const engine::Rect clipInWorld = space->getNodeToWorldAffineTransform().applyRect(m_clipArea);
    m_beginClipCommand.init(getGlobalZOrder());
    // The world box is captured by value, because the command runs after this function has
    // returned.
    m_beginClipCommand.func = [this, renderer, clipInWorld]() { beginClip(renderer, clipInWorld); };
    renderer->addCommand(m_beginClipCommand);
    visitContent(renderer, parentTransform, parentFlags);
    // Queued after the content with the same global z order as the begin command, so that the pair
    // encloses it.
    m_endClipCommand.init(getGlobalZOrder());
    m_endClipCommand.func = [this, renderer]() { endClip(renderer); };
    renderer->addCommand(m_endClipCommand);
}

void KTLayer::visitContent(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                           uint32_t parentFlags)
{
    // The engine's own visit has no place for the protected node, so visitAround takes over the
    // drawing order once there is one.
    if (!m_protectedNode.get()) {
        engine::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Has to run before m_modelViewTransform is read, since it brings the node's transform up to
    // date for this frame.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const engine::Mat4 transform = m_modelViewTransform;
    m_protectedNode.visitAround(this, renderer, transform, flags,
                                [&]() { draw(renderer, transform, flags); });
}

void KTLayer::beginClip(engine::Renderer* renderer, const engine::Rect& clipInWorld)
{
    m_scissorWasEnabled = renderer->isScissorEnabled();
    if (m_scissorWasEnabled) m_scissorBefore = renderer->getScissorRect();

    engine::Director* director = engine::Director::getInstance();
    const engine::Rect viewport = director->getViewportRect();
    const float scaleX = director->getScaleX();
    const float scaleY = director->getScaleY();
    engine::Rect box;
    if (KTUtils::s_isCaptureScreen) {
        // The picture being captured: the box of the last frame on screen, moved into it.
        box = m_lastScissorRect;
        // Undoes the on-screen mapping. With viewport origin (0, 60) and scale 2, a saved box (20,
        // 100, 200, 100) becomes (10, 20, 100, 50) before the capture offset is added.
        box.origin.x -= viewport.origin.x;
        box.origin.y -= viewport.origin.y;
        // A picture of frame size keeps pixel units. The tests on the scale also keep the
        // divisions from a zero divisor.
        if (!KTUtils::s_isCaptureScreenFrameSize && scaleX > 0.0f && scaleY > 0.0f) {
            box = engine::Rect(box.origin.x / scaleX, box.origin.y / scaleY,
                               box.size.width / scaleX, box.size.height / scaleY);
        }
        box.origin.x += KTUtils::s_isCaptureScreenOffset.x;
        box.origin.y += KTUtils::s_isCaptureScreenOffset.y;
    } else {
        // World units become screen pixels: with viewport origin (0, 60) and scale 2, the box (10,
        // 20, 100, 50) becomes (20, 100, 200, 100).
        box = engine::Rect(viewport.origin.x + scaleX * clipInWorld.origin.x,
                           viewport.origin.y + scaleY * clipInWorld.origin.y,
                           scaleX * clipInWorld.size.width, scaleY * clipInWorld.size.height);
        // Stored before nesting cuts it and not touched during a capture, so a capture starts from
        // the last on-screen box.
        m_lastScissorRect = box;
    }
    if (m_scissorWasEnabled) {
        // The new box replaces the outer one, so it must be cut to it here. Boxes that do not meet
        // give an empty box, and nothing of this layer shows.
        box = box.intersectsRect(m_scissorBefore) ? box.intersection(m_scissorBefore)
                                                  : engine::Rect::ZERO;
    }
    renderer->setScissor(box);
}

void KTLayer::endClip(engine::Renderer* renderer)
{
    renderer->setViewport(kResetViewport);
    // Comes second, so that the director's viewport is the one left standing.
    engine::Director::getInstance()->setViewport();
    // Hands the outer clipped layer its own box back for whatever it still has to draw.
    if (m_scissorWasEnabled) {
        renderer->setScissor(m_scissorBefore);
    } else {
        renderer->disableScissor();
    }
}

// ---------------------------------------------------------------------------------------
void KTLayer::initContentRectInWorldEdge(float* /*minX*/, float* /*minY*/, float* /*maxX*/,
                                         float* /*maxY*/)
{}

engine::Rect KTLayer::getContentRectInWorld()
{
    float minX = kNoMin;
    float minY = kNoMin;
    float maxX = kNoMax;
    float maxY = kNoMax;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    // Child layers answer through this same method, so nested boxes are merged from the bottom up.
    // Children at (0, 0, 10, 10) and (30, 5, 10, 10) give (0, 0, 40, 15).
    forEachFrameworkChild(this, [&](KTBase* child) {
        const engine::Rect rect = child->getContentRectInWorld();
        if (rect.getMinX() < minX) minX = rect.getMinX();
        if (rect.getMinY() < minY) minY = rect.getMinY();
        if (rect.getMaxX() > maxX) maxX = rect.getMaxX();
        if (rect.getMaxY() > maxY) maxY = rect.getMaxY();
    });
    // Without this test, a layer holding just plain engine nodes would return the untouched
    // bounds, a box of width -199998.
    if (getChildrenCount() == 0 || minX == kNoMin) return getSelfRectInWorld();
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

engine::Rect KTLayer::getContentRectInNode()
{
    return getWorldToNodeAffineTransform().applyRect(getContentRectInWorld());
}

engine::Size KTLayer::getContentScaleSize()
{
    return getContentRectInNode().size;
}

engine::Rect KTLayer::getSelfRectInNode()
{
    return engine::Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height);
}

engine::Rect KTLayer::getSelfRectInWorld()
{
    return getNodeToWorldAffineTransform().applyRect(getSelfRectInNode());
}

// ---------------------------------------------------------------------------------------
void KTLayer::spriteTexture(bool load, bool async)
{
    setVisible(load);
    forEachFrameworkChild(this, [&](KTBase* child) {
        if (load) {
            // A child that is itself a KTLayer comes back to spriteTexture, so the call travels
            // down through nested layers.
            child->loadSpriteTexture(async);
        } else {
            child->unloadSpriteTexture();
        }
    });
}

void KTLayer::loadSpriteTexture(bool async)
{
    spriteTexture(true, async);
}

void KTLayer::unloadSpriteTexture()
{
    // The second argument has no effect when unloading.
    spriteTexture(false, true);
}

void KTLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool flag)
{
    forEachFrameworkChild(
        this, [&](KTBase* child) { child->loadSpriteTextureAddSuffix(suffix, text, flag); });
}

void KTLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool flag)
{
    forEachFrameworkChild(
        this, [&](KTBase* child) { child->loadSpriteTextureRemoveSuffix(suffix, flag); });
}

engine::Node* KTLayer::clone(bool withTouch, bool cloneEngineNodes)
{
    // The static create of KTLayer is meant here, so a subclass that does not override clone gets
    // a plain KTLayer as its copy.
    KTLayer* copy = create();
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    // Tested first because getProtectedNode on the copy would make a node that the source does not
    // have.
    if (m_protectedNode.get()) {
        cloneSubNodes(m_protectedNode.get(), copy->getProtectedNode(), withTouch, cloneEngineNodes);
    }
    cloneSubNodes(this, copy, withTouch, cloneEngineNodes);
    return copy;
}

// ---------------------------------------------------------------------------------------
engine::Node* KTLayer::getProtectedNode()
{
    return m_protectedNode.getOrCreate(this);
}

void KTLayer::onEnter()
{
    engine::Layer::onEnter();
    m_protectedNode.onEnter();
    doOnEnter();
}

void KTLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    m_protectedNode.onEnterTransitionDidFinish();
}

void KTLayer::onExitTransitionDidStart()
{
    engine::Layer::onExitTransitionDidStart();
    m_protectedNode.onExitTransitionDidStart();
}

void KTLayer::onExit()
{
    // The reverse of onEnter: the framework part leaves first, while the engine layer has not yet
    // exited.
    doOnExit();
    m_protectedNode.onExit();
    engine::Layer::onExit();
}

void KTLayer::cleanup()
{
    doCleanup();
    m_protectedNode.cleanup();
    engine::Layer::cleanup();
}

void KTLayer::updateDisplayedOpacity(uint8_t parentOpacity)
{
    engine::Layer::updateDisplayedOpacity(parentOpacity);
    // Must follow the engine's update, because it reads the displayed opacity that was just
    // computed.
    m_protectedNode.passDisplayedOpacity(this);
}

void KTLayer::updateDisplayedColor(const engine::Color3B& parentColor)
{
    engine::Layer::updateDisplayedColor(parentColor);
    // The displayed colour is read from the layer too, so the same order holds.
    m_protectedNode.passDisplayedColor(this);
}

void KTLayer::disableCascadeOpacity()
{
    engine::Layer::disableCascadeOpacity();
    // Cascading has ended, so the node returns to opaque instead of keeping the last opacity it
    // was passed.
    m_protectedNode.resetDisplayedOpacity();
}

void KTLayer::disableCascadeColor()
{
    engine::Layer::disableCascadeColor();
    m_protectedNode.resetDisplayedColor();
}

void KTLayer::setCameraMask(unsigned short mask, bool applyChildren)
{
    engine::Layer::setCameraMask(mask, applyChildren);
    m_protectedNode.setCameraMask(mask, applyChildren);
}
