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

static PLoader s_loader(GameNumber::Spa, P003::createScene, P003::asyncLoadSceneResource);

bool P003::s_isFirstRun = true;

namespace {

constexpr const char* kSoundSection = "Spa";
constexpr float kFirstSlideSec = 1.0f;
constexpr float kDrawLayerMargin = 50.0f;
constexpr float kTrackBarScale = 0.6f;
constexpr float kTrackBarSpacing = 10.0f;
constexpr float kTrackBarY = 10.0f;
constexpr float kArrowStepSec = 0.1f;
constexpr const char* kArrowNodeName = "node1";

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Scene* P003::createScene(void* data)
{
    return createPageScene<P003>(data);
}

std::string P003::pageFile(int page)
{
    return KTUtils::createFileName(kPagePrefix, page, 3, ".json");
}

void P003::asyncLoadSceneResource()
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    preload->asyncPreload(kModelLayout, nullptr, PreloadCallback());
    for (int page = 1; page <= kPageCount; ++page)
        preload->asyncPreload(pageFile(page), nullptr, PreloadCallback());
}

P003::~P003()
{
    holdTouch(nullptr);
}

bool P003::init()
{
    if (!PBase::init()) return false;
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        // A group without a file plays nothing; there is nothing to load for it.
        if (record && !record->fileNames.empty()) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
    m_tipTarget = nullptr;
    m_soapStar = nullptr;
    if (!initFaceModel()) return false;
    initScrollMenu();
    initDrawLayer();
    if (m_nextButton) m_nextButton->setVisible(true);
    if (m_backButton) m_backButton->setVisible(true);
    Common::sound().play("Common:underwater");
    return true;
}

bool P003::initFaceModel()
{
    KTLayerJson* layout = KTLayerJson::create(kModelLayout);
    m_faceModel = FaceModel::create(layout, ModelSpa);
    if (!m_faceModel) {
        engine::logDebug("P003::initFaceModel", std::string("no face from ") + kModelLayout);
        return false;
    }
    addChild(m_faceModel, kZModel);
    m_faceModel->setPositionYOffset(m_visibleOrigin.y -
                                    std::max(0.0f, 1150.0f - m_visibleSize.height));
    return true;
}

void P003::initScrollMenu()
{
    m_menuLayer = KTLayer::create();
    if (!m_menuLayer) return;
    m_menuLayer->setName("scroll_menu_layer");
    m_menuLayer->setIgnoreAnchorPointForPosition(false);
    m_menuLayer->setAnchorPoint(engine::Vec2::ZERO);
    m_menuLayer->setContentSize(engine::Size(m_visibleSize.width, kMenuHeight));
    m_menuLayer->setPosition(m_visibleOrigin);
    addChild(m_menuLayer, kZMenu);

    if (KTSprite* bar = KTSprite::create(kBottomBarFile)) {
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        bar->setPosition(m_visibleSize.width / 2.0f, 0.0f);
        m_menuLayer->addChild(bar);
    }

    std::vector<KTScrollItem*> items;
    for (int page = 1; page <= kPageCount; ++page) {
        KTLayerJson* layout = KTLayerJson::create(pageFile(page));
        if (!layout) {
            // A page that cannot be read leaves an empty slot, so the pages keep their numbers.
            engine::logDebug("P003::initScrollMenu", "no tool page " + pageFile(page));
        }
        // Each page lies centred in its slot of the visible width, so its tools keep their
        // design places on every screen shape.
        KTLayer* slot = KTLayer::create();
        if (!slot) continue;
        slot->setAnchorPoint(engine::Vec2::ZERO);
        slot->setContentSize(engine::Size(m_visibleSize.width, kMenuHeight));
        if (layout) {
            if (engine::Node* bar = layout->getSubNode("bottomBar")) bar->setVisible(false);
            layout->setAnchorPoint(engine::Vec2::ZERO);
            layout->setPosition((m_visibleSize.width - kPageWidth) / 2.0f, 0.0f);
            slot->addChild(layout);
        }
        m_pages.push_back(layout);
        if (KTScrollItem* item = KTScrollItem::create(slot, m_visibleSize.width, kMenuHeight))
            items.push_back(item);
    }

    m_scrollLayer = KTHScrollLayer::create();
    if (!m_scrollLayer) return;
    const engine::Rect scrollRect(0.0f, 0.0f, m_visibleSize.width, kMenuHeight);
    m_scrollLayer->setPageMode(true);
    m_scrollLayer->initWithItems(items, scrollRect, nullptr, false, 255,
                                 engine::Color3B(255, 255, 255), true, false, false, 0.0f, 0.0f);
    m_scrollLayer->setTouchSwallowsTouches(false);
    m_scrollLayer->setGlobalZOrder(1.0f);
    m_menuLayer->addChild(m_scrollLayer);
    m_scrollLayer->setOnPageChange(
        [this](engine::Node*, int page, int oldPage) { onScrollPageChange(page, oldPage); });
    m_scrollLayer->setOnTouchEnded(
        [this](engine::Node*, KTTouchEvent*) { m_scrollLayer->showCurrPage(true); });
    if (s_isFirstRun) m_scrollLayer->setPositionX(m_scrollLayer->getMinPosition());

    m_trackBar = KTTrackBar::create();
    if (m_trackBar) {
        m_trackBar->setSpriteFile("dotGray.png", "dotWhite.png", kTrackBarScale, kTrackBarSpacing);
        m_trackBar->setCount(kPageCount);
        m_trackBar->setPosition(m_visibleSize.width / 2.0f, kTrackBarY);
        m_menuLayer->addChild(m_trackBar, 1);
        m_scrollLayer->setPageChangedTrackbar(m_trackBar);
        m_trackBar->setSelectIndex(0);
    }

    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page) {
        if (m_pages[page]) initToolPage(page, m_pages[page]);
    }
}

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
    const engine::Vec2 origin =
        convertToNodeSpace(face.origin - engine::Vec2(kDrawLayerMargin, kDrawLayerMargin));
    m_drawLayer->setIgnoreAnchorPointForPosition(false);
    m_drawLayer->setAnchorPoint(engine::Vec2::ZERO);
    m_drawLayer->setContentSize(engine::Size(face.size.width + 2.0f * kDrawLayerMargin,
                                             face.size.height + 2.0f * kDrawLayerMargin));
    m_drawLayer->setPosition(origin);
    addChild(m_drawLayer, kZDrawLayer);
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
    PBase::onEnterTransitionDidFinish();
    if (s_isFirstRun && m_scrollLayer) {
        s_isFirstRun = false;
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

void P003::onRestoreBaseNodeComplete(engine::Node* node)
{
    const Tool* tool = findTool(node);
    if (!tool || !tool->shadow || node == m_selectedCreamBox) return;
    if (node->isVisible()) tool->shadow->setVisible(true);
}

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
        name = kLater[page - 3];
        if (page == 4 && !m_flowerKey.empty()) name = "steamer_01";
    } else {
        return nullptr;
    }
    return getPageSprite(page - 1, name);
}

void P003::startTipAction(int page, int oldPage, float delaySec)
{
    if (oldPage != -1) stopTipAction(oldPage);
    auto* target = dynamic_cast<KTSprite*>(tipTargetFor(page));
    m_tipTarget = target;
    if (!target) return;
    Tool* tool = findTool(target);
    engine::Node* shadow = tool ? tool->shadow : nullptr;
    auto shadowShown = [shadow](bool shown) {
        return engine::CallFunc::create([shadow, shown] {
            if (shadow) shadow->setVisible(shown);
        });
    };
    engine::Action* tip = nullptr;
    if (target == m_soap) {
        setSuffix(m_soap, "01");
        engine::ParticleSystem* star = m_soapStar;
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
        const float rotation = target->getSavedRotation();
        engine::Node* empty = target->getChildByName("empty");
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
        tip = engine::RepeatForever::create(engine::Sequence::create({
            engine::DelayTime::create(delaySec + kTipWaitSec),
            shadowShown(false),
            engine::MoveBy::create(0.3f, engine::Vec2(0.0f, 20.0f)),
            engine::MoveBy::create(0.3f, engine::Vec2(0.0f, -20.0f)),
            shadowShown(true),
        }));
    }
    if (!tip) return;
    tip->setTag(kTagTip);
    target->runAction(tip);
}

void P003::stopTipAction(int /*page*/)
{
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
    if (!m_nextButton) return;
    if (!m_arrowHint) {
        m_arrowHint = engine::Node::create();
        if (!m_arrowHint) return;
        m_arrowHint->setName(kArrowNodeName);
        m_nextButton->addChild(m_arrowHint);
        m_arrowParticle = MUtils::createParticle(m_nextButton, m_arrowHint, kHintParticle, true,
                                                 engine::Vec2::ZERO, 0.0f);
        if (m_arrowParticle) m_arrowParticle->stopSystem();
    }
    m_arrowHint->stopAllActions();
    if (page != kPageCount - 1) {
        if (m_arrowParticle) m_arrowParticle->stopSystem();
        return;
    }
    // Only a curve the file really has, and only one that takes time, runs for ever.
    const auto curves = KTUtils::readBezierActionPlist(kArrowFile, kArrowStepSec, true);
    const MUtils::MovementList* first = MUtils::curveAt(curves, 0);
    if (!first || first->empty()) {
        engine::logDebug("P003::updateArrowHint", std::string("no curve in ") + kArrowFile);
        return;
    }
    if (m_arrowParticle) m_arrowParticle->resetSystem();
    MUtils::runCurve(m_arrowHint, *first, true);
}

void P003::onScrollPageChange(int page, int oldPage)
{
    updateArrowHint(page);
    m_faceModel->eyeOpen();
    deactivateHand();
    restoreShampoo();
    restoreConditioner();
    if (page == 1 && oldPage == 0) m_faceModel->removeAllHairBubble();
    if (page == 1 && oldPage == 2) {
        showComb(true);
        m_faceModel->setHairStatus(1);
        m_faceModel->removeAllBubble();
        setSuffix(m_soap, "01");
    }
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
    if (page != 1 && oldPage == 2) {
        m_faceModel->removeAllBubble();
        setSuffix(m_soap, "01");
    }
    if (page == 3 && oldPage == 4) m_faceModel->removeMask();
    if (page == 4) m_faceModel->removeAllCuke();
    if (page == 7) {
        m_faceModel->removeMask();
        m_faceModel->removeAllCuke();
    }
    if (oldPage == 8 && m_selectedCreamBox) {
        restoreBaseNodeStatus(m_selectedCreamBox, kBackSec);
        m_selectedCreamBox = nullptr;
    }
    stopTipAction(oldPage + 1);
    m_currentPage = page;
    startTipAction(page + 1, -1, 0.0f);
}
