#include "app/Loading.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/PLoader.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/action/TargetedAction.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/scene/Scene.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "game/Common.h"

int Loading::s_loadingType = Loading::kTypeScene;
bool Loading::s_isLoading = false;
int Loading::s_lastGameNumber = toInt(GameNumber::Home);
int Loading::s_shownGameNumber = toInt(GameNumber::Home);
void* Loading::s_shownSceneData = nullptr;
Loading::Request Loading::s_waiting;

namespace {

constexpr const char* kWorkKey = "Loading::work";
constexpr const char* kShowKey = "Loading::show";
constexpr int kPreloadListenerPriority = 1;

// The pages between which a page change may show a video advert.
constexpr int kFirstPlayPage = 3;
constexpr int kLastPlayPage = 10;

bool isIn(int value, int low, int high)
{
    return value >= low && value <= high;
}

engine::Director* director()
{
    return engine::Director::getInstance();
}

} // namespace

// ---------------------------------------------------------------------------------------------
bool Loading::hasPage(GameNumber number)
{
    PLoader* loader = PLoader::getLoader(number);
    return loader && loader->getCreateSceneSelector();
}

bool Loading::requestScene(GameNumber number, void* data)
{
    if (!hasPage(number)) {
        engine::logDebug("Loading::requestScene", "no page registered for", toInt(number));
        return false;
    }
    (void)gotoScene(number, data);
    return true;
}

void Loading::resetRunState()
{
    s_isLoading = false;
    s_lastGameNumber = toInt(GameNumber::Home);
    s_shownGameNumber = toInt(GameNumber::Home);
    s_shownSceneData = nullptr;
    s_waiting = Request{};
}

Loading* Loading::gotoScene(GameNumber number, void* data)
{
    // A page without a loader could never be shown: the loading page would stay for ever.
    if (!hasPage(number)) {
        engine::logDebug("Loading::gotoScene", "no page registered for", toInt(number));
        return nullptr;
    }
    // Asked for while another change runs: carried out once that one has handed over. The
    // newest such request is the one kept.
    if (s_isLoading && s_loadingType == kTypeScene) {
        if (hasWaitingRequest())
            engine::logDebug("Loading::gotoScene", "a newer request replaces the waiting page",
                             s_waiting.number);
        s_waiting = Request{toInt(number), data};
        engine::logDebug("Loading::gotoScene", "a page change runs; this page follows it",
                         toInt(number));
        return nullptr;
    }
    if (s_isLoading && s_loadingType == kTypeSlide) {
        engine::logDebug("Loading::gotoScene", "a slide runs; dropped the request for page",
                         toInt(number));
        return nullptr;
    }
    requestAdvert(s_lastGameNumber, toInt(number));
    s_lastGameNumber = toInt(number);

    switch (s_loadingType) {
    case kTypeFade: {
        engine::Scene* next = createNextScene(number, data);
        auto* fade = next ? engine::TransitionFade::create(kFadeSec, next) : nullptr;
        if (fade) {
            director()->replaceScene(fade);
            s_shownGameNumber = toInt(number);
            s_shownSceneData = data;
        }
        return nullptr;
    }
    case kTypeScene:
        return gotoScene(number, data, Phase::Load);
    case kTypeSlide:
        return gotoScene(number, data, Phase::Cover);
    default:
        break;
    }
    engine::logDebug("Loading::gotoScene", "unknown loading type", s_loadingType);
    return nullptr;
}

// The advert plays when leaving a play page for anything but the welcome page, or when going
// to a play page or the select page from anywhere but the welcome page. The bridge throttles
// the requests itself.
void Loading::requestAdvert(int previous, int next)
{
    const int home = toInt(GameNumber::Home);
    const bool leavingPlay = isIn(previous, kFirstPlayPage, kLastPlayPage) && next != home;
    const bool enteringPlay =
        isIn(next, kFirstPlayPage, toInt(GameNumber::Menu)) && previous != home;
    if (leavingPlay || enteringPlay) KTUtils::playGetFreeRewardVideo(kAdvertKey);
}

Loading* Loading::gotoScene(GameNumber number, void* data, Phase phase)
{
    // A slide requested during a change is dropped.
    if (s_isLoading && phase == Phase::Cover) return nullptr;

    Loading* layer = create(number, data, phase);
    if (!layer) return nullptr;
    s_isLoading = true;

    switch (phase) {
    case Phase::Cover: {
        engine::Scene* running = director()->getRunningScene();
        if (!running) {
            engine::logDebug("Loading::gotoScene", "no running scene to cover");
            s_isLoading = false;
            return nullptr;
        }
        running->addChild(layer, kCoverZOrder);
        return layer;
    }
    case Phase::Load: {
        engine::Scene* scene = engine::Scene::create();
        if (!scene) return nullptr;
        scene->addChild(layer);
        engine::Scene* shown = scene;
        if (s_loadingType == kTypeScene) shown = engine::TransitionFade::create(kFadeSec, scene);
        director()->replaceScene(shown ? shown : scene);
        return layer;
    }
    case Phase::Reveal:
        return layer;
    }
    engine::logDebug("Loading::gotoScene", "unknown phase", static_cast<int>(phase));
    return nullptr;
}

engine::Scene* Loading::createNextScene(GameNumber number, void* data)
{
    PLoader* loader = PLoader::getLoader(number);
    if (!loader || !loader->getCreateSceneSelector()) {
        engine::logDebug("Loading::createNextScene", "no page registered for", toInt(number));
        return nullptr;
    }
    engine::Scene* scene = loader->getCreateSceneSelector()(data);
    if (!scene)
        engine::logDebug("Loading::createNextScene", "the page was not built", toInt(number));
    return scene;
}

// ---------------------------------------------------------------------------------------------
Loading* Loading::create(GameNumber number, void* data, Phase phase)
{
    auto* layer = new (std::nothrow) Loading();
    if (layer && layer->init(number, data, phase)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool Loading::init(GameNumber number, void* data, Phase phase)
{
    if (!KTLayer::init()) return false;
    m_gameNumber = number;
    m_sceneData = data;
    m_phase = phase;
    m_startTime = 0;
    m_pendingTasks = 0;
    m_shownNumber = toInt(number);
    m_shownData = data;
    initTouch();
    initLayout();
    return true;
}

// Nothing below a loading layer receives touches while it is on stage.
void Loading::initTouch()
{
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const engine::Size window = director()->getWinSize();
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, window.width, window.height), false);
}

// The picture stands bottom-centred; a Cover starts above the visible area. Without its
// layout the page change still runs.
void Loading::initLayout()
{
    const bool people =
        m_gameNumber == GameNumber::DressHuman || m_gameNumber == GameNumber::ShowHuman;
    m_layout = KTLayerJson::create(people ? kPeopleLayout : kMermaidLayout);
    if (!m_layout) {
        engine::logDebug("Loading::initLayout", "no loading picture for page", toInt(m_gameNumber));
        return;
    }
    if (!people) m_layout->playAllAnimation(false, true, nullptr, nullptr);

    const engine::Size window = director()->getWinSize();
    m_layout->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_layout->setIgnoreAnchorPointForPosition(false);
    m_layout->setPosition(window.width * 0.5f, 0.0f);
    if (m_phase == Phase::Cover) m_layout->setPositionY(window.height);
    addChild(m_layout);
}

Loading::~Loading()
{
    removePreloadListeners();
    if (m_nextScene) m_nextScene->release();
}

// ---------------------------------------------------------------------------------------------
void Loading::onEnterTransitionDidFinish()
{
    KTLayer::onEnterTransitionDidFinish();
    // TODO: the audit notice of the audit build (pages 2 and 11) waits for the common audit
    // label; this build is not an audit build.
    switch (m_phase) {
    case Phase::Cover:
        slideIn();
        return;
    case Phase::Load:
        startWork();
        return;
    case Phase::Reveal:
        slideOut();
        return;
    }
    engine::logDebug("Loading::onEnterTransitionDidFinish", "unknown phase",
                     static_cast<int>(m_phase));
}

void Loading::onExit()
{
    removePreloadListeners();
    KTLayer::onExit();
}

// Down over the old page, then the loading page itself.
void Loading::slideIn()
{
    const GameNumber number = m_gameNumber;
    void* data = m_sceneData;
    if (!m_layout) {
        gotoScene(number, data, Phase::Load);
        return;
    }
    const engine::Vec2 shown(m_layout->getPosition().x, 0.0f);
    runAction(engine::Sequence::create({
        engine::TargetedAction::create(
            m_layout, engine::EaseBackOut::create(engine::MoveTo::create(kSlideSec, shown))),
        engine::CallFunc::create([number, data] { gotoScene(number, data, Phase::Load); }),
    }));
}

// Up off the new page, then gone.
void Loading::slideOut()
{
    if (!m_layout) {
        s_isLoading = false;
        removeFromParent();
        return;
    }
    const engine::Vec2 hidden(m_layout->getPosition().x, director()->getWinSize().height);
    runAction(engine::Sequence::create({
        engine::TargetedAction::create(
            m_layout, engine::EaseSineOut::create(engine::MoveTo::create(kSlideSec, hidden))),
        engine::CallFunc::create([] { s_isLoading = false; }),
        engine::RemoveSelf::create(),
    }));
}

// The effects stop at once; the heavy work waits a little so the loading page is drawn first.
void Loading::startWork()
{
    Common::sound().stopAll();
    m_startTime = KTUtils::millisecond();
    scheduleOnce(
        [this](float) {
            releaseResources();
            loadNextSceneResources();
            loadNextSceneSound();
        },
        kWorkDelaySec, kWorkKey);
}

// ---------------------------------------------------------------------------------------------
void Loading::releaseResources()
{
    engine::logDebug("Loading::releaseResources",
                     "------------- LOADING: release unused resources. ------------- ");
    KTSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    KTUtils::releaseLastScreenShot();
    director()->purgeCachedData();
    Common::sound().releaseAll();
}

void Loading::loadNextSceneResources()
{
    PLoader* loader = PLoader::getLoader(m_gameNumber);
    if (!loader || !loader->getAsyncLoadSceneSelector()) {
        createAndShowNextScene();
        return;
    }
    m_pendingTasks = 0;
    addPreloadListeners();
    // Copied: a preload may replace the registry entry while it runs.
    const PLoader::AsyncLoadFunction asyncLoad = loader->getAsyncLoadSceneSelector();
    asyncLoad();
    // Only this layer's own count decides: a request someone else left in the preloader
    // would otherwise keep the loading page for ever.
    if (m_pendingTasks > 0) return;
    createAndShowNextScene();
}

void Loading::addPreloadListeners()
{
    engine::EventDispatcher* events = director()->getEventDispatcher();
    if (!m_startListener) {
        m_startListener = engine::EventListenerCustom::create(
            KTLayerJsonPreload::kStartNotification,
            [this](engine::EventCustom*) { onPreloadStarted(); });
        if (m_startListener) {
            m_startListener->retain();
            events->addEventListenerWithFixedPriority(m_startListener, kPreloadListenerPriority);
        }
    }
    if (!m_completeListener) {
        m_completeListener = engine::EventListenerCustom::create(
            KTLayerJsonPreload::kCompleteNotification,
            [this](engine::EventCustom*) { onPreloadCompleted(); });
        if (m_completeListener) {
            m_completeListener->retain();
            events->addEventListenerWithFixedPriority(m_completeListener, kPreloadListenerPriority);
        }
    }
}

void Loading::removePreloadListeners()
{
    engine::EventDispatcher* events = director()->getEventDispatcher();
    for (engine::EventListenerCustom** listener : {&m_startListener, &m_completeListener}) {
        if (!*listener) continue;
        if (events) events->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
}

void Loading::onPreloadStarted()
{
    ++m_pendingTasks;
}

// A completion beyond the count this layer saw (another request's) changes nothing.
void Loading::onPreloadCompleted()
{
    if (m_pendingTasks <= 0) return;
    --m_pendingTasks;
    if (m_pendingTasks == 0) createAndShowNextScene();
}

void Loading::loadNextSceneSound()
{
    Common::loadCommonEffect();
    // Copy the keys first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(Common::getGameName(m_gameNumber))) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
}

// ---------------------------------------------------------------------------------------------
void Loading::createAndShowNextScene()
{
    if (m_nextSceneBuilt) return;
    m_nextSceneBuilt = true;
    engine::Scene* scene = createNextScene(m_gameNumber, m_sceneData);
    if (!scene) scene = createReturnScene();
    if (!scene) {
        giveUpWithoutAPage();
        return;
    }
    scene->retain();
    m_nextScene = scene;

    // A clock set back while loading counts as "just started", never as a longer wait.
    const int64_t elapsedMs = KTUtils::millisecond() - m_startTime;
    const int64_t remainingMs = std::clamp<int64_t>(kMinimumShowMs - elapsedMs, 0, kMinimumShowMs);
    if (remainingMs <= 0) {
        showNextScene(scene);
        return;
    }
    scheduleOnce([this](float) { showNextScene(m_nextScene); },
                 static_cast<float>(remainingMs) / 1000.0f, kShowKey);
}

// The page could not be built (createNextScene has logged why): back to the page shown
// before, rebuilt, or to the welcome page when that fails too.
engine::Scene* Loading::createReturnScene()
{
    const int failed = toInt(m_gameNumber);
    const Request candidates[] = {{s_shownGameNumber, s_shownSceneData},
                                  {toInt(GameNumber::Home), nullptr}};
    for (const Request& back : candidates) {
        if (back.number == failed && back.data == m_sceneData) continue;
        engine::logDebug("Loading::createAndShowNextScene",
                         "the page cannot be built; back to page", back.number);
        engine::Scene* scene = createNextScene(static_cast<GameNumber>(back.number), back.data);
        if (!scene) continue;
        m_shownNumber = back.number;
        m_shownData = back.data;
        s_lastGameNumber = back.number;
        return scene;
    }
    return nullptr;
}

// Not even the welcome page can be built: at least nothing swallows the touches any more.
void Loading::giveUpWithoutAPage()
{
    engine::logDebug("Loading::createAndShowNextScene", "no page can be built; stopped at page",
                     toInt(m_gameNumber));
    s_isLoading = false;
    unscheduleAllCallbacks();
    setClickAble(false);
    setVisible(false);
    runAction(engine::RemoveSelf::create()); // not at once: a callback of this layer runs
    runWaitingRequest();
}

void Loading::runWaitingRequest()
{
    if (!hasWaitingRequest()) return;
    const Request request = s_waiting;
    s_waiting = Request{};
    (void)gotoScene(static_cast<GameNumber>(request.number), request.data);
}

void Loading::showNextScene(engine::Scene* scene)
{
    if (!scene) return;
    s_shownGameNumber = m_shownNumber;
    s_shownSceneData = m_shownData;
    if (s_loadingType == kTypeSlide) {
        Loading* reveal =
            gotoScene(static_cast<GameNumber>(m_shownNumber), m_shownData, Phase::Reveal);
        if (reveal) scene->addChild(reveal, kCoverZOrder);
        director()->replaceScene(scene);
    } else {
        // Type 2, and any other type a test switched to meanwhile: fade to the page.
        s_isLoading = false;
        auto* fade = engine::TransitionFade::create(kFadeSec, scene);
        director()->replaceScene(fade ? static_cast<engine::Scene*>(fade) : scene);
    }
    if (scene == m_nextScene) {
        m_nextScene = nullptr;
        scene->release();
    }
    // The director starts it after the fade just asked for.
    runWaitingRequest();
}
