// The spa page's tools: their set-up from the nine tool pages, picking, dragging and
// releasing them, the pots that hand their touches to a brush, and the hand and the draw
// layer of shampoo and conditioner.
#include "game/P003.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"

#include <cstdlib>

namespace {

constexpr const char* kPickSound = "Spa:spa_011";
constexpr const char* kStar1 = "particles/spa_star_001.plist";
constexpr const char* kStar2 = "particles/spa_star_002.plist";
constexpr const char* kShower = "particles/spa_shower.plist";
constexpr const char* kSteam = "particles/spa_water_001.plist";
constexpr const char* kBasinWater = "particles/spa_water_002.plist";
constexpr const char* kBrushEmpty = "03_spa/07_mask/03_brushEmpty.png";
// Node names and artwork run crosswise to the modes: the bottles in shampoo mode are the page 0
// nodes and pictures called conditioner, and the conditioner bottle is the page 1 node
// shampoo_close. When following a bottle through the code, go by its mode, not its file name.
constexpr const char* kShampooClosed = "03_spa/01_washHair/conditioner01.png";
constexpr const char* kShampooOpen = "03_spa/01_washHair/conditioner_open001.png";
constexpr const char* kConditionerClosed = "03_spa/01_washHair/shampoo_close.png";
constexpr const char* kConditionerOpen = "03_spa/01_washHair/shampoo_open.png";
constexpr const char* kConditionerPen = "pen/solid_32.png";
constexpr float kConditionerPenSize = 4.5f;
constexpr float kHandFadeSec = 0.2f;
constexpr float kLiftHeight = 30.0f;
constexpr float kJumpHeight = 20.0f;
constexpr float kJumpSec = 0.3f;
constexpr long kClickThrottleMs = 1000;
// Given to a brush while its pot is held, so that a touch landing on the pot rather than on the
// brush can still be handed to the brush.
const engine::Rect kPotTouchRect(0.0f, 0.0f, 768.0f, 1024.0f);
const engine::Rect kFlowerTouchRect(-8.0f, -15.0f, 100.0f, 60.0f);

} // namespace

// ---------------------------------------------------------------------------------------------
// A tool of the page: mode and sub-mode from its user string, its shadow, a draw point
// child and a stopped particle that follows it.
P003::Tool* P003::addTool(int page, KTLayerJson* layout, const std::string& name,
                          const char* shadow, const engine::Vec2* draw, const char* particle,
                          const engine::Vec2& particleAt)
{
    KTSprite* node = layout->getSubSprite(name);
    if (!node) {
        engine::logDebug("P003::addTool",
                         "no tool " + name + " on page " + std::to_string(page + 1));
        return nullptr;
    }
    Tool tool;
    tool.node = node;
    tool.page = page;
    // The text before the first colon is the mode and the rest is the sub-mode, so "shampoo:2"
    // gives "shampoo" and "2". Without a colon the whole string becomes the mode and the sub-mode
    // stays empty.
    const std::string& user = node->getUserString();
    const size_t colon = user.find(':');
    tool.mode = user.substr(0, colon);
    if (colon != std::string::npos) tool.subMode = user.substr(colon + 1);
    if (shadow) tool.shadow = layout->getSubNode(shadow);
    if (draw) tool.draw = ToolParts::addDrawPoint(node, *draw);
    // The draw point has to exist by now because the particle is set up with it. A tool without
    // one, such as the basin, passes null here.
    if (particle) tool.particle = ToolParts::addParticle(layout, node, tool.draw, particle, particleAt);
    ToolParts::hookTouches(node, this, &P003::onScrollItemTouchAble, &P003::onScrollItemWillMoveTo,
                           &P003::onScrollItemTouchEnd);
    // The resting state is saved at set-up, before any touch can move the tool. Lifting, swaying
    // and restoring all work relative to what is saved here.
    saveBaseNodeStatus(node);
    // The list gets a copy, so later changes to the entry must go through the returned pointer.
    // Callers use that pointer before they add another tool and keep only the node or the particle
    // for longer.
    m_tools.push_back(tool);
    return &m_tools.back();
}

// Registers the tool through addTool like a draggable one, then swaps the handlers: the move and
// end handlers are taken off, so the node answers a click and never enters the drag states.
void P003::addClickTool(int page, KTLayerJson* layout, const std::string& name)
{
    Tool* tool = addTool(page, layout, name, nullptr, nullptr, nullptr, engine::Vec2::ZERO);
    if (!tool) return;
    tool->node->setOnTouchAble(ToolMenu::isTouchShown);
    tool->node->setOnWillMoveTo(nullptr);
    tool->node->setOnTouchEnded(nullptr);
    tool->node->setOnClick([this](engine::Node* n, KTTouchEvent* e) { onScrollItemClick(n, e); });
}

// A pot is a tool whose touches work its brush. It is entered in the tool list too, so findTool
// can give its mode, but its handlers are replaced by the three that forward to the brush.
void P003::addPot(int page, KTLayerJson* layout, const std::string& name, const std::string& brush,
                  const char* shadow)
{
    Tool* tool = addTool(page, layout, name, shadow, nullptr, nullptr, engine::Vec2::ZERO);
    if (!tool) return;
    tool->pot = true;
    KTSprite* pot = tool->node;
    // The link from pot to brush lives in the user object. It is null when the layout has no such
    // brush, which is why each pot handler checks the cast result first.
    pot->setUserObject(layout->getSubSprite(brush));
    ToolParts::hookTouches(pot, this, &P003::onPotTouchAble, &P003::onPotTouchMoved,
                           &P003::onPotTouchEnd);
}

void P003::followTool(KTLayerJson* layout, const char* follower, engine::Node* tool, bool scale,
                      bool rotation)
{
    engine::Node* node = layout->getSubNode(follower);
    KTBase* base = convertToKTBase(node);
    if (!base || !tool) return;
    // The follower keeps the distance it has in the layout: with the follower at (120, 80) and the
    // tool at (100, 50) it stays (20, 30) away. The two positions are subtracted directly, so both
    // nodes must share one parent space.
    base->followNode(tool, node->getPosition() - tool->getPosition(), scale, rotation);
    base->saveCurrentZOrder();
}

// Pages count from 0 here, while the log text and the tip calls use the page number plus one. A
// tool absent from the layout is logged and skipped, so the rest of the page is still set up.
void P003::initToolPage(int page, KTLayerJson* layout)
{
    static const engine::Vec2 kKettleDraw(-10.0f, 200.0f);
    static const engine::Vec2 kShowerAt(160.0f, 70.0f);
    static const engine::Vec2 kSoapDraw(40.0f, 55.0f);
    static const engine::Vec2 kSpongeDraw(60.0f, 60.0f);
    static const engine::Vec2 kTowelDraw(106.0f, 205.0f);
    static const engine::Vec2 kSteamerDraw(135.0f, 160.0f);
    static const engine::Vec2 kMaskBrushDraw(25.0f, 90.0f);
    static const engine::Vec2 kTweezersDraw(165.0f, 54.0f);
    static const engine::Vec2 kPouchBrushDraw(22.0f, 26.0f);
    static const engine::Vec2 kCreamBrushDraw(15.0f, 15.0f);
    const engine::Vec2 none = engine::Vec2::ZERO;
    switch (page) {
    case 0:
        for (int i = 1; i <= 3; ++i) {
            // The sub-mode of a bottle must be spelled exactly like the number in its node name,
            // because restoreShampoo finds the bottle again by joining "conditioner" and that
            // sub-mode. The temporary shadow name lives until addTool returns, which is long
            // enough as it is only looked up there.
            Tool* bottle = addTool(page, layout, KTUtils::createFileName("conditioner", i, 2, ""),
                                   KTUtils::createFileName("conditionerShadow", i, 1, "").c_str(),
                                   nullptr, nullptr, none);
            if (bottle) bottle->node->setUserTag(-1.0f);
        }
        addTool(page, layout, "kettle_5", "kettle_5_0", &kKettleDraw, kShower, kShowerAt);
        break;
    case 1:
        addTool(page, layout, "shampoo_close", "shampooShadow", nullptr, nullptr, none);
        addTool(page, layout, "kettle", "kettle_s", &kKettleDraw, kShower, kShowerAt);
        // The node is kept so that showComb can hide and show it together with its shadow.
        if (Tool* kelp = addTool(page, layout, "kelp", "kelp_s", nullptr, nullptr, none))
            m_kelp = kelp->node;
        break;
    case 2:
        if (Tool* soap = addTool(page, layout, "soap_01", nullptr, &kSoapDraw, kStar1, none)) {
            m_soap = soap->node;
            m_soapStar = soap->particle;
        }
        addTool(page, layout, "sponge", "spongeShadow", &kSpongeDraw, nullptr, none);
        addTool(page, layout, "neat", "neatShadow", &kTowelDraw, kStar1, none);
        break;
    case 3:
        if (Tool* steamer =
                addTool(page, layout, "steamer_01", "steamer_03", &kSteamerDraw, kSteam, none))
            m_steamer = steamer->node;
        followTool(layout, "water", m_steamer, true, true);
        followTool(layout, "steamer_02", m_steamer, true, true);
        for (int i = 1; i <= 3; ++i) {
            const std::string layer = KTUtils::createFileName("flower", i, 3, "");
            // The flower layers turn with the steamer but do not take its scale, unlike the two
            // parts above. They stay hidden until chooseFlower shows one of them.
            followTool(layout, layer.c_str(), m_steamer, false, true);
            if (engine::Node* flowers = layout->getSubNode(layer)) flowers->setVisible(false);
            const std::string flower = KTUtils::createFileName("flower", i, 1, "");
            addClickTool(page, layout, flower);
            if (KTSprite* node = layout->getSubSprite(flower))
                node->setCustomizeTouchRect(kFlowerTouchRect, true);
        }
        addTool(page, layout, "neat02", "neat01", &kTowelDraw, kStar1, none);
        break;
    case 4:
        for (int i = 1; i <= 4; ++i) {
            const std::string brush = KTUtils::createFileName("brush", i, 2, "");
            Tool* tool = addTool(page, layout, brush,
                                 KTUtils::createFileName("brushShadow", i, 2, "").c_str(),
                                 &kMaskBrushDraw, kStar1, none);
            if (tool) {
                // This child doubles as the state of the brush: while it is visible the brush
                // carries no mask. The name matters, as onPotTouchEnd and loadMaskBrush look it
                // up.
                if (KTSprite* empty = KTSprite::create(kBrushEmpty)) {
                    empty->setName("empty");
                    empty->setRotation(95.0f);
                    empty->setPosition(22.0f, 55.0f);
                    tool->node->addChild(empty);
                }
            }
            addPot(page, layout, KTUtils::createFileName("bowl", i, 2, ""), brush,
                   (KTUtils::createFileName("brushShadow", i, 2, "") + "_0").c_str());
        }
        break;
    case 5:
        for (int i = 1; i <= 4; ++i) {
            // Four numbers with two pieces each make eight separate tools. Their names must begin
            // with "cuke", which the move handler tests to leave the eyes alone.
            for (int k = 1; k <= 2; ++k) {
                addTool(page, layout,
                        KTUtils::createFileName("cuke", i, 2, "") +
                            KTUtils::createFileName("_", k, 2, ""),
                        nullptr, nullptr, nullptr, none);
            }
        }
        break;
    case 6:
        if (Tool* sponge =
                addTool(page, layout, "sponge_01", "spongeShadow", &kSpongeDraw, nullptr, none))
            m_maskSponge = sponge->node;
        addTool(page, layout, "neat02", "neat01", &kTowelDraw, kStar1, none);
        if (Tool* basin = addTool(page, layout, "basin", nullptr, nullptr, kBasinWater,
                                  engine::Vec2(0.0f, 80.0f))) {
            m_basin = basin->node;
            // The basin is clickable like the tools from addClickTool, but that method takes no
            // particle, so the handlers are swapped by hand here.
            basin->node->setOnTouchAble(ToolMenu::isTouchShown);
            basin->node->setOnWillMoveTo(nullptr);
            basin->node->setOnTouchEnded(nullptr);
            basin->node->setOnClick(
                [this](engine::Node* n, KTTouchEvent* e) { onScrollItemClick(n, e); });
        }
        break;
    case 7:
        if (Tool* tweezers = addTool(page, layout, "tweezers", "tweezersShadow", &kTweezersDraw,
                                     nullptr, none)) {
            followTool(layout, "tweezers_open", tweezers->node, true, true);
            followTool(layout, "tweezers_close", tweezers->node, true, true);
        }
        // Both pictures start hidden. They are fetched apart from the tweezers tool, so the
        // members are set even when that tool could not be added.
        m_tweezersOpen = layout->getSubSprite("tweezers_open");
        m_tweezersClose = layout->getSubSprite("tweezers_close");
        if (m_tweezersOpen) m_tweezersOpen->setVisible(false);
        if (m_tweezersClose) m_tweezersClose->setVisible(false);
        addTool(page, layout, "Sprite_7", "Sprite_8", &kPouchBrushDraw, kStar1, none);
        addPot(page, layout, "Sprite_6", "Sprite_7", nullptr);
        break;
    case 8:
        for (int i = 1; i <= 5; ++i) {
            const std::string brush = KTUtils::createFileName("brush", i, 1, "");
            // The brush and its box must carry matching numbers: pickCreamBrush finds the box from
            // the sub-mode of the brush.
            addTool(page, layout, brush, nullptr, &kCreamBrushDraw, kStar2, none);
            addPot(page, layout, KTUtils::createFileName("box", i, 1, ""), brush,
                   KTUtils::createFileName("boxShadow_", i, 1, "").c_str());
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
void P003::countChoice()
{
    // The first three choices pass without the random sound; it plays from the fourth on.
    ++m_spaChooseCount;
    if (m_spaChooseCount > 3) playChooseRandomSound();
}

// Lifts a node 30 units above its saved place and rocks it until something stops its actions.
void P003::runActionMoveAndRotate(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    if (!base) return;
    // Clearing the old actions first keeps a second pick from stacking another endless rocking on
    // the node.
    node->stopAllActions();
    // The target is built from the saved position, not the current one, so picking the same node
    // repeatedly does not make it climb.
    node->runAction(
        engine::MoveTo::create(0.2f, base->getSavedPosition() + engine::Vec2(0.0f, kLiftHeight)));
    // The turns of -5, +10 and -5 degrees add up to zero, so each two-second round ends at the
    // angle it began with.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::RotateBy::create(0.5f, -5.0f), engine::RotateBy::create(1.0f, 10.0f),
         engine::RotateBy::create(0.5f, -5.0f)})));
}

void P003::moveHandTo(engine::Touch* touch)
{
    // The finger is converted to the coordinates of this page, so the hand has to be a direct
    // child of it.
    if (m_hand && touch) m_hand->setPosition(convertToNodeSpace(touch->getLocation()));
}

// The user string is the message to the draw layer: its handlers read the beginning of it to tell
// shampoo from conditioner. The active flag is set even if there is no hand node.
void P003::activateHand(const std::string& userString, engine::Touch* touch)
{
    m_handActive = true;
    if (!m_hand) return;
    m_hand->setUserString(userString);
    moveHandTo(touch);
    m_hand->stopAllActions();
    m_hand->runActionFadeIn(kHandFadeSec);
}

// Ends the use of the hand at once, without a fade. With the flag cleared, the draw layer refuses
// new touches and ignores moves.
void P003::deactivateHand()
{
    m_handActive = false;
    if (!m_hand) return;
    m_hand->stopAllActions();
    m_hand->setVisible(false);
}

void P003::showComb(bool shown)
{
    if (!m_kelp) return;
    m_kelp->setVisible(shown);
    if (engine::Node* shadow = getToolShadow(m_kelp)) shadow->setVisible(shown);
}

void P003::setSuffix(KTSprite* sprite, const char* suffix)
{
    if (sprite) sprite->loadSpriteTextureAddSuffix("_", suffix, false);
}

// ---------------------------------------------------------------------------------------------
void P003::pickShampoo(Tool& tool, KTTouchEvent* event)
{
    KTSprite* bottle = tool.node;
    KTSprite* previous = m_selectedShampoo;
    // Whatever bottle was up goes down first, also when it is the one just touched. That makes a
    // second touch on the same bottle a plain put-down, handled by the comparison below.
    if (previous) {
        const Tool* old = findTool(previous);
        previous->stopAllActions();
        // The closed picture depends on the sub-mode of the old bottle, not of the new one, so its
        // tool entry is looked up.
        if (old)
            previous->loadSpriteTexture(MUtils::newImageFilePath(kShampooClosed, old->subMode),
                                        false, true);
        restoreBaseNodeStatus(previous, kBackSec);
        m_selectedShampoo = nullptr;
    }
    if (previous == bottle) {
        deactivateHand();
    } else {
        m_selectedShampoo = bottle;
        runActionMoveAndRotate(bottle);
        bottle->loadSpriteTexture(MUtils::newImageFilePath(kShampooOpen, tool.subMode), false,
                                  true);
        if (tool.shadow) tool.shadow->setVisible(false);
        m_faceModel->setHairStatus(1);
        m_faceModel->setBubbleName(tool.subMode);
        // The sub-mode is appended after the word "shampoo", so the prefix test in the draw layer
        // matches for every bottle.
        activateHand("shampoo" + tool.subMode, event ? event->touch : nullptr);
        m_faceModel->setDrawingOffset(engine::Vec2::ZERO);
        Common::sound().play(kPickSound);
    }
    // The bottle is marked as pressed but not dragged, on both paths. The move handler then waits
    // for a real drag.
    bottle->setUserTag(-1.0f);
}

void P003::pickConditioner(Tool& tool, KTTouchEvent* event)
{
    KTSprite* bottle = tool.node;
    // A comb that was put out of sight comes back before the bottle is toggled. If the bottle is
    // then opened, the hair status set here is replaced by 1 further down.
    if (m_kelp && !m_kelp->isVisible()) {
        m_faceModel->setHairStatus(2);
        showComb(true);
    }
    // The flag makes this a toggle: a touch on the open bottle closes it and takes the hand away.
    if (m_conditionerOpen) {
        restoreConditioner();
        deactivateHand();
    } else {
        m_conditionerOpen = true;
        bottle->loadSpriteTexture(kConditionerOpen, false, true);
        if (tool.shadow) tool.shadow->setVisible(false);
        std::string user = bottle->getUserString();
        // Only the string on the node changes. The mode in the tool entry was copied at set-up, so
        // the tool is still recognised as the conditioner.
        KTUtils::replace(user, "close", "open");
        bottle->setUserString(user);
        runActionMoveAndRotate(bottle);
        m_handActive = true;
        m_faceModel->setHairStatus(1);
        // Old render data is cleared before the conditioner sprite, its render type and the pen
        // are chosen, and all of that must be in place before the stroke begins below.
        m_faceModel->clearRenderData();
        if (KTSprite* water = m_faceModel->getSpriteCloneByRenderType(RenderConditioner)) {
            water->setVisible(true);
            m_faceModel->setCurSpriteImage(water);
        }
        m_faceModel->setCurRenderType(RenderConditioner);
        m_faceModel->setCanvasPen(kConditionerPen, engine::Vec2::ZERO, kConditionerPenSize);
        engine::Touch* touch = event ? event->touch : nullptr;
        // The touch that opens the bottle also begins a stroke, which onScrollItemTouchEnd closes
        // with the same touch. Later strokes begin in onDrawLayerTouchAble.
        m_faceModel->doCanvasTouchBegan(touch);
        activateHand("conditioner", touch);
        Common::sound().play(kPickSound);
    }
    bottle->setUserTag(-1.0f);
}

void P003::pickCreamBrush(Tool& tool)
{
    KTSprite* box = getPageSprite(tool.page, "box" + tool.subMode);
    KTSprite* previous = m_selectedCreamBox;
    if (previous) {
        restoreBaseNodeStatus(previous, kBackSec);
        m_selectedCreamBox = nullptr;
    }
    // Touching the brush of the box that is already up leaves that box lowered, since it was
    // restored just above. Another brush raises its own box instead.
    if (!box || box == previous) return;
    m_selectedCreamBox = box;
    runActionMoveAndRotate(box);
    if (engine::Node* shadow = getToolShadow(box)) shadow->setVisible(false);
}

void P003::restoreShampoo()
{
    // An empty bubble name means no bottle has been picked yet, so there is nothing to put back.
    if (m_faceModel->getBubbleName().empty()) return;
    // The bottle is found through the last bubble name, not through the selection, so this also
    // works after the selection was cleared. A bottle already at rest is simply restored again.
    KTSprite* bottle = getPageSprite(0, "conditioner" + m_faceModel->getBubbleName());
    if (bottle) {
        bottle->stopAllActions();
        bottle->loadSpriteTexture(
            MUtils::newImageFilePath(kShampooClosed, m_faceModel->getBubbleName()), false, true);
        restoreBaseNodeStatus(bottle, kBackSec);
    }
    m_selectedShampoo = nullptr;
}

void P003::restoreConditioner()
{
    KTSprite* bottle = getPageSprite(1, "shampoo_close");
    if (bottle) {
        bottle->loadSpriteTexture(kConditionerClosed, false, true);
        // Undoes the change made to the user string on opening; a string that already says "close"
        // is left as it is.
        std::string user = bottle->getUserString();
        KTUtils::replace(user, "open", "close");
        bottle->setUserString(user);
        bottle->stopAllActions();
        restoreBaseNodeStatus(bottle, kBackSec);
    }
    // Cleared even when the bottle was not found, so the next pick opens it instead of trying to
    // close it.
    m_conditionerOpen = false;
}

// ---------------------------------------------------------------------------------------------
bool P003::onScrollItemTouchAble(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    if (!tool || m_cukePlaced || !ToolMenu::isTouchShown(node, event)) return false;
    commonCheck();
    // The touch must be stored before the timer is set up, because the timer callback takes it
    // from there. Passing null is allowed and leaves the timer without a touch.
    holdTouch(event ? event->touch : nullptr);
    if (tool->mode == "kettle" && tool->subMode == "shampoo") {
        restoreShampoo();
    } else if (tool->mode == "kettle" && tool->subMode == "conditioner") {
        restoreConditioner();
        if (m_kelp && !m_kelp->isVisible()) {
            m_faceModel->setHairStatus(2);
            showComb(true);
        }
    } else if (tool->mode == "kelp") {
        restoreConditioner();
    } else if (tool->mode == "creambrush") {
        pickCreamBrush(*tool);
    }
    // Bottles return here, ahead of the common clean-up and the timer. The clean-up would close
    // the bottle that was just opened.
    if (tool->mode == "shampoo") {
        pickShampoo(*tool, event);
        return true;
    }
    if (tool->mode == "conditioner") {
        pickConditioner(*tool, event);
        return true;
    }
    // Taking any other tool puts both bottles away and ends the use of the hand.
    restoreShampoo();
    restoreConditioner();
    deactivateHand();
    // The user tag holds the drag state: -1 means pressed and waiting, 1 means lifted and
    // dragging.
    tool->node->setUserTag(-1.0f);
    engine::Touch* touch = m_heldTouch;
    // A tool held still is lifted when this delay runs out; an upward drag can lift it sooner
    // through the move handler.
    ToolParts::runDragTimer(tool->node, kDragDelaySec, kTagDragTimer,
                            [this, node, touch] { onScrollItemDragActionTimer(node, touch); });
    return true;
}

void P003::onScrollItemDragActionTimer(engine::Node* node, engine::Touch* touch)
{
    Tool* tool = findTool(node);
    // Both the timer and an upward drag come here. Whichever is first sets the tag to 1, and the
    // second call stops at this test.
    if (!tool || tool->node->getUserTag() == 1.0f) return;
    tool->node->setUserTag(1.0f);
    tool->node->setLocalZOrder(tool->node->getSavedZOrder() + kZLifted);
    if (tool->mode == "shampoo") {
        // A bottle that was just put down by the same press has no selection left and must not
        // bring the hand back.
        if (m_selectedShampoo) {
            m_faceModel->setHairStatus(1);
            m_faceModel->setBubbleName(tool->subMode);
            activateHand("shampoo" + tool->subMode, touch);
            m_faceModel->setDrawingOffset(engine::Vec2::ZERO);
        }
    } else if (tool->mode != "conditioner") {
        // Shifts the tool from the finger, in the coordinates of its parent. Modes without an
        // entry keep the zero offset of a default vector.
        engine::Vec2 offset;
        if (tool->mode == "maskbrush")
            offset = engine::Vec2(-35.0f, 45.0f);
        else if (tool->mode == "tweezers")
            offset = engine::Vec2(-40.0f, 24.0f);
        else if (tool->mode == "pouchbrush")
            offset = engine::Vec2(-40.0f, 25.0f);
        else if (tool->mode == "creambrush")
            offset = engine::Vec2(-20.0f, 45.0f);
        // For a mask brush at (100, 50) and a finger at (300, 400), the goal is (265, 445), so the
        // tool moves by (165, 395). Without a touch it stays in place but still counts as lifted.
        if (touch && tool->node->getParent()) {
            const engine::Vec2 at =
                tool->node->getParent()->convertToNodeSpace(touch->getLocation());
            // A move by the distance, not to the point: the finger may go on while the tool
            // lifts, and the steps it makes meanwhile add to the lift instead of being lost.
            tool->node->runAction(
                engine::MoveBy::create(kDragDelaySec, at + offset - tool->node->getPosition()));
        }
        Common::sound().play(kPickSound);
        // The brush and the effect are set up before the canvas is told that the stroke begins.
        setSpriteBrush(*tool);
        setSpriteEffect(*tool);
        if (tool->shadow) tool->shadow->setVisible(false);
        m_faceModel->doCanvasTouchBegan(touch);
    }
    if (tool->shadow) tool->shadow->setVisible(false);
    // Keeps the tool row from scrolling under the drag; onScrollItemTouchEnd resumes it.
    if (m_scrollLayer) m_scrollLayer->pauseScroll();
    countChoice();
}

engine::Vec2 P003::drawPointWorld(const Tool& tool) const
{
    // Falls back to the tool itself where no draw point was made, as for the cucumber pieces.
    return tool.draw ? MUtils::getWorldPosition(tool.draw) : MUtils::getWorldPosition(tool.node);
}

// Returns true only while a lifted tool is being dragged. Bottles give false throughout, since the
// hand moves in their place.
bool P003::onScrollItemWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    if (!tool || !event || m_cukePlaced) return false;
    engine::Touch* touch = event->touch;
    const float tag = tool->node->getUserTag();
    if (tag == -1.0f) {
        // While the movement is still small enough to count as a click, nothing is stopped or
        // lifted.
        if (event->isClick()) return false;
        // Bottles are left out because stopping their actions would end the rocking of an open
        // one.
        if (tool->mode != "shampoo" && tool->mode != "conditioner") tool->node->stopAllActions();
        if (event->isDragOutUp(30.0f, 50.0f, 10.0f)) onScrollItemDragActionTimer(node, touch);
        return false;
    }
    // Comparing the tag exactly is fine, as it is only set from the literals -1 and 1. Any other
    // value means no press is under way.
    if (tag != 1.0f) return false;
    if (tool->mode == "shampoo" || tool->mode == "conditioner") {
        // False after a press that put the bottle down: there is no hand to work with, so the drag
        // does nothing.
        if (!m_handActive) return false;
        moveHandTo(touch);
        m_faceModel->eyeClose();
        if (tool->mode == "shampoo") {
            m_faceModel->addHairBubble(touch);
        } else {
            m_faceModel->doCanvasTouchMoved(touch);
            m_faceModel->setUsedConditioner(true);
            m_faceModel->playConditionerSound(touch);
        }
        playSpriteSound(*tool);
        return false;
    }
    if (touch) {
        // The distance from finger to draw point, both in page coordinates: a point at (330, 470)
        // and a finger at (300, 400) give (30, 70). It is measured again on each move, before
        // drawing, so the stroke follows the tool's point even while the tool is still lifting.
        const engine::Vec2 offset =
            convertToNodeSpace(drawPointWorld(*tool)) - convertToNodeSpace(touch->getLocation());
        m_faceModel->setDrawingOffset(offset);
    }
    m_faceModel->doCanvasTouchMoved(touch);
    dealSpriteEvent(*tool, touch);
    playSpriteSound(*tool);
    if (!KTUtils::startWith(tool->node->getName(), "cuke")) m_faceModel->eyeClose();
    return true;
}

void P003::onScrollItemTouchEnd(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    if (!tool) return;
    engine::Touch* touch = event ? event->touch : nullptr;
    if (tool->mode == "shampoo") {
        // The hand fades only after a real drag. After a mere click it stays visible, showing that
        // the bottle is in use.
        if (m_hand && tool->node->getUserTag() == 1.0f) m_hand->runActionFadeOut(kHandFadeSec);
    } else if (tool->mode == "conditioner") {
        m_faceModel->doCanvasTouchEnded(touch);
        if (m_hand && tool->node->getUserTag() == 1.0f) m_hand->runActionFadeOut(kHandFadeSec);
    } else {
        endDrag(*tool, event);
    }
    // Must come after the tests above, which still need to see the value 1. For the other tools
    // endDrag handles the tag.
    if (tool->mode == "shampoo" || tool->mode == "conditioner") tool->node->setUserTag(-1.0f);
    if (m_scrollLayer && m_scrollLayer->isScrollPaused()) m_scrollLayer->resumeScroll();
    holdTouch(nullptr);
}

void P003::endDrag(Tool& tool, KTTouchEvent* event)
{
    KTSprite* node = tool.node;
    // Stops a lift or hop that is still running, so it cannot work against the restore that
    // follows.
    node->stopAllActions();
    if (node->getUserTag() == 1.0f) {
        restoreBaseNodeStatus(node, kBackSec);
        startTipAction(m_currentPage + 1, -1, 0.0f);
        m_faceModel->eyeOpen();
        m_faceModel->doCanvasTouchEnded(event ? event->touch : nullptr);
        resetSpriteEffect(tool);
        // Read before the flag is cleared on the next line. The sponge leaves water drops after
        // every drag, the steamer only if it was used.
        const bool steamed = tool.mode == "steamer" && m_steamerUsed;
        if (tool.mode == "steamer") m_steamerUsed = false;
        if (tool.mode == "sponge" || steamed) m_faceModel->addWaterRandom(3);
        node->setUserTag(-1.0f);
        return;
    }
    // The tool was never lifted, so it returns in no time and the hop below starts from its
    // resting place. The hop goes up 20 and down 20, so it ends there too.
    restoreBaseNodeStatus(node, 0.0f);
    if (event && event->isClick()) {
        node->runAction(engine::Sequence::create(
            {engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, kJumpHeight)),
             engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, -kJumpHeight))}));
        Common::sound().play(kPickSound);
        startTipAction(m_currentPage + 1, -1, 0.0f);
    }
}

void P003::onScrollItemClick(engine::Node* node, KTTouchEvent* /*event*/)
{
    Tool* tool = findTool(node);
    // The throttle goes by node name with 1000 ms, so quick clicks on one flower are dropped
    // without blocking another.
    if (!tool || !KTUtils::canClick(node->getName().c_str(), kClickThrottleMs)) return;
    commonCheck();
    if (tool->mode == "flower") chooseFlower(*tool);
    if (tool->mode == "water") onBasinClick();
    startTipAction(m_currentPage + 1, -1, 0.0f);
    countChoice();
}

std::string P003::flowerLayerName(const std::string& key)
{
    // Turns a sub-mode such as "2" into the number 2. Text that does not start with a number gives
    // 0.
    return KTUtils::createFileName("flower", std::atoi(key.c_str()), 3, "");
}

void P003::chooseFlower(Tool& tool)
{
    KTLayerJson* layout = getPageLayout(tool.page);
    if (!layout) return;
    // The old layer is hidden even if the same flower is chosen again; in that case it is shown
    // once more at the end and its petals start over.
    if (!m_flowerKey.empty()) {
        if (engine::Node* old = layout->getSubNode(flowerLayerName(m_flowerKey)))
            old->setVisible(false);
    }
    m_flowerKey = tool.subMode;
    engine::Node* flowers = layout->getSubNode(flowerLayerName(m_flowerKey));
    if (!flowers) return;
    // Converted to the space of the flower layer because the petals are placed as its children.
    // Without a steamer they start from the origin of that layer.
    const engine::Vec2 steamerAt =
        m_steamer ? MUtils::getNodePosition(m_steamer, flowers) : engine::Vec2::ZERO;
    for (engine::Node* child : flowers->getChildren()) {
        KTBase* petal = convertToKTBase(child);
        if (!petal) continue;
        // Tag 1 marks a petal whose home is already saved. Saving again on a later choice would
        // record a place somewhere along its flight and the arrangement would slowly be lost.
        if (child->getTag() != 1) {
            petal->saveCurrentPosition();
            petal->saveCurrentRotation();
            child->setTag(1);
        } else {
            child->stopAllActions();
        }
        const engine::Vec2 home = petal->getSavedPosition();
        const float turn = petal->getSavedRotation();
        // Each petal begins 100 units above the steamer's position, whatever its home is.
        child->setPosition(steamerAt + engine::Vec2(0.0f, 100.0f));
        auto wander = engine::RepeatForever::create(engine::Sequence::create(
            {engine::Spawn::create(
                 {engine::MoveBy::create(1.0f, engine::Vec2(KTUtils::randomInt(10) - 5.0f,
                                                            KTUtils::randomInt(10) - 5.0f)),
                  engine::RotateBy::create(1.0f, KTUtils::randomInt(10) - 5.0f)}),
             engine::Spawn::create(
                 {engine::MoveTo::create(1.0f, home), engine::RotateTo::create(1.0f, turn)})}));
        child->runAction(engine::Sequence::create({engine::MoveTo::create(0.5f, home), wander}));
    }
    flowers->setVisible(true);
    Common::sound().play("Spa:spa_005");
}

void P003::onBasinClick()
{
    if (m_maskSponge) {
        m_maskSponge->runAction(engine::Sequence::create(
            {engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, kJumpHeight)),
             engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, -kJumpHeight))}));
    }
    if (const Tool* basin = findTool(m_basin)) {
        // A spray that is still running is left alone, so repeated clicks do not cut it short and
        // restart it.
        if (basin->particle && !basin->particle->isActive()) basin->particle->resetSystem();
    }
    Common::sound().play(kPickSound);
}

// ---------------------------------------------------------------------------------------------
bool P003::onPotTouchAble(engine::Node* pot, KTTouchEvent* event)
{
    auto* brush = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (!brush || !event || !event->touch || !ToolMenu::isTouchShown(pot, event)) return false;
    // The wider touch area must be set before the touch is handed over, since the finger is on the
    // pot and not on the brush.
    brush->setCustomizeTouchRect(kPotTouchRect, false);
    // From here the brush runs through its own press, timer and drag, as if it had been touched
    // directly.
    brush->touchBegan(event->touch, nullptr);
    return true;
}

void P003::onPotTouchMoved(engine::Node* pot, KTTouchEvent* event)
{
    auto* brush = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (brush && event && event->touch) brush->touchMoved(event->touch, nullptr);
}

void P003::onPotTouchEnd(engine::Node* pot, KTTouchEvent* event)
{
    auto* brush = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (!brush) return;
    const Tool* tool = findTool(pot);
    engine::Node* empty = brush->getChildByName("empty");
    // A click on the bowl fills the brush only while the empty picture is showing; a drag from the
    // bowl does not fill it.
    if (tool && tool->mode == "maskbowl" && event && event->isClick() && empty &&
        empty->isVisible()) {
        loadMaskBrush(brush);
        pot->runAction(engine::Sequence::create(
            {engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, kJumpHeight)),
             engine::MoveBy::create(kJumpSec, engine::Vec2(0.0f, -kJumpHeight))}));
    }
    // The brush gets its end before the touch area is reset, so it finishes the drag under the
    // same conditions it began with.
    if (event && event->touch) brush->touchEnded(event->touch, nullptr);
    brush->cancelCustomizeTouchRect();
}

void P003::loadMaskBrush(KTSprite* brush)
{
    // The colour key comes from the brush, not the bowl. Hiding the empty picture marks the brush
    // as filled, so further clicks on the bowl change nothing.
    const Tool* tool = findTool(brush);
    if (tool) m_maskColorKey = tool->subMode;
    if (engine::Node* empty = brush->getChildByName("empty")) empty->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
bool P003::onDrawLayerTouchAble(engine::Node* /*node*/, KTTouchEvent* event)
{
    // The layer takes touches only while a bottle has made the hand active.
    if (!m_handActive || !m_hand || !event) return false;
    holdTouch(event->touch);
    moveHandTo(event->touch);
    m_hand->stopAllActions();
    m_hand->runActionFadeIn(kHandFadeSec);
    const std::string& user = m_hand->getUserString();
    if (KTUtils::startWith(user, "conditioner")) {
        // The conditioner drawing state is set up again for each press, because the stroke needs
        // its own sprite, render type and pen whatever was drawn before.
        m_faceModel->clearRenderData();
        if (KTSprite* water = m_faceModel->getSpriteCloneByRenderType(RenderConditioner))
            m_faceModel->setCurSpriteImage(water);
        m_faceModel->setCurRenderType(RenderConditioner);
        m_faceModel->setCanvasPen(kConditionerPen, engine::Vec2::ZERO, kConditionerPenSize);
        m_faceModel->doCanvasTouchBegan(event->touch);
    } else if (KTUtils::startWith(user, "shampoo")) {
        // Clears any offset left by a dragged tool, so that shampoo is applied at the finger
        // itself.
        m_faceModel->setDrawingOffset(engine::Vec2::ZERO);
    }
    return true;
}

bool P003::onDrawLayerWillMoveTo(engine::Node* /*node*/, KTTouchEvent* event)
{
    if (!m_handActive || !event) return false;
    moveHandTo(event->touch);
    // With no hand the string is empty and neither branch runs.
    const std::string& user = m_hand ? m_hand->getUserString() : std::string();
    if (KTUtils::startWith(user, "conditioner")) {
        m_faceModel->doCanvasTouchMoved(event->touch);
        m_faceModel->setUsedConditioner(true);
        m_faceModel->playConditionerSound(event->touch);
    } else if (KTUtils::startWith(user, "shampoo")) {
        m_faceModel->addHairBubble(event->touch);
        m_faceModel->eyeClose();
    }
    return false; // the layer itself stays
}

void P003::onDrawLayerTouchEnd(engine::Node* /*node*/, KTTouchEvent* event)
{
    // The conditioner stroke is closed whether or not an event came with it; the canvas then gets
    // a null touch.
    if (m_hand && KTUtils::startWith(m_hand->getUserString(), "conditioner"))
        m_faceModel->doCanvasTouchEnded(event ? event->touch : nullptr);
    if (m_hand) {
        m_hand->stopAllActions();
        // The hand fades but stays active, so the next press on the layer brings it back without
        // picking the bottle again.
        m_hand->runActionFadeOut(kHandFadeSec);
    }
    restoreBaseNodeStatus(m_drawLayer, 0.0f);
    holdTouch(nullptr);
}
