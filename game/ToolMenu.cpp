/*
 * Builds the paged tool menu at the bottom of a screen, runs the hint on the next button and
 * supplies helpers for the tools on the pages. ToolMenu::build goes from the outside in: a layer
 * in the owner, then one slot per page holding its layout, then the scroll layer that takes the
 * slots as items, and last the track bar tied to it. The slots are found again later by their
 * name, which is how a touch is tested against the part of a page that shows. ArrowHint makes its
 * node once and reuses it, while the ToolParts functions keep no state between calls.
 */
#include "game/ToolMenu.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTTouchEvent.h"
#include "framework/touch/KTTrackBar.h"
#include "game/MUtils.h"

#include <algorithm>

namespace {

constexpr float kTrackBarScale = 0.6f;
constexpr float kTrackBarSpacing = 10.0f;
constexpr float kTrackBarY = 10.0f;
constexpr float kArrowStepSec = 0.1f;

} // namespace

std::string ToolMenu::pageFile(const char* prefix, int page)
{
    return KTUtils::createFileName(prefix, page, 3, ".json");
}

// Climbs from the node through its parents to the first one named kSlotName and tests the point in
// that slot's own space, so scrolling needs no extra arithmetic. Only x is compared: with a slot
// 640 wide, x = -34 is cut away and x = 600 is shown, at whatever height the touch lies.
bool ToolMenu::isShownAt(const engine::Node* node, const engine::Vec2& world)
{
    for (const engine::Node* at = node; at; at = at->getParent()) {
        if (at->getName() != kSlotName) continue;
        const engine::Vec2 inSlot = at->convertToNodeSpace(world);
        return inSlot.x >= 0.0f && inSlot.x <= at->getContentSize().width;
    }
    return true;
}

bool ToolMenu::isTouchShown(const engine::Node* node, const KTTouchEvent* event)
{
    if (!event || !event->touch) return true;
    return isShownAt(node, event->touch->getLocation());
}

KTLayerJson* ToolMenu::getPage(int page) const
{
    // Pages count from 0 here but from 1 in the file names, so getPage(0) is the layout read from
    // file 001. A valid index can still give null, for a layout that could not be read.
    if (page < 0 || page >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[page];
}

bool ToolMenu::build(engine::Node* owner, int zOrder, const char* prefix, int pageCount,
                     const engine::Vec2& visibleOrigin, const engine::Size& visibleSize,
                     bool startAtMin)
{
    m_layer = KTLayer::create();
    if (!owner || !m_layer) return false;
    m_layer->setName(kLayerName);
    m_layer->setIgnoreAnchorPointForPosition(false);
    m_layer->setAnchorPoint(engine::Vec2::ZERO);
    m_layer->setContentSize(engine::Size(visibleSize.width, kMenuHeight));
    m_layer->setPosition(visibleOrigin);
    owner->addChild(m_layer, zOrder);

    if (KTSprite* bar = KTSprite::create(kBottomBarFile)) {
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        bar->setPosition(visibleSize.width / 2.0f, 0.0f);
        m_layer->addChild(bar);
    }

    std::vector<KTScrollItem*> items;
    for (int page = 1; page <= pageCount; ++page) {
        KTLayerJson* layout = KTLayerJson::create(pageFile(prefix, page));
        if (!layout) engine::logDebug("ToolMenu::build", "no tool page " + pageFile(prefix, page));
        // Each page lies centred in a slot of the visible width, so its tools keep their
        // design places on every screen shape. The scroll layer places a slot by its anchor.
        KTLayer* slot = KTLayer::create();
        if (!slot) continue;
        slot->setName(kSlotName);
        slot->setAnchorPoint(engine::Vec2::ZERO);
        slot->setContentSize(engine::Size(visibleSize.width, kMenuHeight));
        // The clip reaches from one screen height below the slot's origin to two above it, so only
        // the sides cut: with a visible height of 1024 it spans y from -1024 to 2048. A tool
        // lifted far out of the menu therefore stays visible.
        slot->setClipArea(engine::Rect(0.0f, -visibleSize.height, visibleSize.width,
                                       3.0f * visibleSize.height),
                          false);
        if (layout) {
            // The shared bar added to m_layer above already serves every page, so a page's own bar
            // is hidden to keep it from being drawn a second time and scrolling along.
            if (engine::Node* bar = layout->getSubNode("bottomBar")) bar->setVisible(false);
            layout->setAnchorPoint(engine::Vec2::ZERO);
            // Half the difference in width goes to each side: a visible width of 1024 puts the
            // page at x = 128, and one of 640 at x = -64, where the slot cuts 64 units off both
            // edges.
            layout->setPosition((visibleSize.width - kPageWidth) / 2.0f, 0.0f);
            slot->addChild(layout);
        }
        m_pages.push_back(layout);
        if (KTScrollItem* item = KTScrollItem::create(slot, visibleSize.width, kMenuHeight))
            items.push_back(item);
    }

    m_scrollLayer = KTHScrollLayer::create();
    if (!m_scrollLayer) return false;
    const engine::Rect scrollRect(0.0f, 0.0f, visibleSize.width, kMenuHeight);
    m_scrollLayer->setPageMode(true);
    m_scrollLayer->initWithItems(items, scrollRect, nullptr, false, 255,
                                 engine::Color3B(255, 255, 255), true, false, false, 0.0f, 0.0f);
    m_scrollLayer->setTouchSwallowsTouches(false);
    // Above the face, whatever the face's children do with their z orders.
    m_scrollLayer->setGlobalZOrder(1.0f);
    m_layer->addChild(m_scrollLayer);
    if (startAtMin) m_scrollLayer->setPositionX(m_scrollLayer->getMinPosition());

    m_trackBar = KTTrackBar::create();
    // The track bar is optional: without it the build still succeeds and getTrackBar() returns
    // null, so callers must check.
    if (m_trackBar) {
        m_trackBar->setSpriteFile("dotGray.png", "dotWhite.png", kTrackBarScale, kTrackBarSpacing);
        m_trackBar->setCount(pageCount);
        m_trackBar->setPosition(visibleSize.width / 2.0f, kTrackBarY);
        m_layer->addChild(m_trackBar, 1);
        m_scrollLayer->setPageChangedTrackbar(m_trackBar);
        m_trackBar->setSelectIndex(0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
void ArrowHint::update(KTButton* nextButton, const char* nodeName, bool shown)
{
    if (!nextButton) return;
    if (!m_node) {
        m_node = engine::Node::create();
        if (!m_node) return;
        m_node->setName(nodeName);
        nextButton->addChild(m_node);
        // The particle is tied to m_node rather than to the button, so moving the node along the
        // curve carries the stars with it. It is stopped at once, because the first call may be
        // one that hides the hint.
        m_particle = MUtils::createParticle(nextButton, m_node, kParticleFile, true,
                                            engine::Vec2::ZERO, 0.0f);
        if (m_particle) m_particle->stopSystem();
    }
    // Done for both outcomes: a repeated call with `shown` true would otherwise run a second
    // endless curve on top of the first.
    m_node->stopAllActions();
    if (!shown) {
        if (m_particle) m_particle->stopSystem();
        return;
    }
    // Only a curve the file really has, and only one that takes time, runs for ever.
    const auto curves = KTUtils::readBezierActionPlist(kCurveFile, kArrowStepSec, true);
    const MUtils::MovementList* first = MUtils::curveAt(curves, 0);
    // This check comes before the particle starts, so a missing or empty curve does not set off
    // stars that stand still.
    if (!first || first->empty()) {
        engine::logDebug("ArrowHint::update", std::string("no curve in ") + kCurveFile);
        return;
    }
    if (m_particle) m_particle->resetSystem();
    MUtils::runCurve(m_node, *first, true);
}

// ---------------------------------------------------------------------------------------------
namespace ToolParts {

const std::string& UserModes::subMode(size_t index) const
{
    // The result is a reference, so an index past the end needs a string that outlives the call;
    // the static one serves them all.
    static const std::string kNone;
    return index < subModes.size() ? subModes[index] : kNone;
}

bool UserModes::hasSubMode(const std::string& name) const
{
    return std::find(subModes.begin(), subModes.end(), name) != subModes.end();
}

// Cuts at each colon; the first piece becomes the mode and the rest sub-modes. "brush:red:big"
// gives mode "brush" and sub-modes "red" and "big". Without a colon the whole string is the mode.
// Empty pieces are kept, so "brush:" has one empty sub-mode and the positions used by subMode() do
// not shift.
UserModes splitUserString(const std::string& userString)
{
    UserModes modes;
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t colon = userString.find(':', start);
        std::string part = userString.substr(start, colon == std::string::npos ? std::string::npos
                                                                                : colon - start);
        if (first) modes.mode = std::move(part);
        else modes.subModes.push_back(std::move(part));
        first = false;
        if (colon == std::string::npos) break;
        // After a colon at the very end, start equals the string's length, which substr accepts
        // and answers with an empty piece.
        start = colon + 1;
    }
    return modes;
}

void holdTouch(engine::Touch*& held, engine::Touch* touch)
{
    if (touch == held) return;
    // The new touch is retained before the old one is released, and `held` changes last, so it
    // does not point at a touch without a reference. Each touch held must be let go by a later
    // call, with null if no other follows.
    if (touch) touch->retain();
    if (held) held->release();
    held = touch;
}

void runDragTimer(KTSprite* node, float delaySec, int tag, const std::function<void()>& fire)
{
    if (!node) return;
    auto* timer = engine::Sequence::create(
        {engine::DelayTime::create(delaySec), engine::CallFunc::create(fire)});
    if (!timer) return;
    // The tag lets the caller stop this timer alone, leaving the node's other actions running.
    timer->setTag(tag);
    node->runAction(timer);
}

engine::Node* addDrawPoint(KTSprite* tool, const engine::Vec2& at)
{
    engine::Node* draw = tool ? engine::Node::create() : nullptr;
    if (!draw) return nullptr;
    draw->setName("draw");
    draw->setPosition(at);
    tool->addChild(draw);
    return draw;
}

engine::ParticleSystem* addParticle(KTLayerJson* layout, KTSprite* tool, engine::Node* target,
                                    const char* file, const engine::Vec2& at)
{
    if (!layout || !tool || !file) return nullptr;
    engine::Node* follow = target;
    // The target is followed directly only when `at` is zero. With a target and at = (10, 0), the
    // particle follows a new child of the tool placed at (10, 0) in the tool's space, and the
    // target is not used.
    if (!follow || at != engine::Vec2::ZERO) {
        follow = engine::Node::create();
        if (!follow) return nullptr;
        follow->setPosition(at);
        tool->addChild(follow);
    }
    engine::ParticleSystem* particle =
        MUtils::createParticle(layout, follow, file, true, engine::Vec2::ZERO, 0.0f);
    if (particle) particle->stopSystem();
    return particle;
}

// Both moves are relative, so the node ends where it began only if the sequence runs through. With
// the default values it rises 20 in 0.3 s and is back after 0.6 s; stopping its actions midway
// leaves it at the height reached.
void jump(engine::Node* node, float height, float seconds)
{
    if (!node) return;
    node->runAction(engine::Sequence::create({engine::MoveBy::create(seconds, engine::Vec2(0.0f, height)),
                                              engine::MoveBy::create(seconds, engine::Vec2(0.0f, -height))}));
}

} // namespace ToolParts
