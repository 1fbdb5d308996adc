/*
 * Gives the pages their common life: setup, entry, exit and the moves between them. init measures
 * the screen and builds the controls; once the entry transition has finished, the page starts its
 * adverts, music and analytics, and onExit hides the adverts and withdraws a pending callback.
 * Most behaviour is chosen by switching on getGameNumber, so a new page has to be placed in each
 * switch and page list. The corner buttons call gotoNextScene or gotoBackScene, and both go
 * through changeScene, which reports a refused request to onSceneChangeFailed. Run flags are
 * static and outlive the single page.
 */
#include "game/PBase.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/AppGlobals.h"
#include "app/CommonTemplate.h"
#include "app/Loading.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/UserDefault.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTButton.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "widgets/QNToolbar.h"

bool PBase::s_isGameFirstRun = true;
bool PBase::s_isFramedAdvertDueMermaid = true;
bool PBase::s_isFramedAdvertDueHuman = true;

namespace {

constexpr const char* kReleaseKey = "PBase::releaseUnusedResources";
// The two reports have separate keys so that each stands as a schedule of its own.
constexpr const char* kFirstCountKey = "PBase::sendUMengCount.first";
constexpr const char* kSecondCountKey = "PBase::sendUMengCount.second";
// Has to stay the same text as P011::kChoiceStoryKey: the makeup page's next button and the menu's
// dressup entry read the same stored flag.
constexpr const char* kChoiceStoryKey = "isChoiseStoryHappened";
constexpr const char* kChooseSoundPrefix = "Choose:choose_common_";
constexpr float kNextButtonInset = 10.0f; // from the visible right edge
constexpr float kBackButtonInset = 135.0f;
constexpr float kCornerButtonInsetTop = 10.0f;
constexpr float kCornerButtonScale = 0.9f;

engine::Director* director()
{
    return engine::Director::getInstance();
}

bool isPage(GameNumber number, std::initializer_list<GameNumber> pages)
{
    return std::find(pages.begin(), pages.end(), number) != pages.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------
PBase::PBase() = default;

PBase::~PBase() = default;

engine::Scene* PBase::createSceneWithPage(PBase* page)
{
    // A null page is accepted, so a failed page creation simply becomes a null scene.
    if (!page) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    if (!scene) {
        engine::logDebug("PBase::createSceneWithPage", "no scene for page",
                         toInt(page->getGameNumber()));
        return nullptr;
    }
    scene->addChild(page);
    return scene;
}

void* PBase::dataFromNumber(int number)
{
    // The number itself becomes the pointer value. Nothing is allocated, so there is nothing to
    // free, and the result must not be dereferenced. 4 comes back from numberFromData as 4, while
    // 0 becomes a null pointer and cannot be told from no data.
    return reinterpret_cast<void*>(static_cast<intptr_t>(number));
}

int PBase::numberFromData(void* data)
{
    const auto value = reinterpret_cast<intptr_t>(data);
    // Checked before narrowing, so a real 64-bit address that does not fit in an int gives 0 and
    // not a cut-off number.
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int>(value);
}

void PBase::resetRunState()
{
    // Statics survive the pages, so a fresh run within the same process has to put them back by
    // hand.
    s_isGameFirstRun = true;
    s_isFramedAdvertDueMermaid = true;
    s_isFramedAdvertDueHuman = true;
}

// ---------------------------------------------------------------------------------------------
bool PBase::init()
{
    if (!KTLayer::init()) return false;
    KTUtils::randomize();

    // Read before any control is made: addCornerButton places by the visible area, and
    // initSceneJson centres by the window size.
    m_winSize = director()->getWinSize();
    m_visibleSize = director()->getVisibleSize();
    m_visibleOrigin = director()->getVisibleOrigin();
    m_visibleRect = director()->getVisibleRect();
    m_chooseCount = 0;

    // The corner buttons are placed in this layer's coordinates and added to it, so it must exist
    // before initNextButton. Without it the page fails.
    m_uiLayer = KTLayer::create();
    if (!m_uiLayer) return false;
    m_uiLayer->saveCurrentPosition();
    addChild(m_uiLayer, kZUiLayer);

    // This page returns early, so init gives it no popup menu, snapshot, banner or corner buttons.
    if (getGameNumber() == GameNumber::Home) {
        // The welcome page has no menu: the back key leaves the program.
        QNToolbar* backKey =
            QNToolbar::createBackKey([] { KTUtils::callaction_void(JavaAction::kLeave, ""); });
        if (backKey) addChild(backKey);
        return true;
    }
    initPopupMenu();
    initSnapshot();
    initAdsBanner();
    initNextButton();
    return true;
}

void PBase::onEnterTransitionDidFinish()
{
    KTLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    sendEntryAnalytics();
    scheduleOnce([this](float) { releaseUnusedResources(); }, kReleaseDelaySec, kReleaseKey);
}

void PBase::onExit()
{
    KTUtils::hideAds();
    // 0 means that no callback is pending. The id is cleared after the withdrawal so that a second
    // exit does not withdraw it again.
    if (m_pendingCallbackId != 0) {
        KTUtils::withdrawPendingCallback(m_pendingCallbackId);
        m_pendingCallbackId = 0;
    }
    KTLayer::onExit();
}

void PBase::keepPendingCallback()
{
    // Only one id is held. A later call replaces it, and onExit then withdraws just the newest.
    m_pendingCallbackId = KTUtils::getPendingCallbackId();
}

void PBase::sendEntryAnalytics()
{
    const GameNumber number = getGameNumber();
    // The story reports once, at entry. The magic room reports at 0 and 35 s, the care, dress-up
    // and show pages at 0 and 30 s, and the remaining pages not at all.
    if (number == GameNumber::Story) {
        sendUMengMessage(0);
    } else if (number == GameNumber::MagicRoom) {
        sendUMengCount(0.0f, 35.0f);
    } else if (isPage(number,
                      {GameNumber::Spa, GameNumber::Makeup, GameNumber::DressMermaid,
                       GameNumber::DressHuman, GameNumber::ShowMermaid, GameNumber::ShowHuman})) {
        sendUMengCount(0.0f, 30.0f);
    }
}

void PBase::releaseUnusedResources()
{
    engine::logDebug("PBase::releaseUnusedResources",
                     "------------- PBase: release unused resource.------------- ");
    KTSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    director()->purgeCachedData();
}

// ---------------------------------------------------------------------------------------------
std::string PBase::getGameName() const
{
    return Common::getGameName(getGameNumber());
}

bool PBase::initSceneJson(const char* path)
{
    // A page has one layout. A second call is refused and the first layout stays in place.
    if (m_sceneLayout) {
        engine::logDebug("PBase::initSceneJson", "the page has a layout already");
        return false;
    }
    if (!path || !*path) {
        engine::logDebug("PBase::initSceneJson", "no layout file given");
        return false;
    }
    KTLayerJson* layout = KTLayerJson::create(path);
    if (!layout) return false; // the loader has logged which file
    // With the anchor honoured and set to the middle, the position names the layout's centre: a
    // 960 by 640 window puts it at (480, 320).
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(engine::Vec2(m_winSize.width / 2.0f, m_winSize.height / 2.0f));
    addChild(layout, kZLayout);
    // Set only after success, so a failed load leaves the page free to try another file.
    m_sceneLayout = layout;
    return true;
}

void PBase::showGameAds()
{
    // These pages show no advert from here, though onExit hides adverts for them as well.
    if (isPage(getGameNumber(), {GameNumber::Home, GameNumber::MagicRoom, GameNumber::ShowMermaid,
                                 GameNumber::ShowHuman})) {
        return;
    }
    const CommonTemplate* unit = CommonTemplate::Tem("Google:GOOGLE_ADS_ID");
    // A missing template entry is passed on as an empty id, not as null.
    KTUtils::showAds(unit ? unit->value.c_str() : "", '5', -2, -1, 0, 0, 0, engine::Vec2::ZERO);
}

void PBase::onRestoreBaseNodeComplete(engine::Node*) {}

void PBase::resetGame() {}

// ---------------------------------------------------------------------------------------------
// Next at the top right corner, back to its left; hidden until the page lets the player on.
void PBase::initNextButton()
{
    // One existing button is enough to stop a second call, which would otherwise stack a new pair
    // over the old one.
    if (m_nextButton || m_backButton) return;
    m_nextButton = addCornerButton("button/next.png", kNextButtonInset);
    m_backButton = addCornerButton("button/back.png", kBackButtonInset);
    if (m_nextButton) {
        m_nextButton->setOnClick([this](engine::Node*, KTTouchEvent*) {
            Common::sound().play("Common:button2");
            gotoNextScene();
        });
    }
    if (m_backButton) {
        m_backButton->setOnClick([this](engine::Node*, KTTouchEvent*) {
            Common::sound().play("Common:button2");
            gotoBackScene();
        });
    }
}

KTButton* PBase::addCornerButton(const char* file, float insetRight)
{
    KTButton* button = KTButton::create(file);
    if (!button) return nullptr; // the engine has logged which file
    const engine::Size size = button->getContentSize();
    // Uses the unscaled size. With the visible area from 0 to 960, an inset of 10 and a picture
    // 100 wide, the centre is at 960 - 10 - 50 = 900. Drawn at 0.9 the button ends at 945, so the
    // gap seen is 15.
    const engine::Vec2 world(
        m_visibleOrigin.x + m_visibleSize.width - insetRight - size.width / 2.0f,
        m_visibleOrigin.y + m_visibleSize.height - kCornerButtonInsetTop - size.height / 2.0f);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The corner is worked out in world coordinates and converted, so it holds even if the layer
    // itself is not at the origin.
    button->setPosition(m_uiLayer->convertToNodeSpace(world));
    m_uiLayer->addChild(button, kZControls);
    button->setVisible(false);
    button->setScale(kCornerButtonScale);
    // Saved after scaling, so the remembered scale is 0.9 and not 1.
    button->saveCurrentScale();
    button->setNormalAniType(KTButton::NormalAniBreathe);
    return button;
}

// ---------------------------------------------------------------------------------------------
bool PBase::gotoNextScene()
{
    // There is no default label, which lets the compiler warn about a page left out. A value
    // outside the enum falls through to the log and returns false.
    switch (getGameNumber()) {
    case GameNumber::Home:
        return changeScene(s_isGameFirstRun ? GameNumber::Story : GameNumber::Menu, nullptr);
    case GameNumber::Story:
        // Cleared before the request, so the welcome page leads to the menu from now on even if
        // this page change is refused.
        s_isGameFirstRun = false;
        return changeScene(GameNumber::Spa, nullptr);
    case GameNumber::Spa:
        return changeScene(GameNumber::Makeup, nullptr);
    case GameNumber::Makeup:
        if (engine::UserDefault::getInstance()->getBoolForKey(kChoiceStoryKey, false)) {
            // The choice page is given the number of the page that asked for it.
            return changeScene(GameNumber::Choise, dataFromNumber(toInt(GameNumber::Makeup)));
        }
        return changeScene(GameNumber::DressMermaid, nullptr);
    case GameNumber::DressMermaid:
        // g_flagScene travels inside the data pointer, and the human dress-up passes it on in the
        // same way.
        return changeScene(GameNumber::ShowMermaid, dataFromNumber(g_flagScene));
    case GameNumber::MagicRoom:
        return changeScene(GameNumber::DressHuman, nullptr);
    case GameNumber::DressHuman:
        return changeScene(GameNumber::ShowHuman, dataFromNumber(g_flagScene));
    case GameNumber::ShowMermaid:
        return changeScene(GameNumber::Menu, nullptr);
    case GameNumber::ShowHuman:
        // P011::init does this too when the menu is built. Here it takes effect even when the
        // request is refused.
        forgetChosenFriend();
        return changeScene(GameNumber::Menu, nullptr);
    case GameNumber::Choise:
    case GameNumber::Menu:
        // No page is asked for, so onSceneChangeFailed is not called either; false alone tells the
        // caller.
        return false;
    }
    engine::logDebug("PBase::gotoNextScene", "unknown page", toInt(getGameNumber()));
    return false;
}

bool PBase::gotoBackScene()
{
    switch (getGameNumber()) {
    case GameNumber::Spa:
        return changeScene(GameNumber::Story, nullptr);
    case GameNumber::Makeup:
        return changeScene(GameNumber::Spa, nullptr);
    case GameNumber::DressMermaid:
    case GameNumber::DressHuman:
        // Both dress-up pages go back to the makeup, so the human one does not return to the magic
        // room.
        return changeScene(GameNumber::Makeup, nullptr);
    case GameNumber::Home:
    case GameNumber::Story:
    case GameNumber::Choise:
    case GameNumber::MagicRoom:
    case GameNumber::ShowMermaid:
    case GameNumber::ShowHuman:
    case GameNumber::Menu:
        return false;
    }
    engine::logDebug("PBase::gotoBackScene", "unknown page", toInt(getGameNumber()));
    return false;
}

bool PBase::changeScene(GameNumber number, void* data)
{
    // True means that the request was accepted, not that the new page is already showing.
    if (Loading::requestScene(number, data)) return true; // else it has logged
    // Runs before false is returned, so an override such as the menu's has unlocked its controls
    // by the time the caller sees the result.
    onSceneChangeFailed(number);
    return false;
}

void PBase::onSceneChangeFailed(GameNumber)
{
    // Opens the page to touches again after a control locked it. An override should call this as
    // well, as P011 does, before it restores its own state.
    setEnabled(true, true);
}

// ---------------------------------------------------------------------------------------------
void PBase::playGameBgMusic()
{
    std::string key;
    switch (getGameNumber()) {
    case GameNumber::Home:
    case GameNumber::Story:
        key = "BGM:BGM_Homepage";
        break;
    case GameNumber::Spa:
        key = "BGM:BGM_Spa";
        break;
    case GameNumber::Makeup:
        key = "BGM:BGM_Makeup";
        break;
    case GameNumber::DressMermaid:
        key = "BGM:BGM_Dressup_Mermaid";
        break;
    case GameNumber::MagicRoom:
        key = "BGM:BGM_Mgroom";
        break;
    case GameNumber::DressHuman:
        key = "BGM:BGM_Dressup_People";
        break;
    case GameNumber::ShowMermaid:
    case GameNumber::ShowHuman:
        // Show tracks are numbered from 1: scene data of 3 picks BGM_Show3, while 0 or a negative
        // number picks BGM_Show1.
        key = "BGM:BGM_Show" + std::to_string(std::max(1, getSceneDataNumber()));
        break;
    case GameNumber::Choise:
    case GameNumber::Menu:
        // These two pages ask for no track, so whatever is playing is left alone here.
        return;
    }
    const int number = toInt(getGameNumber());
    // The key is still empty only for a value that matched no case. Outside 1 to 11, such as 12,
    // it falls back to the homepage tune; inside that range the page starts no music.
    if (key.empty() && (number < 1 || number > 11)) key = "BGM:BGM_Homepage";
    if (key.empty()) return;
    Common::sound().playBackgroundMusic(key);
}

// ---------------------------------------------------------------------------------------------
void PBase::saveBaseNodeStatus(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    // A node that is not a KTBase is skipped silently. The four values saved below are the ones
    // restoreBaseNodeStatus puts back.
    if (!base) return;
    base->saveCurrentPosition();
    base->saveCurrentRotation();
    base->saveCurrentScale();
    base->saveCurrentZOrder();
}

void PBase::restoreBaseNodeStatus(engine::Node* node, float seconds)
{
    KTBase* base = convertToKTBase(node);
    // Returning here also skips the finishing step, so the page is not enabled and the completion
    // hook is not called.
    if (!base) return;
    base->restoreSavedPosition(seconds);
    base->restoreSavedRotation(seconds);
    base->restoreSavedScale(seconds);
    // The drawing order has no duration, so it changes only at the end and the node keeps its
    // present order while it moves. The page is enabled before the hook runs, which lets an
    // override lock it again.
    auto finish = [this, node] {
        KTBase* restored = convertToKTBase(node);
        if (restored) restored->restoreSavedZOrder();
        setEnabled(true, true);
        onRestoreBaseNodeComplete(node);
    };
    // With no time to wait, the hook runs before this method returns, so a caller must have its
    // own state ready beforehand.
    if (seconds <= 0.0f) {
        finish();
        return;
    }
    // Run on the node itself, so the step is dropped with the node if it goes first.
    node->runAction(engine::Sequence::create({
        engine::DelayTime::create(seconds),
        engine::CallFunc::create(finish),
    }));
}

// ---------------------------------------------------------------------------------------------
void PBase::playChooseRandomSound()
{
    // Leaves before the counter is reset, so under this flag m_chooseCount keeps its value.
    if (IS_CHINA_AUDIT) return;
    m_chooseCount = 0;
    int voice = 0;
    switch (getGameNumber()) {
    case GameNumber::Spa:
        voice = 11;
        break;
    case GameNumber::Makeup:
    case GameNumber::DressMermaid:
    case GameNumber::DressHuman:
        voice = 1;
        break;
    case GameNumber::Home:
    case GameNumber::Story:
    case GameNumber::Choise:
    case GameNumber::MagicRoom:
    case GameNumber::ShowMermaid:
    case GameNumber::ShowHuman:
    case GameNumber::Menu:
        return;
    }
    Common::sound().play(KTUtils::stringAddInt(kChooseSoundPrefix, voice, 2));
}

// ---------------------------------------------------------------------------------------------
void PBase::sendUMengCount(float first, float second)
{
    const float firstSec = std::max(0.0f, first);
    // The second delay is never shorter than the first, and neither is negative. For (0, 35) the
    // reports go out at 0 and 35 s.
    const float secondSec = std::max(firstSec, second);
    // The reported value is the argument cut to whole seconds, so 30.0 is sent as "30".
    const int firstValue = static_cast<int>(first);
    const int secondValue = static_cast<int>(second);
    // Schedules rather than actions: a page that stops its own actions keeps its analytics.
    scheduleOnce([this, firstValue](float) { sendUMengMessage(firstValue); }, firstSec,
                 kFirstCountKey);
    scheduleOnce([this, secondValue](float) { sendUMengMessage(secondValue); }, secondSec,
                 kSecondCountKey);
}

void PBase::sendUMengMessage(int seconds)
{
    const char* name = nullptr;
    switch (getGameNumber()) {
    case GameNumber::Story:
        name = "recStory";
        break;
    case GameNumber::Spa:
        name = "recSpa";
        break;
    case GameNumber::Makeup:
        name = "recMakeUp";
        break;
    case GameNumber::DressMermaid:
        name = "recDressUpMermaid";
        break;
    case GameNumber::MagicRoom:
        name = "recMagicRoom";
        break;
    case GameNumber::DressHuman:
        name = "recDressUpHuman";
        break;
    case GameNumber::ShowMermaid:
    case GameNumber::ShowHuman:
        // Both show pages share one event name, so the counts do not tell them apart.
        name = "recShow";
        break;
    case GameNumber::Home:
    case GameNumber::Choise:
    case GameNumber::Menu:
        return;
    }
    // Still null only when the page number matched no case above.
    if (!name) return;
    KTUtils::umengEvent1(name, std::to_string(seconds).c_str());
}
