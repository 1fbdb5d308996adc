// The makeup page's tools: their set-up from the nine tool pages, picking, dragging and
// releasing them, the pots (bottles and boxes) that hand their touches to a tool, the
// choosers of eyes and hair, and painting through the draw layer with the last tool.
#include "game/P004.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTVScrollLayer.h"
#include "game/Common.h"
#include "game/face/FaceModel.h"

namespace {

constexpr const char* kChooseSound = "Common:choose_01";
constexpr const char* kCottonStar = "particles/spa_star_001.plist";
constexpr const char* kMakeupStar = "particles/makeup_star_01.plist";
constexpr const char* kPowderDust = "particles/makeup_11.plist";
constexpr long kClickThrottleMs = 1000;
// How long the last tool takes to reach the finger when painting starts on the draw layer.
constexpr float kPaintMoveSec = 0.1f;

// The size test comes first because the subtraction is unsigned and would wrap for a shorter text.
// For "eyeBox_open" and "_open" the comparison starts at 11 - 5 = 6.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
P004::Tool* P004::addTool(int page, KTLayerJson* layout, KTSprite* node, engine::Node* shadow,
                          const engine::Vec2* draw, const char* particle)
{
    // A null node gives null and adds nothing, so callers can pass on a failed lookup and test the
    // result.
    if (!node) return nullptr;
    Tool tool;
    tool.node = node;
    tool.page = page;
    // The node's user string in the layout decides the modes, and with them which branches the
    // touch handlers take.
    tool.modes = ToolParts::splitUserString(node->getUserString());
    tool.shadow = shadow;
    if (draw) tool.draw = ToolParts::addDrawPoint(node, *draw);
    if (particle) tool.particle = ToolParts::addParticle(layout, node, node, particle, engine::Vec2::ZERO);
    ToolParts::hookTouches(node, this, &P004::onScrollItemTouchAble, &P004::onScrollItemWillMoveTo,
                           &P004::onScrollItemTouchEnd);
    // Records the resting state that restoreBaseNodeStatus brings back after a drag or a tap.
    saveBaseNodeStatus(node);
    m_tools.push_back(tool);
    // The entry was copied into the list, so later changes must go through this pointer. It holds
    // only until the list has to reallocate.
    return &m_tools.back();
}

// A tool missing from the layout is logged and gives null, which lets initToolPage skip its pots
// as well. A missing shadow is no obstacle: the tool is added without one.
P004::Tool* P004::addNamedTool(int page, KTLayerJson* layout, const std::string& name,
                               const char* shadow, const engine::Vec2* draw, const char* particle)
{
    KTSprite* node = layout->getSubSprite(name);
    if (!node) {
        engine::logDebug("P004::addTool", "no tool " + name + " on page " + std::to_string(page + 1));
        return nullptr;
    }
    // A shadow is the tool's own child where it has one, else a node of the page.
    engine::Node* shade = nullptr;
    if (shadow) {
        shade = node->getChildByName(shadow);
        if (!shade) shade = layout->getSubNode(shadow);
    }
    return addTool(page, layout, node, shade, draw, particle);
}

// The brushes in the numbered boxes of pages 4 to 6: box stem + NN holds "brush_NN" and its
// shadow "brushShadow_NN"; the box is the brush's pot.
void P004::addBoxedTools(int page, KTLayerJson* layout, const char* stem, int count,
                         const engine::Vec2& draw, const char* particle)
{
    for (int i = 1; i <= count; ++i) {
        KTSprite* box = layout->getSubSprite(KTUtils::createFileName(stem, i, 2, ""));
        // A missing box is skipped and the numbering goes on, so a gap doesn't cut off the boxes
        // after it.
        if (!box) continue;
        auto* brush = dynamic_cast<KTSprite*>(box->getChildByName(KTUtils::createFileName("brush_", i, 2, "")));
        engine::Node* shadow = box->getChildByName(KTUtils::createFileName("brushShadow_", i, 2, ""));
        Tool* tool = addTool(page, layout, brush, shadow, &draw, particle);
        if (!tool) continue;
        // Set before addPot, which appends to the same list that this pointer points into.
        tool->box = box;
        addPot(page, layout, box->getName(), brush);
    }
}

// Makes a node pass its touches to a tool. The tool is stored as the pot's user object, where the
// three onPot handlers find it, and the pot copies the tool's modes. Nothing is added unless both
// nodes exist.
void P004::addPot(int page, KTLayerJson* layout, const std::string& name, KTSprite* tool)
{
    KTSprite* pot = layout->getSubSprite(name);
    if (!pot || !tool) return;
    Tool entry;
    entry.node = pot;
    entry.page = page;
    // Keeps the pot out of onScrollItemTouchAble, so it is never lifted itself.
    entry.pot = true;
    entry.modes = ToolParts::splitUserString(tool->getUserString());
    pot->setUserObject(tool);
    ToolParts::hookTouches(pot, this, &P004::onPotTouchAble, &P004::onPotTouchMoved,
                           &P004::onPotTouchEnd);
    saveBaseNodeStatus(pot);
    m_tools.push_back(entry);
}

// A box is two nodes, closed and open, that take turns being visible. Both become pots so that the
// tool can be picked through either.
void P004::addBoxPots(int page, KTLayerJson* layout, const std::string& stem, KTSprite* tool)
{
    addPot(page, layout, stem + "_close", tool);
    addPot(page, layout, stem + "_open", tool);
}

// A chooser is clicked, never dragged, so it gets no drag handlers. It still needs an entry in
// m_tools, because onScrollItemClick and toggleBox look it up there for its mode and page.
void P004::addChooser(int page, KTLayerJson* layout, const std::string& name)
{
    KTSprite* node = layout->getSubSprite(name);
    if (!node) return;
    Tool tool;
    tool.node = node;
    tool.page = page;
    tool.modes = ToolParts::splitUserString(node->getUserString());
    node->setOnTouchAble(ToolMenu::isTouchShown);
    node->setOnClick([this](engine::Node* n, KTTouchEvent* e) { onScrollItemClick(n, e); });
    saveBaseNodeStatus(node);
    m_tools.push_back(tool);
}

// Pages count from 0 here. Each page's lookups go through its own layout, so the same node name
// can serve on several pages.
void P004::initToolPage(int page, KTLayerJson* layout)
{
    static const engine::Vec2 kPowderDraw(15.0f, 52.0f);
    static const engine::Vec2 kEyebrowDraw(5.0f, 5.0f);
    static const engine::Vec2 kEyeShadowDraw(20.0f, 20.0f);
    static const engine::Vec2 kEyeLinerDraw(8.0f, 45.0f);
    static const engine::Vec2 kMascaraDraw(26.0f, 175.0f);
    static const engine::Vec2 kMatteDraw(10.0f, 16.0f);
    static const engine::Vec2 kShimmerDraw(15.0f, 15.0f);
    static const engine::Vec2 kLipMatteDraw(36.0f, 146.0f);
    static const engine::Vec2 kLipShimmerDraw(35.0f, 190.0f);
    static const engine::Vec2 kPasteDraw(14.0f, 14.0f);
    // Reserved up front: the pots and choosers keep pointers into the list while it grows.
    m_tools.reserve(m_tools.size() + 40);
    // Looked for on every page, whatever the switch below does; a page without it just gets no
    // bottle.
    if (Tool* cotton = addNamedTool(page, layout, "cotton", "cottonShadow", nullptr, kCottonStar))
        addPot(page, layout, "cleanBottle", cotton->node);
    switch (page) {
    case 0:
        if (Tool* sponge = addNamedTool(page, layout, "sponge", "spongeShadow", nullptr, kMakeupStar))
            addBoxPots(page, layout, "foundationBox", sponge->node);
        if (Tool* powder = addNamedTool(page, layout, "powderBrush", "brushShadow", &kPowderDraw, kPowderDust))
            addBoxPots(page, layout, "powderBox", powder->node);
        break;
    case 1:
        // The eye box is its own control: clicking either half swaps the halves and opens or
        // closes the eye list, with no brush involved.
        addChooser(page, layout, "eyeBox_close");
        addChooser(page, layout, "eyeBox_open");
        if (Tool* brow = addNamedTool(page, layout, "eyeBrowBrush", "shadow", &kEyebrowDraw, nullptr))
            addBoxPots(page, layout, "eyeBrowBox", brow->node);
        break;
    case 2:
        if (Tool* shadow = addNamedTool(page, layout, "eyeShadowBrush", "shadow", &kEyeShadowDraw, nullptr))
            addBoxPots(page, layout, "eyeShadowBox", shadow->node);
        // This box has no open and closed halves, so toggleBox does nothing with it; the liner's
        // list is opened by a tap through showToolList.
        if (Tool* liner = addNamedTool(page, layout, "brush", "shadow", &kEyeLinerDraw, nullptr))
            addPot(page, layout, "eyeLinerBox", liner->node);
        break;
    case 3: addBoxedTools(page, layout, "mascaraBox_", 4, kMascaraDraw, nullptr); break;
    // These pages add the most entries: cotton, its bottle, five brushes and five boxes make 12,
    // well within the 40 reserved above.
    case 4: addBoxedTools(page, layout, "blusherMatte_", 5, kMatteDraw, nullptr); break;
    case 5: addBoxedTools(page, layout, "blusherBlink_", 5, kShimmerDraw, kMakeupStar); break;
    case 6:
    case 7:
        for (int i = 1; i <= 7; ++i) {
            // The shadow's name is a temporary string; its characters live until the call ends,
            // which is long enough because addNamedTool only uses them for the lookup.
            addNamedTool(page, layout,
                         KTUtils::createFileName(page == 6 ? "blusherBlink_" : "lipBlink_", i, 2, ""),
                         KTUtils::createFileName("brushShadow_", i, 2, "").c_str(),
                         page == 6 ? &kLipMatteDraw : &kLipShimmerDraw, nullptr);
        }
        break;
    case 8:
        // The comb goes by the name "eyeBox_close" in this layout, so it is renamed only after
        // addChooser has found it. The new name has neither box suffix, so toggleBox leaves it
        // alone and onScrollItemClick handles it by its mode.
        if (KTSprite* comb = layout->getSubSprite("eyeBox_close")) {
            addChooser(page, layout, "eyeBox_close");
            comb->setName("comb");
        }
        if (Tool* paste = addNamedTool(page, layout, "eyeBrowBrush", "shadow", &kPasteDraw, nullptr))
            addBoxPots(page, layout, "eyeBrowBox", paste->node);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
void P004::countChoice()
{
    ++m_chooseCount;
    if (m_chooseCount > 3) playChooseRandomSound();
}

// Sets both halves outright instead of flipping them, so closing a box that is already closed does
// no harm. A half the page doesn't have is skipped.
void P004::closeBox(int page, const std::string& stem)
{
    if (KTSprite* open = getPageSprite(page, stem + "_open")) open->setVisible(false);
    if (KTSprite* closed = getPageSprite(page, stem + "_close")) closed->setVisible(true);
}

void P004::openBox(int page, const std::string& stem)
{
    if (KTSprite* closed = getPageSprite(page, stem + "_close")) closed->setVisible(false);
    if (KTSprite* open = getPageSprite(page, stem + "_open")) open->setVisible(true);
}

// The result is true only when the box was opened. A false result can mean closed or not a box at
// all, and toggled tells the two apart.
bool P004::toggleBox(engine::Node* boxNode, bool* toggled)
{
    *toggled = false;
    const Tool* tool = findTool(boxNode);
    if (!tool) return false;
    const std::string& name = boxNode->getName();
    const bool closing = endsWith(name, "_open");
    if (!closing && !endsWith(name, "_close")) return false;
    // Cuts at the last underscore: "eyeBrowBox_open" gives "eyeBrowBox", the stem shared by both
    // halves.
    const std::string stem = name.substr(0, name.rfind('_'));
    if (closing) closeBox(tool->page, stem);
    else openBox(tool->page, stem);
    *toggled = true;
    return !closing;
}

// The pointer and its flag are always set together. Null clears both, after which
// onDrawLayerTouchAble takes no touches.
void P004::setCurDrawNode(engine::Node* tool)
{
    m_curDrawNode = tool;
    m_hasCurDrawNode = tool != nullptr;
}

// ---------------------------------------------------------------------------------------------
bool P004::onScrollItemTouchAble(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    // Pots are refused here; they have their own handlers.
    if (!tool || tool->pot || !ToolMenu::isTouchShown(node, event)) return false;
    commonCheck();
    holdTouch(event ? event->touch : nullptr);
    // The user tag holds the state of the touch: -1 while it may still be a tap or a scroll, 1
    // once the tool is lifted.
    tool->node->setUserTag(-1.0f);
    // The timer fires after this event is over, so it is given the touch kept by holdTouch.
    engine::Touch* touch = m_heldTouch;
    // Resting the finger on a tool lifts it after kDragDelaySec; onScrollItemWillMoveTo can lift
    // it sooner.
    ToolParts::runDragTimer(tool->node, kDragDelaySec, kTagDragTimer,
                            [this, node, touch] { onScrollItemDragActionTimer(node, touch); });
    if (tool->mode() == "clean") hideScrollThumb();
    // The two boxes of page 0 close as soon as a tool of another mode is touched. The box of the
    // touched tool itself is left for the tap to open or close.
    if (tool->mode() != "foundation") closeBox(0, "foundationBox");
    if (tool->mode() != "powder") closeBox(0, "powderBox");
    return true;
}

// Used both for dragging a tool and for painting on the draw layer. The order in front is counted
// from the saved one, so lifting twice doesn't raise the tool twice.
void P004::liftTool(Tool& tool, engine::Touch* touch, float seconds)
{
    KTSprite* node = tool.node;
    node->setLocalZOrder(node->getSavedZOrder() + kZLifted);
    if (touch && node->getParent()) {
        const engine::Vec2 at = node->getParent()->convertToNodeSpace(touch->getLocation()) + dragOffset(tool);
        // A move by the distance, not to the point: the finger may go on while the tool lifts,
        // and the steps it makes meanwhile add to the lift instead of being overwritten.
        if (seconds > 0.0f)
            node->runAction(engine::MoveBy::create(seconds, at - node->getPosition()));
        else node->setPosition(at);
    }
    // The brush is set here, before both callers start the stroke with doCanvasTouchBegan.
    setSpriteBrush(tool);
    setSpriteEffect(tool);
    if (tool.shadow) tool.shadow->setVisible(false);
}

// Reached from the timer or from an upward drag, whichever comes first. The tag test makes the
// second call do nothing, so a stroke begins and is counted once.
void P004::onScrollItemDragActionTimer(engine::Node* node, engine::Touch* touch)
{
    Tool* tool = findTool(node);
    if (!tool || tool->node->getUserTag() == 1.0f) return;
    tool->node->setUserTag(1.0f);
    liftTool(*tool, touch, kDragDelaySec);
    m_faceModel->doCanvasTouchBegan(touch);
    // Keeps the menu still while the finger carries the tool; onScrollItemTouchEnd resumes it.
    if (KTHScrollLayer* scroll = m_menu.getScrollLayer()) scroll->pauseScroll();
    countChoice();
}

// The point that paints: the draw point where the tool has one, else the node's own position.
// Positions are in the parent's space, so the parent does the conversion.
engine::Vec2 P004::drawPointWorld(const Tool& tool) const
{
    engine::Node* at = tool.draw ? tool.draw : tool.node;
    return at->getParent() ? at->getParent()->convertToWorldSpace(at->getPosition()) : at->getPosition();
}

void P004::followFinger(Tool& tool, engine::Touch* touch)
{
    if (touch && tool.draw) {
        // The distance from the finger to the painting point, in the page's space: a point at
        // (330, 420) with the finger at (300, 360) gives (30, 60). It must be set before the move
        // is passed on, so that the move uses the tool's current place.
        const engine::Vec2 offset =
            convertToNodeSpace(drawPointWorld(tool)) - convertToNodeSpace(touch->getLocation());
        m_faceModel->setDrawingOffset(offset);
    }
    m_faceModel->doCanvasTouchMoved(touch);
    playSpriteSound(tool);
}

// Returns true only when the tool is lifted and should follow the finger.
bool P004::onScrollItemWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    if (!tool || !event) return false;
    const float tag = tool->node->getUserTag();
    if (tag == -1.0f) {
        if (event->isClick()) return false;
        // The finger has gone too far for a tap, so the waiting lift is stopped. An upward drag
        // lifts the tool right away; any other direction leaves it in place, though a later move
        // upwards can still lift it.
        tool->node->stopAllActions();
        if (event->isDragOutUp(30.0f, 50.0f, 10.0f)) onScrollItemDragActionTimer(node, event->touch);
        return false;
    }
    if (tag != 1.0f) return false;
    followFinger(*tool, event->touch);
    return true;
}

// A touch ends in one of three ways: a lifted tool finishes its stroke and goes back, a tap
// selects the tool, and anything else, such as a scroll, only restores it.
void P004::onScrollItemTouchEnd(engine::Node* node, KTTouchEvent* event)
{
    Tool* tool = findTool(node);
    if (!tool) return;
    KTSprite* sprite = tool->node;
    sprite->stopAllActions();
    if (sprite->getUserTag() == 1.0f) {
        m_faceModel->doCanvasTouchEnded(event ? event->touch : nullptr);
        restoreBaseNodeStatus(sprite, kBackSec);
        resetSpriteEffect(*tool);
        // The tool just used becomes the one that paints when the draw layer is touched next.
        setCurDrawNode(sprite);
        sprite->setUserTag(-1.0f);
        startTipAction(m_currentPage + 1, -1, 0.0f);
        KTHScrollLayer* scroll = m_menu.getScrollLayer();
        if (scroll && scroll->isScrollPaused()) scroll->resumeScroll();
        holdTouch(nullptr);
        return;
    }
    // Put back at once, without the glide, so that the hop below starts from the resting place.
    restoreBaseNodeStatus(sprite, 0.0f);
    holdTouch(nullptr);
    if (!event || !event->isClick()) return;
    countChoice();
    setCurDrawNode(sprite);
    engine::Node* shadow = tool->shadow;
    if (shadow) shadow->setVisible(false);
    // The shadow stays hidden during the hop and returns in the last step. The lambda copies the
    // pointer because it runs after this function has returned.
    sprite->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.3f, engine::Vec2(0.0f, 20.0f)), engine::MoveBy::create(0.3f, engine::Vec2(0.0f, -20.0f)),
         engine::CallFunc::create([shadow] {
             if (shadow) shadow->setVisible(true);
         })}));
    Common::sound().play(kChooseSound);
    startTipAction(m_currentPage + 1, -1, 0.0f);
    showToolList(*tool);
}

// The eyeliner and a mascara brush show their colours on a tap, or put them away when they
// already show for this tool.
void P004::showToolList(Tool& tool)
{
    // ThumbCount stands for "no list": tools of other modes leave here without touching the list
    // that is shown.
    ScrollThumbType type = ThumbCount;
    if (tool.mode() == "eyeliner") type = ThumbEyeLiner;
    else if (tool.mode() == "mascara") type = ThumbMascara;
    if (type == ThumbCount) return;
    KTVScrollLayer* list = getThumbList(type);
    // The owner is compared too, because the mascara brushes share one list. Tapping brush 2 while
    // the list is open for brush 1 hands the list over; tapping brush 1 again puts it away.
    if (list && list == m_shownThumbs && isScrollThumbVisible() &&
        list->getUserObject() == static_cast<engine::Ref*>(tool.node)) {
        hideScrollThumb();
    } else {
        refreshScrollThumb(type, tool.node);
    }
}

// Handles the choosers: the two halves of the eye box and the comb.
void P004::onScrollItemClick(engine::Node* node, KTTouchEvent* /*event*/)
{
    Tool* tool = findTool(node);
    if (!tool || !KTUtils::canClick(node->getName().c_str(), kClickThrottleMs)) return;
    commonCheck();
    bool toggled = false;
    // Done before the list is touched, since for the eyes the new state of the box decides whether
    // the list is shown or hidden.
    const bool opened = toggleBox(node, &toggled);
    if (tool->mode() == "eye" && toggled) {
        if (opened) {
            // The list belongs to the box that is showing now.
            refreshScrollThumb(ThumbEye, getPageSprite(tool->page, "eyeBox_open"));
        } else {
            hideScrollThumb();
        }
    } else if (tool->mode() == "hair") {
        // The comb has no open state of its own, so whether the hair list is showing decides which
        // way the click goes.
        KTVScrollLayer* hair = getThumbList(ThumbHair);
        if (hair && hair == m_shownThumbs && isScrollThumbVisible()) hideScrollThumb();
        else refreshScrollThumb(ThumbHair, node);
    }
    Common::sound().play(kChooseSound);
    startTipAction(m_currentPage + 1, -1, 0.0f);
    countChoice();
}

// ---------------------------------------------------------------------------------------------
bool P004::onPotTouchAble(engine::Node* pot, KTTouchEvent* event)
{
    // Set by addPot. The pot acts only while its tool is visible.
    auto* tool = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (!tool || !event || !event->touch || !tool->isVisible() ||
        !ToolMenu::isTouchShown(pot, event))
        return false;
    // A touch on the tool itself (lying in its box) reaches the tool on its own.
    if (tool->getContentRectInWorld().containsPoint(event->touch->getLocation())) return false;
    // The touch lies outside the tool's own picture, as tested above, so the tool is given the
    // pot's area before it is offered the touch.
    tool->setCustomizeTouchRect(static_cast<KTSprite*>(pot)->getContentRectInWorld(), false);
    tool->touchBegan(event->touch, nullptr);
    return true;
}

// The tool's own handlers do the work, so a drag that starts on a pot behaves like one that starts
// on the tool.
void P004::onPotTouchMoved(engine::Node* pot, KTTouchEvent* event)
{
    auto* tool = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (tool && event && event->touch) tool->touchMoved(event->touch, nullptr);
}

void P004::onPotTouchEnd(engine::Node* pot, KTTouchEvent* event)
{
    auto* tool = dynamic_cast<KTSprite*>(pot->getUserObject());
    if (!tool) return;
    // Only a tap works the box, not a drag that lifted the tool. This must be decided before
    // touchEnded below, because the tool's end handler sets the tag back to -1.
    if (event && event->isClick() && tool->getUserTag() != 1.0f) {
        bool toggled = false;
        const bool opened = toggleBox(pot, &toggled);
        const Tool* entry = findTool(tool);
        ScrollThumbType type = ThumbCount;
        if (entry && entry->mode() == "paste") type = ThumbPaste;
        else if (entry && entry->mode() == "eyeshadow") type = ThumbEyeShadow;
        else if (entry && entry->mode() == "eyebrow") type = ThumbEyebrow;
        // A box without a list, such as the powder box, just opens or closes. Eyeliner and mascara
        // are absent because their pots don't toggle; their lists come from showToolList once the
        // tap reaches the tool.
        if (toggled && type != ThumbCount) {
            if (opened) refreshScrollThumb(type, tool);
            else hideScrollThumb();
        }
    }
    if (event && event->touch) tool->touchEnded(event->touch, nullptr);
    // Comes last, so that the tool keeps the pot's area for the whole touch and gets its own back
    // for the next.
    tool->cancelCustomizeTouchRect();
}

// ---------------------------------------------------------------------------------------------
bool P004::onDrawLayerTouchAble(engine::Node* /*node*/, KTTouchEvent* event)
{
    // Painting continues with the last tool that was tapped or dragged; until there is one, the
    // layer lets touches go.
    Tool* tool = m_hasCurDrawNode ? findTool(m_curDrawNode) : nullptr;
    if (!tool || !event || !event->touch) return false;
    if (!KTUtils::canClick("draw_layer", kClickThrottleMs)) return false;
    holdTouch(event->touch);
    countChoice();
    // Ends a hop or a glide home that may still be running, so that it doesn't pull against the
    // new lift.
    tool->node->stopAllActions();
    liftTool(*tool, event->touch, kPaintMoveSec);
    m_faceModel->doCanvasTouchBegan(event->touch);
    // The move and end handlers act on the tool only while this is set, so a refused touch can't
    // move it.
    m_drawing = true;
    return true;
}

bool P004::onDrawLayerWillMoveTo(engine::Node* /*node*/, KTTouchEvent* event)
{
    Tool* tool = m_drawing ? findTool(m_curDrawNode) : nullptr;
    if (!tool || !event || !event->touch) return false;
    if (engine::Node* parent = tool->node->getParent()) {
        // The position is set directly here, so the short glide from liftTool must stop first or
        // it would add its remaining distance on top.
        tool->node->stopAllActions();
        tool->node->setPosition(parent->convertToNodeSpace(event->touch->getLocation()) + dragOffset(*tool));
    }
    followFinger(*tool, event->touch);
    return false; // the layer itself stays
}

void P004::onDrawLayerTouchEnd(engine::Node* /*node*/, KTTouchEvent* event)
{
    // Read before the flag is cleared on the next line; the other way round no stroke would ever
    // be finished.
    Tool* tool = m_drawing ? findTool(m_curDrawNode) : nullptr;
    m_drawing = false;
    if (tool) {
        m_faceModel->doCanvasTouchEnded(event ? event->touch : nullptr);
        // The tool glides home but stays the current one, so the next touch on the layer paints
        // with it again.
        restoreBaseNodeStatus(tool->node, kBackSec);
        resetSpriteEffect(*tool);
        startTipAction(m_currentPage + 1, -1, 0.0f);
    }
    // The layer and the held touch are reset even when no stroke was under way.
    restoreBaseNodeStatus(m_drawLayer, 0.0f);
    holdTouch(nullptr);
}
