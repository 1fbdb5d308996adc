/*
 * Sets up the makeup scene and drives its idle hints, page changes, snapshots and resets. The face
 * is built first, since the draw layer is measured from it, and the menu, thumbnail layer and draw
 * layer follow. Once the transition has ended, a first run slides the menu along before a hint
 * starts; later runs start the hint at once. A page change ends the old hint, records the new page
 * and starts the next hint. Hints count pages from 1, whereas the menu and m_currentPage count
 * from 0, so 1 is added or taken off wherever the two meet.
 */
#include "game/P004.h"

#include "app/PLoader.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTVScrollLayer.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"
#include "widgets/QNPopupMenu.h"

#include <algorithm>

// Constructed during static initialisation, so the scene factory and the preload function are
// handed over without a call from this class.
static PLoader s_loader(GameNumber::Makeup, P004::createScene, P004::asyncLoadSceneResource);

// Static, so it outlives the page object: the first completed entry clears it, and later pages
// skip the slide until resetRunFlags sets it again.
bool P004::s_isFirstRun = true;
// One flag for each ScrollThumbType. Keep the number of initialisers equal to ThumbCount: an array
// element without one would start as false.
std::array<bool, P004::ThumbCount> P004::s_isThumbFirstRun{{true, true, true, true, true, true, true}};

namespace {

constexpr const char* kSoundSection = "Makeup";
constexpr float kFirstSlideSec = 1.0f;
constexpr const char* kArrowNodeName = "node1";
constexpr const char* kTipParticle = "particles/magic.plist";

} // namespace

void P004::resetRunFlags()
{
    s_isFirstRun = true;
    s_isThumbFirstRun.fill(true);
}

// ---------------------------------------------------------------------------------------------
engine::Scene* P004::createScene(void* data)
{
    return createPageScene<P004>(data);
}

// Menu files are numbered 1 to 9 here, although getPage later counts the same pages 0 to 8.
void P004::asyncLoadSceneResource()
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    preload->asyncPreload(kModelLayout, nullptr, PreloadCallback());
    for (int page = 1; page <= kPageCount; ++page)
        preload->asyncPreload(ToolMenu::pageFile(kPagePrefix, page), nullptr, PreloadCallback());
}

P004::~P004()
{
    // m_heldTouch is retained while a tool is picked, so a page destroyed in mid-drag has to give
    // it up here.
    holdTouch(nullptr);
}

// Fails when the base page or the face model fails. The menu, by contrast, may be missing:
// initScrollMenu just returns, and the other methods test the scroll layer or page layout for
// null.
bool P004::init()
{
    if (!PBase::init()) return false;
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
    // Must come before initDrawLayer, which reads the face rectangle from m_faceModel without a
    // null check.
    if (!initFaceModel()) return false;
    initScrollMenu();
    initThumbLayer();
    initDrawLayer();
    if (m_nextButton) m_nextButton->setVisible(true);
    if (m_backButton) m_backButton->setVisible(true);
    return true;
}

bool P004::initFaceModel()
{
    m_faceModel = FaceModel::create(KTLayerJson::create(kModelLayout), ModelMakeup);
    if (!m_faceModel) {
        engine::logDebug("P004::initFaceModel", std::string("no face from ") + kModelLayout);
        return false;
    }
    addChild(m_faceModel, kZModel);
    // Lowers the face on views shorter than 1150 by the missing height: at a height of 1000 it
    // sits 150 below the visible origin, and at 1150 or more it isn't lowered.
    m_faceModel->setPositionYOffset(m_visibleOrigin.y -
                                    std::max(0.0f, 1150.0f - m_visibleSize.height));
    return true;
}

void P004::initScrollMenu()
{
    // Reads s_isFirstRun while it is still set; onEnterTransitionDidFinish clears it later, so the
    // build and the slide see the same value.
    if (!m_menu.build(this, kZMenu, kPagePrefix, kPageCount, m_visibleOrigin, m_visibleSize,
                      s_isFirstRun))
        return;
    KTHScrollLayer* scroll = m_menu.getScrollLayer();
    scroll->setOnPageChange(
        [this](engine::Node*, int page, int oldPage) { onScrollPageChange(page, oldPage); });
    scroll->setOnTouchEnded([scroll](engine::Node*, KTTouchEvent*) { scroll->showCurrPage(true); });
    for (int page = 0; page < kPageCount; ++page) {
        // A page whose layout is missing gets no tools, and the remaining pages are still set up.
        if (KTLayerJson* layout = m_menu.getPage(page)) initToolPage(page, layout);
    }
}

void P004::initDrawLayer()
{
    m_drawLayer = KTLayer::create();
    if (!m_drawLayer) return;
    m_drawLayer->setName("draw_layer");
    const engine::Rect face = m_faceModel->getFaceRect();
    // With the anchor respected and set to zero, the position below is the layer's lower left
    // corner, so the layer covers exactly the face rectangle.
    m_drawLayer->setIgnoreAnchorPointForPosition(false);
    m_drawLayer->setAnchorPoint(engine::Vec2::ZERO);
    m_drawLayer->setContentSize(face.size);
    // The face's origin is converted into this page's own space, because the layer becomes a
    // direct child of the page.
    m_drawLayer->setPosition(convertToNodeSpace(face.origin));
    addChild(m_drawLayer, kZDrawLayer);
    // Saved only after size, position and parent are set, so that a later restore brings the layer
    // back over the face.
    saveBaseNodeStatus(m_drawLayer);
    m_drawLayer->noClickMoveEffect();
    m_drawLayer->setRelativeMove(true);
    m_drawLayer->setOnTouchAble(
        [this](engine::Node* node, KTTouchEvent* event) { return onDrawLayerTouchAble(node, event); });
    m_drawLayer->setOnWillMoveTo(
        [this](engine::Node* node, KTTouchEvent* event) { return onDrawLayerWillMoveTo(node, event); });
    m_drawLayer->setOnTouchEnded(
        [this](engine::Node* node, KTTouchEvent* event) { onDrawLayerTouchEnd(node, event); });
    // No tool has been used yet, so there is none that could paint through the draw layer.
    m_curDrawNode = nullptr;
    m_hasCurDrawNode = false;
}

// ---------------------------------------------------------------------------------------------
void P004::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    KTHScrollLayer* scroll = m_menu.getScrollLayer();
    // The slide needs both the flag and a built menu. Without a menu the other branch still clears
    // the flag and asks for a hint.
    if (s_isFirstRun && scroll) {
        s_isFirstRun = false;
        // Input stays off during the one-second slide, so a finger can't pull the layer against
        // the running move; the callback turns it on again.
        scroll->setEnabled(false, false);
        scroll->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFirstSlideSec, engine::Vec2(scroll->getMaxPosition(), scroll->getPositionY())),
             engine::CallFunc::create([this, scroll] {
                 scroll->setEnabled(true, false);
                 startTipAction(1, -1, 0.0f);
             })}));
    } else {
        s_isFirstRun = false;
        // m_currentPage counts from 0, so page 0 asks for hint 1. The -1 says that there is no
        // older hint to stop.
        startTipAction(m_currentPage + 1, -1, 0.0f);
    }
    Common::sound().play(KTUtils::createFileName("Makeup:makeup_common_", KTUtils::randomInt(2) + 1, 2, ""));
}

void P004::onRestoreBaseNodeComplete(engine::Node* node)
{
    const Tool* tool = findTool(node);
    // The shadow is a separate node, so it is shown again here, but only if the tool itself is
    // visible.
    if (tool && tool->shadow && node->isVisible()) tool->shadow->setVisible(true);
}

void P004::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    setPageContentVisible(false);
}

void P004::onSnapshotAfter()
{
    PBase::onSnapshotAfter();
    setPageContentVisible(true);
}

// Hides or shows the current page's layout and the thumbnail layer for a snapshot. m_shownThumbs
// isn't touched while hiding, so showing again brings the side layer back only if a list was open
// before.
void P004::setPageContentVisible(bool visible)
{
    if (KTLayerJson* layout = getPageLayout(m_currentPage)) layout->setVisible(visible);
    if (!visible && m_thumbLayer) m_thumbLayer->setVisible(false);
    if (visible && m_thumbLayer && m_shownThumbs) m_thumbLayer->setVisible(true);
}

// Puts the menu, the chosen eyes and hair, and the face back to their starting state, ending the
// running hint before the page changes.
void P004::resetGame()
{
    if (m_popupMenu && m_popupMenu->isOpened()) m_popupMenu->closeMenu(false);
    stopTipAction(m_currentPage + 1);
    if (KTHScrollLayer* scroll = m_menu.getScrollLayer()) {
        // Read before showPage moves the menu, because the page-change handler called below needs
        // the page being left.
        const int shown = scroll->getCurrentPage();
        scroll->showPage(0, false, false);
        if (shown != 0) onScrollPageChange(0, shown);
    }
    hideScrollThumb();
    g_flagHair.clear();
    g_flagEye.clear();
    m_faceModel->resetFace();
    startTipAction(1, -1, 0.0f);
}

// ---------------------------------------------------------------------------------------------
KTSprite* P004::getPageSprite(int page, const std::string& name) const
{
    KTLayerJson* layout = getPageLayout(page);
    return layout ? layout->getSubSprite(name) : nullptr;
}

engine::Node* P004::getToolShadow(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->shadow : nullptr;
}

engine::Node* P004::getToolDrawPoint(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->draw : nullptr;
}

engine::ParticleSystem* P004::getToolParticle(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->particle : nullptr;
}

const std::string& P004::getMascaraKey(int box) const
{
    // The result is a reference, so the empty fallback must be static to outlive the call. It is
    // returned for any box outside 0 to 3.
    static const std::string kNone;
    return box >= 0 && box < static_cast<int>(m_mascaraKeys.size()) ? m_mascaraKeys[box] : kNone;
}

// ---------------------------------------------------------------------------------------------
KTSprite* P004::tipTargetFor(int page)
{
    // Takes a page counted from 1 and returns the sprite to jump. Pages 1, 2, 3 and 9 have one
    // fixed tool; pages 4 to 8 pick a random numbered one; other pages give null.
    switch (page) {
    case 1: return getPageSprite(0, "powderBrush");
    case 2: return getPageSprite(1, "eyeBrowBrush");
    case 3: return getPageSprite(2, "eyeShadowBrush");
    case 9: return getPageSprite(8, "eyeBrowBrush");
    default: break;
    }
    // Both tables are indexed by page - 4, so page 7 reads entry 3: 7 tools with the stem
    // "blusherBlink_". Change the counts together with the layouts.
    static constexpr int kCounts[] = {4, 5, 5, 7, 7};
    static constexpr const char* kStems[] = {"brush_", "brush_", "brush_", "blusherBlink_", "lipBlink_"};
    if (page < 4 || page > 8) return nullptr;
    const int number = KTUtils::randomInt(kCounts[page - 4]) + 1;
    return getPageSprite(page - 1, KTUtils::createFileName(kStems[page - 4], number, 2, ""));
}

// One cycle of the hint of pages 1, 2, 3 and 9: the box opens (with the powder's sparkle or
// the tool's list), the tool jumps, and five seconds later the box closes again.
engine::Action* P004::makeBoxTip(int page, Tool* tool, float delaySec)
{
    static const std::string kBoxes[] = {"powderBox", "eyeBrowBox", "eyeShadowBox"};
    // Page 9 is handled apart because kBoxes has only three entries; page - 1 would read index 8.
    // Callers may therefore pass only 1, 2, 3 or 9.
    const std::string box = page == 9 ? std::string("eyeBrowBox") : kBoxes[page - 1];
    const int menuPage = page - 1;
    KTSprite* node = tool->node;
    auto open = engine::CallFunc::create([this, page, menuPage, box, node] {
        openBox(menuPage, box);
        if (page == 1) {
            KTSprite* at = getPageSprite(menuPage, box + "_open");
            // The particle is created once, on the first opening, and restarted on later cycles.
            if (!m_tipParticle && at)
                m_tipParticle = MUtils::createParticle(at->getParent(), at, kTipParticle, true,
                                                       engine::Vec2::ZERO, 0.0f);
            if (m_tipParticle) m_tipParticle->resetSystem();
        } else {
            refreshScrollThumb(page == 2 ? ThumbEyebrow : page == 3 ? ThumbEyeShadow : ThumbPaste, node);
        }
        ToolParts::jump(node);
    });
    auto close = engine::CallFunc::create([this, page, menuPage, box] {
        closeBox(menuPage, box);
        if (page == 1) {
            if (m_tipParticle) m_tipParticle->stopSystem();
        } else {
            hideScrollThumb();
        }
    });
    // The delay lies inside the repeated sequence, so it counts in every cycle. With delaySec 0
    // the box opens at 5 s, closes at 10 s and opens again at 15 s.
    return engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(delaySec + kTipWaitSec), open, engine::DelayTime::create(kTipWaitSec), close}));
}

// Picks the page's tool and runs an endless hint on it. m_tipTarget is set even when no hint
// follows, so that stopTipAction looks at this page's sprite and not at the previous one.
void P004::startTipAction(int page, int oldPage, float delaySec)
{
    if (oldPage != -1) stopTipAction(oldPage);
    KTSprite* target = tipTargetFor(page);
    m_tipTarget = target;
    Tool* tool = findTool(target);
    if (!target || !tool) return;
    engine::Action* tip = nullptr;
    if (page <= 3 || page == 9) {
        tip = makeBoxTip(page, tool, delaySec);
    } else {
        // Each call makes a new action, since the sequence needs a separate object for each of its
        // two jumps. With no delay, pages 5 to 8 jump every 5 seconds.
        auto jumpNow = [target] { return engine::CallFunc::create([target] { ToolParts::jump(target); }); };
        engine::FiniteTimeAction* first = jumpNow();
        engine::FiniteTimeAction* last = jumpNow();
        // The mascara page shows its list with the first jump and hides it in place of the second.
        if (page == 4) {
            first = engine::CallFunc::create([this, target] {
                refreshScrollThumb(ThumbMascara, target);
                ToolParts::jump(target);
            });
            last = engine::CallFunc::create([this] { hideScrollThumb(); });
        }
        tip = engine::RepeatForever::create(engine::Sequence::create(
            {engine::DelayTime::create(delaySec + kTipWaitSec), first, engine::DelayTime::create(kTipWaitSec), last}));
    }
    if (!tip) return;
    // The tag lets stopTipAction remove the hint alone and leave the sprite's other actions
    // running.
    tip->setTag(kTagTip);
    target->runAction(tip);
}

// Works on m_tipTarget and ignores the page number. The restore undoes a jump cut off halfway. A
// hint stopped between opening and closing never runs its close step, so hiding the list or
// closing a box is left to the caller.
void P004::stopTipAction(int /*page*/)
{
    if (!m_tipTarget) return;
    m_tipTarget->stopActionByTag(kTagTip);
    restoreBaseNodeStatus(m_tipTarget, 0.0f);
    if (m_tipParticle) m_tipParticle->stopSystem();
}

void P004::commonCheck()
{
    stopTipAction(m_currentPage + 1);
}

// ---------------------------------------------------------------------------------------------
void P004::onScrollPageChange(int page, int oldPage)
{
    // The last argument is true only on the last page, index 8.
    m_arrowHint.update(m_nextButton, kArrowNodeName, page == kPageCount - 1);
    setCurDrawNode(nullptr);
    hideScrollThumb();
    stopTipAction(oldPage + 1);
    m_currentPage = page;
    startTipAction(page + 1, -1, 0.0f);
    // Leaving the first page closes its two boxes, which a hint or a used tool may have left open.
    if (oldPage == 0 && page != 0) {
        closeBox(0, "foundationBox");
        closeBox(0, "powderBox");
    }
}
