/*
 * Puts the welcome page together from a layout file and adds what the layout can't do alone: a
 * light over the title, a play control, a toolbar and a strip fixed to the screen's bottom edge.
 * init runs these steps in order, and the ones that work on layout nodes look them up by name in
 * m_sceneLayout, so the layout has to be loaded and scaled first. A press on play disables the
 * layout and schedules the change of page. When the enter transition has ended, the more-games
 * button appears and the choices of the last round, kept in the global flags, are emptied; onExit
 * hides that button again.
 */
#include "game/P001.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/CommonTemplate.h"
#include "app/PLoader.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/TestGameMenu.h"
#include "widgets/QNToolbar.h"

static PLoader s_loader(GameNumber::Home, P001::createScene, P001::asyncLoadSceneResource);

namespace {

constexpr const char* kWelcomeSoundSection = "Welcome";
// Names the delayed page change in the scheduler.
constexpr const char* kPlayKey = "P001::gotoNextScene";

// Store names that hide the parents' and the information buttons.
constexpr const char* kStoreChinaTelecom = "China_Telecom";
constexpr const char* kStoreHuaweiInTouch = "Huawei_InTouch";

// The maker's page for parents and the store's list of the maker's other programs.
constexpr const char* kParentsLink = "https://www.kids-dress-up-studio.example/parents";

// The light sweeping over the title, in the title's centred clipping space.
constexpr float kLightTravel = 500.0f;
constexpr float kLightSweepSec = 1.0f;
constexpr float kLightPauseSec = 5.0f;
constexpr float kTitleAlphaThreshold = 0.05f;

constexpr float kToolbarInset = 20.0f;
constexpr float kMusicInsetBottom = 25.0f;
constexpr float kMusicInsetBottomSmall = 20.0f;

// The cross-promotion button: the Java side's own corner, 74 x 74, type "1".
constexpr int kMoreGameButtonPlace = -1;
constexpr int kMoreGameButtonSize = 74;
constexpr char kMoreGameButtonType = '1';

// The audit build's play picture: above the play node, pulsing.
constexpr float kAuditPlayOffsetY = 170.0f;
constexpr float kAuditPlayPulseScale = 1.1f;
constexpr float kAuditPlayPulseSec = 1.0f;

// Gives a copy of the record's value, or an empty string when the table has no such key, so
// callers need no null test.
std::string commonValue(const char* key)
{
    const CommonTemplate* record = CommonTemplate::Tem(key);
    return record ? record->value : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------
bool P001::init()
{
    if (!PBase::init()) return false;
    preloadSounds();
    // The steps below use m_sceneLayout without a null test, so a failed layout has to end init
    // here.
    if (!initLayout()) return false; // the loader has logged which file
    initTitle();
    // One of the two play controls is set up, not both; each of them leads to onPlayClick.
    if (IS_CHINA_AUDIT) {
        initAuditPlayButton();
    } else {
        initPlayButton();
    }
    initToolbar();
    pinBottomStrip();
    // Started last, so a page whose layout failed to load stays silent.
    Common::sound().play("Common:underwater");
    return true;
}

void P001::preloadSounds()
{
    Common::loadCommonEffect();
    // Copy the keys first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kWelcomeSoundSection)) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
}

bool P001::initLayout()
{
    if (!initSceneJson(kLayoutFile)) return false;
    m_sceneLayout->playAllAnimation(false, true, nullptr, nullptr);
    // The anchor at the bottom middle is the fixed point of the scaling below: the layout's foot
    // stays on the bottom edge of the visible area and its width spreads evenly to both sides.
    m_sceneLayout->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_sceneLayout->setPosition(
        engine::Vec2(m_visibleOrigin.x + m_visibleSize.width / 2.0f, m_visibleOrigin.y));
    // Only the height decides the scale, so on a narrow screen the layout can run past the sides.
    // That is why initTitle checks the title's width afterwards.
    m_sceneLayout->setScale(m_visibleSize.height / kDesignLayoutHeight);
    return true;
}

// The title never runs past the screen's sides; a light sweeps over it every few seconds.
void P001::initTitle()
{
    KTSprite* title = m_sceneLayout->getSubSprite("title");
    if (!title) {
        engine::logDebug("P001::initTitle", "the layout has no sprite title");
        return;
    }
    // The world scale includes the layout's own, so this has to come after initLayout has set it.
    const float widthOnScreen =
        title->getContentSize().width * KTUtils::getNodeToWorldScale(title).x;
    if (widthOnScreen > 0.0f) {
        // The factor multiplies the present scale because the measured width already contains it.
        // A title 900 wide on a visible width of 720 gets 0.8; one 600 wide would get 1.2 and is
        // held at 1, so a title is never enlarged. The test above keeps a zero width out of the
        // division.
        title->setScale(title->getScale() * std::min(m_visibleSize.width / widthOnScreen, 1.0f));
    }
    addLightSweep(title);
}

void P001::addLightSweep(KTSprite* title)
{
    // The title's own picture is the stencil, so the light shows only on the letters and not in
    // the clear parts around them.
    engine::Sprite* stencil = engine::Sprite::create(title->getSpriteFileName());
    engine::Sprite* light = engine::Sprite::create(kLightFile);
    engine::ClippingNode* clip = stencil ? engine::ClippingNode::create(stencil) : nullptr;
    // A missing stencil leaves clip null as well, so this test covers all three objects. The title
    // itself stays as it was.
    if (!clip || !light) {
        engine::logDebug("P001::addLightSweep",
                         "no light sweep over " + title->getSpriteFileName());
        return;
    }
    const engine::Size size = title->getContentSize();
    clip->setContentSize(size);
    clip->setAlphaThreshold(kTitleAlphaThreshold);
    // The clip's origin lies in the middle of the title, so the light's path from -500 to 500 is
    // even on both sides.
    clip->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    title->addChild(clip);

    // Hidden until the first Show, as the light would otherwise appear at the clip's origin before
    // the sequence places it.
    light->setVisible(false);
    clip->addChild(light);
    // Each round takes 6 seconds: 1 for the 1000 units of travel and 5 of pause. Hide comes before
    // the pause and Place before Show, so the jump back to the left is not seen.
    auto* sweep = engine::Sequence::create({
        engine::Place::create(engine::Vec2(-kLightTravel, 0.0f)),
        engine::Show::create(),
        engine::MoveTo::create(kLightSweepSec, engine::Vec2(kLightTravel, 0.0f)),
        engine::Hide::create(),
        engine::DelayTime::create(kLightPauseSec),
    });
    if (auto* forever = sweep ? engine::RepeatForever::create(sweep) : nullptr) {
        light->runAction(forever);
    }
}

void P001::initPlayButton()
{
    KTBase* play = m_sceneLayout->setSubNodeOnClick(
        kPlayNodeName, [this](engine::Node*, KTTouchEvent*) { onPlayClick(); }, 2, 0, true);
    // A layout without the node is only logged; the page still opens, but without a way to play.
    if (!play) engine::logDebug("P001::initPlayButton", "the layout has no play node");
}

// One press counts: the whole layout stops taking touches until the page changes.
void P001::onPlayClick()
{
    Common::sound().play("Common:title_button");
    // Only the layout is disabled. The toolbar is a child of the page, not of the layout, so this
    // call doesn't reach it during the delay.
    m_sceneLayout->setEnabled(false, true);
    scheduleOnce([this](float) { gotoNextScene(); }, kPlayDelaySec, kPlayKey);
}

// The audit build shows a plain play picture above the play node instead, which also asks
// for the play-button advert.
void P001::initAuditPlayButton()
{
    // TODO: the audit notice (at (0, -80), scale 0.85) waits for the shared audit label of
    // the loading page; the audit build is off.

    engine::Node* playNode = m_sceneLayout->getSubNode(kPlayNodeName);
    KTSprite* play = KTSprite::create(kAuditPlayFile);
    // The parent is needed as well, since the picture is put beside the play node, not inside it.
    if (!playNode || !play || !playNode->getParent()) {
        engine::logDebug("P001::initAuditPlayButton", "no play picture");
        return;
    }
    // Hidden, not removed: its position, parent and z are still read below.
    playNode->setVisible(false);
    play->setPosition(playNode->getPosition() + engine::Vec2(0.0f, kAuditPlayOffsetY));
    // As a sibling of the play node, the picture scales with the layout and is among the nodes
    // that onPlayClick disables.
    playNode->getParent()->addChild(play, playNode->getLocalZOrder());
    // From 1 to 1.1 and back, two seconds a beat. The scales are absolute, so a different resting
    // scale for the picture would have to be set here too.
    auto* pulse = engine::Sequence::create({
        engine::ScaleTo::create(kAuditPlayPulseSec, kAuditPlayPulseScale),
        engine::ScaleTo::create(kAuditPlayPulseSec, 1.0f),
    });
    if (auto* forever = pulse ? engine::RepeatForever::create(pulse) : nullptr) {
        play->runAction(forever);
    }
    // The advert is asked for first, then the press goes the same way as in the normal build, with
    // its sound, lock and delay.
    play->setOnClick([this](engine::Node*, KTTouchEvent*) {
        KTUtils::showChartboostOnPlayButton(false, true, true, 1);
        onPlayClick();
    });
}

// ---------------------------------------------------------------------------------------------
void P001::initToolbar()
{
    // A second call keeps the toolbar already made and doesn't add another.
    if (m_toolbar) return;
    m_toolbar = QNToolbar::create(
        [this](engine::Node* node, KTTouchEvent* event) { onToolbarClick(node, event); });
    if (!m_toolbar) return;
    addChild(m_toolbar, kZToolbar);

    const float right = m_visibleOrigin.x + m_visibleSize.width;
    const float top = m_visibleOrigin.y + m_visibleSize.height;
    const std::string store = KTUtils::getPlatformStoreName();

    if (store != kStoreChinaTelecom) {
        KTButton* parents = m_toolbar->addButton("button/forParents.png", right - kToolbarInset,
                                                 top - kToolbarInset, kTagForParents);
        if (parents) {
            // With the anchor in the button's top right corner, the inset of 20 is measured from
            // that corner whatever the picture's size. The other buttons use the corner nearest to
            // their own screen edge in the same way.
            parents->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
            if (IS_CHINA_AUDIT) parents->setVisible(false);
        }
    }
    // The China Telecom store loses both buttons, the Huawei one only this one.
    if (store != kStoreChinaTelecom && store != kStoreHuaweiInTouch) {
        KTButton* information =
            m_toolbar->addButton("button/uiButton014.png", m_visibleOrigin.x + kToolbarInset,
                                 m_visibleOrigin.y + kToolbarInset, kTagInformation);
        if (information) {
            information->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            if (IS_CHINA_AUDIT) information->setVisible(false);
        }
    }

    const bool small = KTUtils::isSmallScreen();
    const float musicX = right - (small ? kMusicInsetRightSmall : kMusicInsetRight);
    const float musicY = m_visibleOrigin.y + (small ? kMusicInsetBottomSmall : kMusicInsetBottom);
    // Starts with an empty picture; the two real ones are handed to the toolbar below.
    KTButton* music = m_toolbar->addButton("base/none.png", musicX, musicY, kTagMusic);
    if (music) music->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
    m_toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    m_toolbar->musicButtonStatus();
}

void P001::onToolbarClick(engine::Node* node, KTTouchEvent* /*event*/)
{
    if (!node) return;
    // The tags are those given to addButton in initToolbar; a new button needs a case here to do
    // anything on this page.
    switch (node->getTag()) {
    case kTagInformation:
        showInfoDialog();
        return;
    case kTagForParents:
        Common::sound().play("Common:button");
        // With the debug switch on, the test menu takes the place of the parents' dialog.
        if (DEBUG_SHOW_TEST_MENU) {
            TestGameMenu::show();
            return;
        }
        // The temporary string lives until the call returns, so the pointer holds for the call but
        // must not be kept after it.
        KTUtils::showForParentDialog(commonValue("Google:THIS_APP_ID").c_str(), kParentsLink);
        return;
    default:
        return; // the music switch is the toolbar's own
    }
}

// The layout's strip is scaled with the layout; a copy on the page stays on the screen's
// bottom edge.
void P001::pinBottomStrip()
{
    KTSprite* bottom = m_sceneLayout->getSubSprite("bottom");
    if (!bottom) {
        engine::logDebug("P001::pinBottomStrip", "the layout has no sprite bottom");
        return;
    }
    bottom->setVisible(false);
    auto* strip = dynamic_cast<KTSprite*>(bottom->clone(false, true));
    if (!strip) return;
    // The original was hidden just before it was cloned, so the copy is shown explicitly.
    strip->setVisible(true);
    strip->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // One unit below the visible edge, so that rounding can't leave a thin gap under the strip.
    strip->setPosition(
        engine::Vec2(m_visibleOrigin.x + m_visibleSize.width / 2.0f, m_visibleOrigin.y - 1.0f));
    addChild(strip, kZBottomStrip);
    m_bottomStrip = strip;
}

// ---------------------------------------------------------------------------------------------
void P001::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    // Held in a local, so that the pointer from c_str() stays valid during the call below.
    const std::string appId = commonValue("Google:THIS_APP_ID");
    KTUtils::showMoreGameButton(kMoreGameButtonPlace, kMoreGameButtonPlace, kMoreGameButtonSize,
                                kMoreGameButtonSize, appId.c_str(), Common::kMoreGamesLink, 0,
                                kMoreGameButtonType);
    // Done here and not in init, so the last round's choices stay readable until the transition is
    // over.
    clearData();
    if (!IS_CHINA_AUDIT) Common::sound().play("Welcome:Welcome_girl");
}

void P001::clearData()
{
    // A new choice flag has to be added to this list, or its value is carried into the next round.
    // g_flagScene is not touched here.
    for (std::string* name :
         {&g_flagEye, &g_flagHair, &g_flagTiara, &g_flagShortDress, &g_flagLongDress,
          &g_flagNecklace, &g_flagEarings, &g_flagBracelet, &g_flagShoes, &g_flagProp,
          &g_flagFishWaist, &g_flagFishDress, &g_flagFishTail, &g_flagFishSeries, &g_flagFriend}) {
        name->clear();
    }
    // Together with g_flagFriend in the list above, this does the same as forgetChosenFriend.
    g_flagFriendVisible = false;
    g_flagMagicWater.clear();
    // Emptied before the releases: a released object's destructor may look at the list.
    std::vector<engine::Ref*> painted;
    // The swap takes over the entries and leaves the global list empty in one step. Each entry was
    // retained when it was stored, and the release below gives that reference back.
    painted.swap(g_makeUpVector);
    for (engine::Ref* ref : painted) {
        if (ref) ref->release();
    }
}

void P001::onExit()
{
    PBase::onExit();
    // The button is not a child of this page, so it doesn't go away with the scene and has to be
    // hidden by hand.
    KTUtils::hideMoreGameButton();
}
