/*
 * Builds the princess's head for the spa or the makeup page and handles its placement, eyes, hair
 * and reset. create() runs init(), which adopts the layout, picks the face rectangle, prepares the
 * effect textures and then adds the face canvas and its preview. The layout's effect pictures are
 * shifted into texture coordinates and hidden, so that drawing one into a texture lands in the
 * right place. m_renders maps an effect type to its texture with one retain per key; on the makeup
 * page the textures come from g_makeUpVector and outlive the model.
 */
#include "game/face/FaceModel.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPen.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// The face rectangles of the two models, layout coordinates.
const engine::Rect kSpaFaceRect(189.0f, 415.0f, 400.0f, 500.0f);
const engine::Rect kMakeupFaceRect(172.0f, 426.0f, 430.0f, 560.0f);

constexpr float kMoveSec = 0.5f;
constexpr float kRinseDotStepSec = 0.2f;
constexpr float kRinseDotScale = 30.0f;
// Out of 255, so the dot is about one fifth opaque and a single step has a partial effect.
constexpr uint8_t kRinseDotOpacity = 50;
// Names the one pending timer of setEffectiveDrawing, so that a new call can cancel it.
constexpr const char* kEffectiveKey = "FaceModel::effective";
// The throttles' clocks start here, so the first event always passes.
constexpr int64_t kLongAgoMs = INT64_MIN / 4;

struct NodeOfType {
    RenderType type;
    const char* node;
};
// The layout node whose picture each effect uses.
constexpr NodeOfType kSpaNodes[] = {
    {RenderConditioner, "conditionerWater"},
    {RenderSoot, "Soot"},
    {RenderFaceMask, "faceMask"},
    {RenderEyePouch, "eyePouch"},
    {RenderFacial, "facial"},
};
// The order matters: on a first visit initMakeup pushes one texture per unshared row, and
// kMakeupLayers finds them by position. A new row in the middle shifts every later index.
constexpr NodeOfType kMakeupNodes[] = {
    {RenderFoundation, "facial"},         {RenderEyeShadow, "eyeShadow"},
    {RenderEyebrow, "eyeBrow"},           {RenderEyeLiner, "eyeLiner"},
    {RenderMascara, "mascara"},           {RenderBlusherBlink, "blusherBlink"},
    {RenderBlusherMatte, "blusherMatte"}, {RenderLipMatte, "lipMatte"},
    {RenderLipBlink, "lipBlik"},          {RenderPaste, "paste"},
};
// Where each makeup type lives in g_makeUpVector (types sharing a layer share an entry).
struct LayerOfType {
    RenderType type;
    size_t index;
};
// The index counts the unshared rows of kMakeupNodes: blusherBlink is the sixth and gets 5,
// blusherMatte reuses 5, lipMatte follows with 6, lipBlik reuses 6, and paste gets 7.
constexpr LayerOfType kMakeupLayers[] = {
    {RenderFoundation, 0}, {RenderEyeShadow, 1},    {RenderEyebrow, 2},      {RenderEyeLiner, 3},
    {RenderMascara, 4},    {RenderBlusherBlink, 5}, {RenderBlusherMatte, 5}, {RenderLipMatte, 6},
    {RenderLipBlink, 6},   {RenderPaste, 7},
};

// For the spa rectangle this is (189 + 200, 415 + 250) = (389, 665).
engine::Vec2 centreOf(const engine::Rect& rect)
{
    return engine::Vec2(rect.getMidX(), rect.getMidY());
}

} // namespace

// ---------------------------------------------------------------------------------------------
FaceModel* FaceModel::create(KTLayerJson* layout, ModelType type)
{
    auto* model = new (std::nothrow) FaceModel();
    if (!model) return nullptr;
    // Both failures in init() come before the layout is added as a child, so after a null result
    // the layout has not been adopted.
    if (model->init(layout, type)) {
        model->autorelease();
        return model;
    }
    // The new object still has its first reference, so this release destroys it.
    model->release();
    return nullptr;
}

FaceModel::~FaceModel()
{
    // Gives back one retain per key. A texture stored under two types was retained twice, and the
    // makeup textures live on through the retain that belongs to g_makeUpVector.
    for (auto& entry : m_renders) {
        if (entry.second) entry.second->release();
    }
    for (KTSprite* hair : m_browHairs)
        hair->release();
    if (m_curSpriteImage) m_curSpriteImage->release();
    if (m_fadingFacial) m_fadingFacial->release();
}

bool FaceModel::init(KTLayerJson* layout, ModelType type)
{
    if (!KTLayer::init()) return false;
    setName(kNodeName);
    if (!layout) {
        engine::logDebug("FaceModel::init", "no layout");
        return false;
    }
    m_modelType = type;
    m_layout = layout;
    addChild(layout);
    // The fields are reset before the set-up below, which changes some of them again, such as the
    // hair status.
    resetFields();
    // Must be set before initSpa, initMakeup and initCanvas, which take the size and centre of
    // their textures from it.
    m_faceRect = type == ModelSpa ? kSpaFaceRect : kMakeupFaceRect;
    if (type == ModelMakeup) {
        initMakeup();
    } else {
        initSpa();
    }
    initCanvas();
    return true;
}

void FaceModel::resetFields()
{
    m_bubbleName.clear();
    setCurSpriteImage(nullptr);
    m_cuke1Object = m_cuke2Object = nullptr;
    m_curRenderType = RenderNone;
    m_hairFadeEnabled = false;
    m_hairProgress = 0.0f;
    m_usedConditioner = false;
    m_penActive = false;
    m_drawingOffset = engine::Vec2::ZERO;
    // Zero is none of the real statuses, so the first setHairStatus(1) counts as a change and is
    // not skipped as a repeat.
    m_hairStatus = 0;
    m_noBubbles = true;
    // A quarter of INT64_MIN instead of the minimum itself leaves room to subtract this from the
    // current time without overflow.
    m_bubbleTimeMs = m_waterTimeMs = m_browTimeMs = kLongAgoMs;
    m_clearedRenders[0] = m_clearedRenders[1] = RenderNone;
    m_effectiveDrawing = false;
}

// ---------------------------------------------------------------------------------------------
// A texture of `size` centred on `centreInLayout`, in the node's parent at `zOrder`, with the
// node moved into the texture's own coordinates and hidden. Null (logged) when the texture
// cannot be made, e.g. for a size below one pixel.
engine::RenderTexture* FaceModel::makeEffectTexture(KTSprite* node, const engine::Size& size,
                                                    const engine::Vec2& centreInLayout, int zOrder)
{
    engine::Node* parent = node->getParent();
    if (!parent) return nullptr;
    auto* texture =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) {
        engine::logDebug("FaceModel::makeEffectTexture", "no texture for " + node->getName());
        return nullptr;
    }
    // The target space is the second argument and the source space the third: here from the layout
    // into the node's parent.
    const engine::Vec2 centre = MUtils::getPositionFromTo(centreInLayout, parent, m_layout);
    const engine::Vec2 half(size.width / 2.0f, size.height / 2.0f);
    const engine::Vec2 lowerLeft = centre - half;
    if (engine::Texture2D* picture = texture->getTexture()) picture->setAntiAliasTexParameters();
    texture->setPosition(centre);
    // With a 400 by 500 texture centred on (389, 665), the lower left corner is (189, 415), so a
    // node at (389, 665) moves to (200, 250), the middle of the texture.
    node->setPosition(node->getPosition() - lowerLeft);
    node->setVisible(false);
    parent->addChild(texture, zOrder);
    return texture;
}

void FaceModel::initSpa()
{
    m_noBubbles = true;
    // hair01 has to be found before the loop, because the conditioner's texture and canvas take
    // their size and place from it.
    m_hair01 = m_layout->getSubSprite("hair01");
    m_hair02 = m_layout->getSubSprite("hair02");
    m_hair03 = m_layout->getSubSprite("hair03");
    m_eyeClose = m_layout->getSubSprite("eyeClose");
    for (const NodeOfType& effect : kSpaNodes)
        initSpaEffect(effect.type, effect.node);
    m_hairProgress = 0.0f;
    m_usedConditioner = false;
    setHairStatus(1);
    initCukes();
    initBrows();
    // Takes effect only while m_noBubbles is true, so that flag has to be set before this call.
    eyeOpen();
    initBubbleAreas();
    initWaterLayer();
}

void FaceModel::initSpaEffect(RenderType type, const char* nodeName)
{
    KTSprite* node = m_layout->getSubSprite(nodeName);
    if (!node) {
        engine::logDebug("FaceModel::initSpa", std::string("no node ") + nodeName);
        return;
    }
    engine::Size size = m_faceRect.size;
    engine::Vec2 centre = centreOf(m_faceRect);
    if (type == RenderConditioner) {
        if (!m_hair01) return;
        // The conditioner covers the hair and not the face, so it uses the scaled size of hair01
        // and its position converted to layout coordinates.
        size = m_hair01->getContentScaleSize();
        centre =
            MUtils::getPositionFromTo(m_hair01->getPosition(), m_layout, m_hair01->getParent());
    }
    const int z = node->getLocalZOrder();
    engine::RenderTexture* texture = makeEffectTexture(node, size, centre, z);
    if (!texture) return;
    // The parent holds a reference of its own; this one is for m_renders and is released in the
    // destructor.
    texture->retain();
    m_renders[type] = texture;
    if (type == RenderConditioner) {
        initHairCanvas(node, centre - engine::Vec2(size.width / 2.0f, size.height / 2.0f), size);
    } else if (type == RenderSoot || type == RenderEyePouch) {
        // The face starts dirty and puffy.
        texture->begin();
        // visit() draws nothing for a hidden node, so the picture is shown just for this pass. It
        // already has texture coordinates from makeEffectTexture. The mask and the cream get no
        // such pass and start empty.
        node->setVisible(true);
        static_cast<engine::Node*>(node)->visit();
        node->setVisible(false);
        texture->end();
    }
}

void FaceModel::initHairCanvas(KTSprite* conditionerNode, const engine::Vec2& lowerLeft,
                               const engine::Size& size)
{
    const engine::Vec2 centre = lowerLeft + engine::Vec2(size.width / 2.0f, size.height / 2.0f);
    m_hairCanvas = KTCanvas::create(size.width, size.height);
    if (m_hairCanvas) {
        // A node that ignores its anchor is placed by its lower left corner. With this off and the
        // anchor at one half, the position means the centre, as it does for the preview texture
        // below.
        m_hairCanvas->setIgnoreAnchorPointForPosition(false);
        m_hairCanvas->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_hairCanvas->setPosition(centre);
        m_hairCanvas->setTouchDrawEnabled(false);
        m_hairCanvas->setVisible(false);
        m_layout->addChild(m_hairCanvas, kZCanvas);
        m_hairCanvasPosition = centre;
        m_hairCanvas->setPen(KTPen::create(kHairPen));
    }
    m_hairPreview =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (m_hairPreview) {
        m_hairPreview->setPosition(centre);
        m_layout->addChild(m_hairPreview);
    }
    m_rinseDot = KTSprite::create(kRinseDot);
    if (m_rinseDot) {
        m_rinseDot->setOpacity(kRinseDotOpacity);
        m_rinseDot->setVisible(false);
        m_rinseDot->setPosition(-1000.0f, -1000.0f);
        m_layout->addChild(m_rinseDot, conditionerNode->getLocalZOrder() + 1);
        // The action runs from set-up on, about five times a second; rinseDotStep itself decides
        // whether there is anything to do.
        auto* step =
            engine::Sequence::create({engine::DelayTime::create(kRinseDotStepSec),
                                      engine::CallFunc::create([this] { rinseDotStep(); })});
        engine::Action* forever = engine::RepeatForever::create(step);
        if (forever) {
            forever->setTag(kTagRinseDot);
            m_rinseDot->runAction(forever);
        }
    }
}

// While rinsing, the dot the finger carries washes the conditioner off the hair canvas.
void FaceModel::rinseDotStep()
{
    // Most of the time rinsing is off and the repeating action ends here.
    if (!m_hairFadeEnabled || !m_hairCanvas || !m_rinseDot) return;
    m_rinseDot->setScale(kRinseDotScale);
    m_rinseDot->setVisible(true);
    m_hairCanvas->beginRenderVisit();
    static_cast<engine::Node*>(m_rinseDot)->visit();
    m_hairCanvas->endRenderVisit(true);
    // The dot is shrunk and hidden again within the same call, so at scale 30 it is drawn into the
    // canvas and not on the screen.
    m_rinseDot->setScale(0.0f);
    m_rinseDot->setVisible(false);
}

void FaceModel::initMakeup()
{
    changeEyeTo(g_flagEye);
    changeHairTo(g_flagHair);
    // Must be read before the loop, which fills the vector.
    const bool fresh = g_makeUpVector.empty();
    for (const NodeOfType& effect : kMakeupNodes) {
        KTSprite* node = m_layout->getSubSprite(effect.node);
        if (!node) {
            engine::logDebug("FaceModel::initMakeup", std::string("no node ") + effect.node);
            continue;
        }
        // These two types paint on the texture of the row before them, so they get no texture of
        // their own.
        const bool shared = effect.type == RenderBlusherMatte || effect.type == RenderLipBlink;
        const engine::Vec2 centre = centreOf(m_faceRect);
        const engine::Vec2 lowerLeft =
            MUtils::getPositionFromTo(centre, node->getParent(), m_layout) -
            engine::Vec2(m_faceRect.size.width / 2.0f, m_faceRect.size.height / 2.0f);
        // Done on every visit, even when the textures already exist, because the shift belongs to
        // this layout's nodes and not to the textures.
        node->setPosition(node->getPosition() - lowerLeft);
        node->setVisible(false);
        if (!fresh || shared) continue;
        auto* texture = engine::RenderTexture::create(static_cast<int>(m_faceRect.size.width),
                                                      static_cast<int>(m_faceRect.size.height));
        if (!texture) continue;
        if (engine::Texture2D* picture = texture->getTexture())
            picture->setAntiAliasTexParameters();
        // Layout coordinates, since the texture is added to the layout itself and not to the
        // node's parent.
        texture->setPosition(centre);
        // Stored on the texture now, because the loop below, also on later visits, reads the order
        // back from it when adding the child.
        texture->setLocalZOrder(node->getLocalZOrder());
        // This reference belongs to g_makeUpVector and is not released by the model, which keeps
        // the painted makeup for later pages.
        texture->retain();
        g_makeUpVector.push_back(texture);
    }
    // The layers made on an earlier visit come back with what was painted on them.
    for (engine::Ref* entry : g_makeUpVector) {
        auto* texture = dynamic_cast<engine::RenderTexture*>(entry);
        if (!texture) continue;
        // A node can have one parent only, so a texture still attached to an earlier layout must
        // leave it first. No clean-up, as it is used again at once.
        if (texture->getParent()) texture->removeFromParentAndCleanup(false);
        m_layout->addChild(texture, texture->getLocalZOrder());
    }
    for (const LayerOfType& layer : kMakeupLayers) {
        if (layer.index >= g_makeUpVector.size()) continue;
        auto* texture = dynamic_cast<engine::RenderTexture*>(g_makeUpVector[layer.index]);
        if (!texture) continue;
        // One retain per type, matching the destructor's loop: entry 5 is retained for both
        // blushers and entry 6 for both lip types.
        texture->retain();
        m_renders[layer.type] = texture;
    }
}

void FaceModel::initCanvas()
{
    const engine::Vec2 centre = centreOf(m_faceRect);
    m_faceCanvas = KTCanvas::create(m_faceRect.size.width, m_faceRect.size.height);
    if (m_faceCanvas) {
        m_faceCanvas->setIgnoreAnchorPointForPosition(false);
        m_faceCanvas->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_faceCanvas->setPosition(centre);
        // The canvas does not react to touches itself; strokes reach it through the doCanvasTouch
        // methods.
        m_faceCanvas->setTouchDrawEnabled(false);
        m_faceCanvas->setTouchDrawOutside(false);
        m_faceCanvas->setVisible(false);
        m_layout->addChild(m_faceCanvas, kZCanvas);
        m_faceCanvasPosition = centre;
        m_faceCanvas->setPen(KTPen::create(kFacePen));
    }
    m_facePreview = engine::RenderTexture::create(static_cast<int>(m_faceRect.size.width),
                                                  static_cast<int>(m_faceRect.size.height));
    if (m_facePreview) {
        if (engine::Texture2D* picture = m_facePreview->getTexture())
            picture->setAntiAliasTexParameters();
        m_facePreview->setPosition(centre);
        m_layout->addChild(m_facePreview);
    }
}

// ---------------------------------------------------------------------------------------------
void FaceModel::setPositionYOffset(float dy)
{
    // Added to the present position, so calls add up: 20 and then 30 leave the model 50 higher and
    // the background 50 lower inside it.
    setPositionY(getPositionY() + dy);
    if (engine::Node* bg = m_layout->getSubNode("bg")) bg->setPositionY(bg->getPositionY() - dy);
}

void FaceModel::move(float scale, const engine::Vec2& offset)
{
    // The scale is absolute but the offset is relative, so going back takes the old scale and the
    // negated offset. Both actions run side by side.
    runAction(engine::ScaleTo::create(kMoveSec, scale));
    if (offset != engine::Vec2::ZERO) runAction(engine::MoveBy::create(kMoveSec, offset));
}

engine::Rect FaceModel::getFaceRect() const
{
    // Converting two opposite corners brings in the current position and scale: at scale 2 a face
    // 400 wide gives 800. During move() the result changes from frame to frame.
    const engine::Vec2 origin = m_layout->convertToWorldSpace(m_faceRect.origin);
    const engine::Vec2 far = m_layout->convertToWorldSpace(
        m_faceRect.origin + engine::Vec2(m_faceRect.size.width, m_faceRect.size.height));
    return engine::Rect(origin.x, origin.y, far.x - origin.x, far.y - origin.y);
}

engine::Rect FaceModel::getHairRect() const
{
    // The makeup model does not run initSpa, so it has no m_hair01 and gets the empty rectangle.
    return m_hair01 ? m_hair01->getContentRectInWorld() : engine::Rect();
}

// ---------------------------------------------------------------------------------------------
void FaceModel::eyeOpen()
{
    // A call made while there is foam is dropped and not remembered, so it has to be repeated once
    // the foam is gone.
    if (m_eyeClose && m_noBubbles) m_eyeClose->setVisible(false);
}

void FaceModel::eyeClose()
{
    if (m_eyeClose) m_eyeClose->setVisible(true);
}

bool FaceModel::isEyeClosed() const
{
    return m_eyeClose && m_eyeClose->isVisible();
}

void FaceModel::changeNodeTo(KTSprite* sprite, const std::string& name)
{
    if (!sprite || name.empty()) return;
    // The new path is derived from the file the sprite shows now, so the sprite must already have
    // a picture from the right set.
    sprite->loadSpriteTexture(MUtils::newImageFilePath(sprite->getSpriteFileName(), name), false,
                              true);
}

void FaceModel::changeEyeTo(const std::string& name)
{
    // An empty name keeps the present eyes, unlike changeHairTo, where it brings back the model's
    // own hair.
    if (name.empty()) return;
    KTSprite* eye = m_layout->getSubSprite("eye");
    if (!eye) return;
    eye->setVisible(true);
    changeNodeTo(eye, name);
}

void FaceModel::changeHairTo(const std::string& name)
{
    KTSprite* hair = m_layout->getSubSprite("hair");
    engine::Node* own = m_layout->getSubNode("modelHair");
    if (name.empty()) {
        if (own) own->setVisible(true);
        if (hair) hair->setVisible(false);
        return;
    }
    // The model's own hair and the chosen hair take turns, so showing one always goes with hiding
    // the other.
    if (own) own->setVisible(false);
    if (hair) {
        hair->setVisible(true);
        changeNodeTo(hair, name);
    }
}

void FaceModel::resetFace()
{
    if (m_modelType == ModelMakeup) {
        // Only the pictures change here; g_flagEye and g_flagHair keep their values, and a makeup
        // model created later starts from those.
        changeEyeTo("01");
        changeHairTo("");
        // These are the same textures that g_makeUpVector holds, so the makeup is gone for later
        // pages too. Shared layers come up twice, once per type.
        for (auto& entry : m_renders)
            clearTexture(entry.second);
    }
    // Runs the queued drawing commands now instead of at the end of the frame, so the cleared
    // textures are ready when this returns.
    engine::Director::getInstance()->getRenderer()->render();
}

void FaceModel::setEffectiveDrawing(bool effective, float delaySec)
{
    // The latest call wins: after (true, 0.5) a quick (false, 0) cancels the timer, and the flag
    // stays false instead of turning true half a second later.
    unschedule(kEffectiveKey);
    if (delaySec > 0.0f) {
        scheduleOnce([this, effective](float) { m_effectiveDrawing = effective; }, delaySec,
                     kEffectiveKey);
        return;
    }
    m_effectiveDrawing = effective;
}
