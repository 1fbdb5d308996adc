/*
 * Builds the spa scene and drives its page changes and idle hints. init sets up the face first,
 * then the menu, then the draw layer, because the draw layer is sized from the face. A page change
 * first clears what the old page left on the face, then stops the old hint, updates m_currentPage
 * and starts the new hint. Hints run as tagged actions on a sprite of the current page, and
 * m_tipTarget remembers which one so that it can be stopped and put back. Scroll callbacks count
 * pages from 0, while hints and layout files count from 1.
 */
#include "game/P003.h"

#include "app/PLoader.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTTrackBar.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"

#include <algorithm>

// Constructed during static initialisation, it ties GameNumber::Spa to this page's scene factory
// and preload function.
static PLoader s_loader(GameNumber::Spa, P003::createScene, P003::asyncLoadSceneResource);

// Static, so it outlives the scene. The menu reads it during init, and onEnterTransitionDidFinish
// clears it later, so both act on the same value during one visit.
bool P003::s_isFirstRun = true;

namespace {

constexpr const char* kSoundSection = "Spa";
constexpr float kFirstSlideSec = 1.0f;
constexpr float kDrawLayerMargin = 50.0f;
// Name handed to m_arrowHint for the node it works with on the next button.
constexpr const char* kArrowNodeName = "node1";

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Scene* P003::createScene(void* data)
{
    return createPageScene<P003>(data);
}

std::string P003::pageFile(int page)
{
    return ToolMenu::pageFile(kPagePrefix, page);
}

void P003::asyncLoadSceneResource()
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    preload->asyncPreload(kModelLayout, nullptr, PreloadCallback());
    // File numbers run from 1 to kPageCount, whereas m_pages is indexed from 0.
    for (int page = 1; page <= kPageCount; ++page)
        preload->asyncPreload(pageFile(page), nullptr, PreloadCallback());
}

P003::~P003()
{
    // m_heldTouch is retained, so a touch still held when the page is destroyed has to be let go
    // here.
    holdTouch(nullptr);
}

bool P003::init()
{
    if (!PBase::init()) return false;
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    // Null records and groups without files are skipped, so the second loop preloads just the keys
    // that have something to load.
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        // A group without a file plays nothing; there is nothing to load for it.
        if (record && !record->fileNames.empty()) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
    m_tipTarget = nullptr;
    m_soapStar = nullptr;
    // A failed face ends init here. initDrawLayer and onScrollPageChange use m_faceModel without a
    // null test, so they rely on this exit.
    if (!initFaceModel()) return false;
    initScrollMenu();
    initDrawLayer();
    if (m_nextButton) m_nextButton->setVisible(true);
    if (m_backButton) m_backButton->setVisible(true);
    Common::sound().play("Common:underwater");
    return true;
}

// Creates the face from its layout and places it for the screen height. Returns false, after
// logging the file name, when no model could be made.
bool P003::initFaceModel()
{
    KTLayerJson* layout = KTLayerJson::create(kModelLayout);
    m_faceModel = FaceModel::create(layout, ModelSpa);
    if (!m_faceModel) {
        engine::logDebug("P003::initFaceModel", std::string("no face from ") + kModelLayout);
        return false;
    }
    addChild(m_faceModel, kZModel);
    // Screens lower than 1150 push the face down by the missing height. With a visible height of
    // 1024 the offset is the origin's y minus 126; at 1150 or more it is the origin's y alone.
    m_faceModel->setPositionYOffset(m_visibleOrigin.y -
                                    std::max(0.0f, 1150.0f - m_visibleSize.height));
    return true;
}

void P003::initScrollMenu()
{
    // The builder is a local; what stays are the pointers copied out of it below. If build fails
    // they keep their null or empty defaults, which is why other methods test m_scrollLayer and
    // the page index.
    ToolMenu menu;
    if (!menu.build(this, kZMenu, kPagePrefix, kPageCount, m_visibleOrigin, m_visibleSize, s_isFirstRun))
        return;
    m_menuLayer = menu.getLayer();
    m_scrollLayer = menu.getScrollLayer();
    m_trackBar = menu.getTrackBar();
    m_pages = menu.getPages();
    m_scrollLayer->setOnPageChange(
        [this](engine::Node*, int page, int oldPage) { onScrollPageChange(page, oldPage); });
    // After a touch ends the current page is shown again, so the menu does not rest between two
    // pages.
    m_scrollLayer->setOnTouchEnded(
        [this](engine::Node*, KTTouchEvent*) { m_scrollLayer->showCurrPage(true); });
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page) {
        // A missing layout is skipped but keeps its slot, so an index in m_pages still equals the
        // page number.
        if (m_pages[page]) initToolPage(page, m_pages[page]);
    }
}

// Makes the hand sprite, hidden until needed, and the touch layer that lies over the face. Without
// a layer the method stops, leaving m_drawLayer null.
void P003::initDrawLayer()
{
    m_hand = KTSprite::create(kHandFile);
    if (m_hand) {
        m_hand->setVisible(false);
        addChild(m_hand, kZHand);
    }
    m_drawLayer = KTLayer::create();
    if (!m_drawLayer) return;
    m_drawLayer->setName("draw_layer");
    const engine::Rect face = m_faceModel->getFaceRect();
    // The face rectangle is converted from world to page coordinates and grown by the margin on
    // every side. A face of 400 by 500 gives a layer of 500 by 600 that starts 50 left of and 50
    // below it.
    const engine::Vec2 origin =
        convertToNodeSpace(face.origin - engine::Vec2(kDrawLayerMargin, kDrawLayerMargin));
    // With the anchor honoured and set to zero, the position set below is the layer's lower left
    // corner.
    m_drawLayer->setIgnoreAnchorPointForPosition(false);
    m_drawLayer->setAnchorPoint(engine::Vec2::ZERO);
    m_drawLayer->setContentSize(engine::Size(face.size.width + 2.0f * kDrawLayerMargin,
                                             face.size.height + 2.0f * kDrawLayerMargin));
    m_drawLayer->setPosition(origin);
    addChild(m_drawLayer, kZDrawLayer);
    // Saved after size and position are final, so a later restore brings the layer back to this
    // place.
    saveBaseNodeStatus(m_drawLayer);
    m_drawLayer->noClickMoveEffect();
    m_drawLayer->setRelativeMove(true);
    m_drawLayer->setOnTouchAble([this](engine::Node* node, KTTouchEvent* event) {
        return onDrawLayerTouchAble(node, event);
    });
    m_drawLayer->setOnWillMoveTo([this](engine::Node* node, KTTouchEvent* event) {
        return onDrawLayerWillMoveTo(node, event);
    });
    m_drawLayer->setOnTouchEnded(
        [this](engine::Node* node, KTTouchEvent* event) { onDrawLayerTouchEnd(node, event); });
}

// ---------------------------------------------------------------------------------------------
void P003::onEnterTransitionDidFinish()
{
    // Starts the idle hint once the page is fully on screen. On the first visit the menu slides in
    // first, and its hint waits for the end of that slide.
    PBase::onEnterTransitionDidFinish();
    if (s_isFirstRun && m_scrollLayer) {
        // Cleared before the slide starts, so a later visit takes the other branch.
        s_isFirstRun = false;
        // The menu stays disabled for the one second slide, so a finger cannot scroll it while the
        // action moves it. The callback at the end enables it again.
        m_scrollLayer->setEnabled(false, false);
        m_scrollLayer->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFirstSlideSec,
                                    engine::Vec2(0.0f, m_scrollLayer->getPositionY())),
             engine::CallFunc::create([this] {
                 m_scrollLayer->setEnabled(true, false);
                 startTipAction(1, -1, 0.0f);
             })}));
    } else {
        s_isFirstRun = false;
        startTipAction(m_currentPage + 1, -1, 0.0f);
    }
    Common::sound().play(
        KTUtils::createFileName("Spa:spa_common_", KTUtils::randomInt(2) + 1, 2, ""));
}

// Shows a tool's shadow again once the tool is back in place. A hidden tool gets none, and the
// selected cream box is skipped because it counts as still in use.
void P003::onRestoreBaseNodeComplete(engine::Node* node)
{
    const Tool* tool = findTool(node);
    if (!tool || !tool->shadow || node == m_selectedCreamBox) return;
    if (node->isVisible()) tool->shadow->setVisible(true);
}

// Hides the current tool page for the picture; onSnapshotAfter shows it again. Both go by
// m_currentPage, so the page must not change between the two calls.
void P003::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    setPageContentVisible(false);
}

void P003::onSnapshotAfter()
{
    PBase::onSnapshotAfter();
    setPageContentVisible(true);
}

void P003::setPageContentVisible(bool visible)
{
    if (KTLayerJson* layout = getPageLayout(m_currentPage)) layout->setVisible(visible);
}

// ---------------------------------------------------------------------------------------------
KTLayerJson* P003::getPageLayout(int page) const
{
    // Also covers a menu that failed to build: m_pages is then empty and every index gives null.
    if (page < 0 || page >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[page];
}

KTSprite* P003::getPageSprite(int page, const std::string& name) const
{
    KTLayerJson* layout = getPageLayout(page);
    return layout ? layout->getSubSprite(name) : nullptr;
}

engine::Node* P003::getToolShadow(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->shadow : nullptr;
}

engine::Node* P003::getToolDrawPoint(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->draw : nullptr;
}

engine::ParticleSystem* P003::getToolParticle(engine::Node* tool) const
{
    const Tool* found = findTool(tool);
    return found ? found->particle : nullptr;
}

// ---------------------------------------------------------------------------------------------
engine::Node* P003::tipTargetFor(int page)
{
    // One of these is picked at random. The index comes from randomInt(4), so the argument must
    // match the number of entries; the same holds for kPageTwo.
    static constexpr const char* kPageOne[] = {"conditioner01", "conditioner02", "conditioner03",
                                               "kettle_5"};
    static constexpr const char* kPageTwo[] = {"shampoo_close", "kettle"};
    static constexpr const char* kLater[] = {"soap_01",   "flower1",  "brush01", "cuke01_01",
                                             "sponge_01", "tweezers", "brush1"};
    std::string name;
    if (page == 1) {
        name = kPageOne[KTUtils::randomInt(4)];
    } else if (page == 2) {
        name = kPageTwo[KTUtils::randomInt(2)];
    } else if (page >= 3 && page <= kPageCount) {
        // Seven entries serve pages 3 to 9: page 3 reads index 0 and page 9 reads index 6. Raising
        // kPageCount needs a new entry here.
        name = kLater[page - 3];
        // Once a flower has been chosen, the next step on this page is the steamer, so the hint
        // moves on to it.
        if (page == 4 && !m_flowerKey.empty()) name = "steamer_01";
    } else {
        return nullptr;
    }
    // The hint page counts from 1 and getPageSprite from 0.
    return getPageSprite(page - 1, name);
}

// Picks the page's target and runs one of three hints on it: the soap's rubbing move, the mask
// brush's dip, or a small hop.
void P003::startTipAction(int page, int oldPage, float delaySec)
{
    if (oldPage != -1) stopTipAction(oldPage);
    auto* target = dynamic_cast<KTSprite*>(tipTargetFor(page));
    // Stored even when null, so that a later stop does not touch the sprite of an earlier hint.
    m_tipTarget = target;
    if (!target) return;
    Tool* tool = findTool(target);
    // A target that is not a registered tool has no shadow; the callbacks below then do nothing.
    engine::Node* shadow = tool ? tool->shadow : nullptr;
    // Returns a new action per call, because the sequences need one for hiding and another for
    // showing.
    auto shadowShown = [shadow](bool shown) {
        return engine::CallFunc::create([shadow, shown] {
            if (shadow) shadow->setVisible(shown);
        });
    };
    engine::Action* tip = nullptr;
    if (target == m_soap) {
        setSuffix(m_soap, "01");
        engine::ParticleSystem* star = m_soapStar;
        // The two moves and the two turns cancel out, so the endless loop does not drift. The
        // delay is inside the loop: with delaySec 0, one round is 5 + 0.3 + 0.3 + 0.3 = 5.9
        // seconds.
        tip = engine::RepeatForever::create(engine::Sequence::create({
            engine::DelayTime::create(delaySec + kTipWaitSec),
            engine::CallFunc::create([star] {
                if (star) star->resetSystem();
            }),
            engine::Spawn::create({engine::MoveBy::create(0.3f, engine::Vec2(58.0f, 35.0f)),
                                   engine::RotateBy::create(0.3f, 90.0f)}),
            engine::DelayTime::create(0.3f),
            engine::Spawn::create({engine::MoveBy::create(0.3f, engine::Vec2(-58.0f, -35.0f)),
                                   engine::RotateBy::create(0.3f, -90.0f)}),
            engine::CallFunc::create([star] {
                if (star) star->stopSystem();
            }),
        }));
    } else if (tool && tool->mode == "maskbrush" && target->getChildByName("empty") &&
               target->getChildByName("empty")->isVisible()) {
        // The dipping hint, once: the brush dips into its bowl and comes back loaded.
        const engine::Vec2 home = target->getSavedPosition();
        // The saved pose is used rather than the present one, so the brush ends at its place in
        // the menu.
        const float rotation = target->getSavedRotation();
        engine::Node* empty = target->getChildByName("empty");
        // Hiding "empty" at the lowest point makes the brush look loaded. The last step calls
        // startTipAction again; if it picks this brush, the "empty" test now fails and the endless
        // hop follows.
        tip = engine::Sequence::create({
            engine::DelayTime::create(delaySec + kTipWaitSec),
            shadowShown(false),
            engine::RotateTo::create(0.3f, -45.0f),
            engine::MoveTo::create(0.3f, home + engine::Vec2(110.0f, 60.0f)),
            engine::RotateTo::create(0.3f, -145.0f),
            engine::MoveTo::create(0.1f, home + engine::Vec2(110.0f, 65.0f)),
            engine::CallFunc::create([empty] { empty->setVisible(false); }),
            engine::MoveTo::create(0.1f, home + engine::Vec2(110.0f, 60.0f)),
            engine::RotateTo::create(0.3f, rotation),
            engine::MoveTo::create(0.3f, home),
            shadowShown(true),
            engine::CallFunc::create([this] { startTipAction(m_currentPage + 1, -1, 0.0f); }),
        });
    } else {
        // The hop goes 20 up and 20 down again, with the shadow hidden while the tool is in the
        // air.
        tip = engine::RepeatForever::create(engine::Sequence::create({
            engine::DelayTime::create(delaySec + kTipWaitSec),
            shadowShown(false),
            engine::MoveBy::create(0.3f, engine::Vec2(0.0f, 20.0f)),
            engine::MoveBy::create(0.3f, engine::Vec2(0.0f, -20.0f)),
            shadowShown(true),
        }));
    }
    if (!tip) return;
    // The tag lets stopTipAction end the hint without touching other actions on the sprite.
    tip->setTag(kTagTip);
    target->runAction(tip);
}

void P003::stopTipAction(int /*page*/)
{
    // The page argument is ignored: whatever m_tipTarget holds is stopped. The action must end
    // before the restore, or it would go on moving the sprite. The zero time puts a tool caught in
    // mid-hop straight back.
    if (m_tipTarget) {
        m_tipTarget->stopActionByTag(kTagTip);
        restoreBaseNodeStatus(m_tipTarget, 0.0f);
    }
    if (m_soapStar) m_soapStar->stopSystem();
}

void P003::commonCheck()
{
    stopTipAction(m_currentPage + 1);
}

// ---------------------------------------------------------------------------------------------
void P003::updateArrowHint(int page)
{
    // Pages count from 0 here, so the last one is 8.
    m_arrowHint.update(m_nextButton, kArrowNodeName, page == kPageCount - 1);
}

// Brings face, hair and tools into the state the new page expects, whichever page the player came
// from. The hand, shampoo and conditioner are reset on each change; the other steps depend on the
// pair of pages.
void P003::onScrollPageChange(int page, int oldPage)
{
    updateArrowHint(page);
    m_faceModel->eyeOpen();
    deactivateHand();
    restoreShampoo();
    restoreConditioner();
    if (page == 1 && oldPage == 0) m_faceModel->removeAllHairBubble();
    // Going back from the soap to the comb page undoes the combing: the comb returns, the hair
    // goes back to status 1 and the foam disappears.
    if (page == 1 && oldPage == 2) {
        showComb(true);
        m_faceModel->setHairStatus(1);
        m_faceModel->removeAllBubble();
        setSuffix(m_soap, "01");
    }
    // A visible m_kelp means the hair has not been combed up yet. Moving on to page 2 then
    // finishes it as the comb itself would, with status 3. Going back to page 0 after combing
    // brings the comb back and sets status 2.
    if (page != 1 && oldPage == 1) {
        m_faceModel->setUsedConditioner(false);
        m_faceModel->removeConditioner();
        if (page == 0 && m_kelp && !m_kelp->isVisible()) {
            showComb(true);
            m_faceModel->setHairStatus(2);
        } else if (page == 2 && m_kelp && m_kelp->isVisible()) {
            showComb(false);
            m_faceModel->setHairStatus(3);
        }
    }
    // The change from page 2 to page 1 is already handled above.
    if (page != 1 && oldPage == 2) {
        m_faceModel->removeAllBubble();
        setSuffix(m_soap, "01");
    }
    if (page == 3 && oldPage == 4) m_faceModel->removeMask();
    if (page == 4) m_faceModel->removeAllCuke();
    // Clears leftovers of the mask and the slices, even if the player scrolled past the washing
    // page without using it.
    if (page == 7) {
        m_faceModel->removeMask();
        m_faceModel->removeAllCuke();
    }
    if (oldPage == 8 && m_selectedCreamBox) {
        // The box flies back over 0.3 seconds. Clearing the selection matters for its shadow,
        // which onRestoreBaseNodeComplete refuses to show for the selected box.
        restoreBaseNodeStatus(m_selectedCreamBox, kBackSec);
        m_selectedCreamBox = nullptr;
    }
    // The stop comes first, so startTipAction gets -1 and does not stop again. m_currentPage is
    // set in between because a finished brush hint reads it to choose its successor.
    stopTipAction(oldPage + 1);
    m_currentPage = page;
    startTipAction(page + 1, -1, 0.0f);
}
