/*
 * Builds a show page and runs its controls: the background, the camera column, the bottom buttons,
 * and the photo and AR-camera requests. init settles the background number, the form and whether
 * the chosen friend may stay, and the later steps read these, so their order matters. Column
 * buttons are told apart by name in onColumnClick, bottom buttons by tag in doButtonClick, which
 * opens the dialogs or sends the friend away. The chosen friend lives in the globals g_flagFriend
 * and g_flagFriendVisible, so it outlasts the page, and swapFriendButtons switches between the
 * friend button and the friend menu.
 */
#include "game/show/ShowBase.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/CommonTemplate.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"
#include "game/TestGameMenu.h"
#include "game/dressup/FaceOverlay.h"
#include "game/dressup/Outfit.h"
#include "widgets/QNPopupMenu.h"

// Static, so it survives a change of page: showFriendDialog clears it at the first opening and
// resetRunFlags sets it again.
bool ShowBase::s_isFriendDialogFirstRun = true;

namespace {

// onExit must unschedule with the same key that scheduleSceneSounds used.
constexpr const char* kSeagullKey = "ShowBase::seagull";
// The two cameras have separate guard keys, so each button is held back on its own.
constexpr const char* kCameraGuardKey = "camera";
constexpr const char* kArCameraGuardKey = "arcamera";

// The friend table: pictures, shifts, menu pictures, greetings and lines.
constexpr ShowBase::Friend kFriends[] = {
    {"01",
     "01_character/model/girlFriend2.png",
     -25.0f,
     "08_ui/06_show/friend/tou03.png",
     5.0f,
     {"Show:show_girl_04", "Show:show_girl_05", "Show:show_girl_06"},
     {4.0f, 6.0f, 4.0f}},
    {"02",
     "01_character/model/girlFriend1.png",
     25.0f,
     "08_ui/06_show/friend/tou02.png",
     6.0f,
     {"Show:show_girl_07", "Show:show_girl_08", "Show:show_girl_09"},
     {3.0f, 5.0f, 3.0f}},
    {"03",
     "01_character/model/boy01.png",
     -45.0f,
     "08_ui/06_show/friend/tou04.png",
     5.0f,
     {"Show:show_boy_01", "Show:show_boy_02", "Show:show_boy_03"},
     {5.0f, 4.0f, 4.0f}},
    {"04",
     "01_character/model/boy02.png",
     0.0f,
     "08_ui/06_show/friend/tou01.png",
     5.0f,
     {"Show:show_boy_04", "Show:show_boy_05", "Show:show_boy_06"},
     {3.0f, 4.0f, 4.0f}},
};

// Indexed by m_sceneIndex - 1, so the number of entries must agree with the upper limit of the
// clamp in init.
const char* const kSceneLayouts[] = {"json/show001.json", "json/show002.json", "json/show003.json"};

} // namespace

// The match is on the exact text: "03" is found, "3" and the empty string give null. The result
// points into the static table, so it stays valid and nobody frees it.
const ShowBase::Friend* ShowBase::findFriend(const std::string& number)
{
    for (const Friend& entry : kFriends) {
        if (number == entry.number) return &entry;
    }
    return nullptr;
}

bool ShowBase::isAudit() const
{
    return IS_CHINA_AUDIT;
}

// A number outside the table, the empty one included, is refused for both forms. Any form that is
// not the mermaid follows the human's rule.
bool ShowBase::isFriendAllowed(const std::string& number) const
{
    if (m_girlType == kGirlMermaid) return number == "01" || number == "02";
    return number == "03" || number == "04";
}

// Both globals must agree: a remembered number whose visible flag is off counts as no friend, and
// the page then starts with the plain friend button.
bool ShowBase::hasFriendOnPage() const
{
    return !g_flagFriend.empty() && g_flagFriendVisible;
}

// Null also while there is no character layout, so one test of the result covers both cases.
KTSprite* ShowBase::getModelSprite(const std::string& name) const
{
    return m_modelLayout ? m_modelLayout->getSubSprite(name) : nullptr;
}

// ---------------------------------------------------------------------------------------------
bool ShowBase::init()
{
    // The steps below use inherited members such as m_uiLayer, m_nextButton and the visible
    // rectangle, so the base has to be ready first.
    if (!PBase::init()) return false;
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);

    // showChangeFormPrompt stores a background here when it has to wait for the other form;
    // arriving on a show page clears it.
    g_flagScene = 0;
    // The clamp keeps the index into kSceneLayouts in range: page data 7 becomes 3 and picks entry
    // 2, page data 0 becomes 1 and picks entry 0.
    m_sceneIndex = std::clamp(getSceneDataNumber(), 1, 3);
    m_lastVoiceTime = KTUtils::millisecond();
    m_voiceLength = 0.0f;

    // The std::string makes this a comparison of text instead of pointers. Any name other than
    // "mermaid" counts as human.
    m_girlType = std::string(getShowGirl()) == "mermaid" ? kGirlMermaid : kGirlHuman;
    // A friend the form cannot use, such as "03" for the mermaid, has to go before initButtonLayer
    // reads the flags to choose between friend button and menu.
    if (!g_flagFriend.empty() && !isFriendAllowed(g_flagFriend)) forgetChosenFriend();

    initSceneLayout();
    initMyPopupMenu();
    initButtonLayer();
    // Needs both the scene layout and the finished bottom buttons, because it measures the buttons
    // to find how high the boxes must stand.
    keepSceneBoxesClear();
    initGirlAndFriendLayer();

    if (KTButton* next = m_nextButton) {
        // Actions still running on the button could go on changing it after it gets its new
        // picture and place.
        next->stopAllActions();
        next->loadSpriteTexture(kChoiceButtonFile, false, true);
        next->setNormalAniType(KTButton::NormalAniNone);
        // Taken after the new picture is loaded, and multiplied by the button's scale, so that the
        // margin is measured from the edge the player sees.
        const engine::Size size = next->getContentSize() * next->getScale();
        // The centre that leaves kColumnMargin at the top and right. A button 100 wide on screen
        // has its centre 10 + 50 = 60 left of the visible right edge. The point is in world
        // coordinates and is converted to the control layer's space below.
        const engine::Vec2 world(
            m_visibleOrigin.x + m_visibleSize.width - kColumnMargin - size.width / 2.0f,
            m_visibleOrigin.y + m_visibleSize.height - kColumnMargin - size.height / 2.0f);
        next->setPosition(m_uiLayer->convertToNodeSpace(world));
        next->setVisible(true);
    }
    return true;
}

void ShowBase::onExit()
{
    // Done for every background, though the key is scheduled for background 1 alone.
    unschedule(kSeagullKey);
    PBase::onExit();
}

// The background of `m_sceneIndex` with every timeline looping, and its sounds and boxes.
void ShowBase::initSceneLayout()
{
    // Without a layout there is nothing to animate, and the scene's sounds and boxes are skipped
    // too.
    if (!initSceneJson(kSceneLayouts[m_sceneIndex - 1])) return;
    m_sceneLayout->playAllAnimation(false, true, nullptr, nullptr);
    if (m_sceneIndex == 1) {
        Common::sound().play("Show:show_other_01");
        scheduleSceneSounds();
    } else if (m_sceneIndex == 3) {
        Common::sound().play("Common:underwater");
        initSceneBoxes();
    }
}

void ShowBase::scheduleSceneSounds()
{
    // The callback captures nothing, so it holds no pointer to the page.
    schedule([](float) { Common::sound().play("Show:show_other_02"); }, kSeagullSec, kSeagullKey);
}

// Makes the box open and close by touch: each picture's click hides itself and shows the other, so
// the pair trades places for as long as the player keeps touching it.
void ShowBase::initSceneBoxes()
{
    KTSprite* open = m_sceneLayout->getSubSprite("box_open");
    KTSprite* closed = m_sceneLayout->getSubSprite("box_close");
    // Both pictures or none: each handler uses the other picture without a test, so a lone one
    // must not get a handler.
    if (!open || !closed) return;
    const auto swap = [](KTSprite* from, KTSprite* to) {
        from->noClickMoveEffect();
        from->setOnClick([from, to](engine::Node*, KTTouchEvent*) {
            from->setVisible(false);
            to->setVisible(true);
        });
    };
    swap(open, closed);
    swap(closed, open);
}

// The treasure box is scenery placed on the design area, which the taller phones cut at the
// sides and the tablet at the top and bottom, where the bottom buttons then stand on it. Its
// two pictures move together, only as far as it takes: into the visible area, then above the
// strip the bottom buttons (and the friend menu's entries) take.
void ShowBase::keepSceneBoxesClear()
{
    if (m_sceneIndex != 3 || !m_sceneLayout) return;
    KTSprite* open = m_sceneLayout->getSubSprite("box_open");
    KTSprite* closed = m_sceneLayout->getSubSprite("box_close");
    if (!open || !closed) return;
    // The union of both pictures is measured, so one shift suits the open and the closed box and
    // the box does not jump when a touch swaps them.
    const engine::Rect boxes =
        KTUtils::calculateAABBInWorld(open).unionWithRect(KTUtils::calculateAABBInWorld(closed));
    const engine::Rect visible(m_visibleOrigin, m_visibleSize);
    engine::Vec2 shift = MUtils::shiftInto(boxes, visible);
    const float stripTop = getBottomButtonsTop() + kColumnMargin;
    // The upward shift is worked out from the unmoved boxes, so it replaces shift.y instead of
    // adding to it. With the boxes' bottom at 40, shift.y 0 and stripTop 130, the new shift is 90
    // and the bottom lands on 130.
    if (boxes.getMinY() + shift.y < stripTop) shift.y = stripTop - boxes.getMinY();
    MUtils::moveInWorld(open, shift);
    MUtils::moveInWorld(closed, shift);
}

// The top of the highest of the bottom buttons, in world coordinates (the visible bottom
// without them).
float ShowBase::getBottomButtonsTop() const
{
    float top = m_visibleOrigin.y;
    KTButton* menuButton = m_friendMenu ? m_friendMenu->getButtonByTag(PBase::kTagMenu) : nullptr;
    for (engine::Node* button : {static_cast<engine::Node*>(m_sceneButton),
                                 static_cast<engine::Node*>(m_friendButton),
                                 static_cast<engine::Node*>(menuButton)}) {
        // Visibility is not tested, so a hidden friend button or menu counts as well and the box
        // keeps its place when the two are swapped.
        if (button) top = std::max(top, KTUtils::calculateAABBInWorld(button).getMaxY());
    }
    return top;
}

// ---------------------------------------------------------------------------------------------
// The camera column at the top left, in place of the page base's popup menu.
void ShowBase::initMyPopupMenu()
{
    // The pointer is cleared with the removal, since the menu may be freed once it has no parent.
    if (m_popupMenu) {
        m_popupMenu->removeFromParent();
        m_popupMenu = nullptr;
    }
    m_popupLayer = KTLayer::create();
    if (!m_popupLayer) return;
    // With the layer at the visible origin, the buttons can be placed with coordinates that run
    // from 0 to m_visibleSize.
    m_popupLayer->setPosition(m_visibleOrigin);
    m_popupLayer->saveCurrentPosition();
    m_uiLayer->addChild(m_popupLayer);
    KTButton* camera = addColumnButton(kCameraFile, "camera", nullptr);
    KTButton* arCamera = addColumnButton(kArCameraFile, "arcamera", camera);
    if (isAudit()) return;
    // If the AR button could not be made, this one moves up under the camera button; if neither
    // exists, it gets null and takes the top place.
    KTButton* moreGame = addColumnButton(kMoreGameFile, "moregame", arCamera ? arCamera : camera);
    if (moreGame && !KTUtils::isMoreGameEnabled()) {
        moreGame->setVisible(false);
        moreGame->setEnabled(false, false);
        moreGame->setOpacity(0);
    }
}

// Makes one button of the column and hangs it under the button above, or at the top when above is
// null. m_popupLayer must exist by then. The name matters, as onColumnClick chooses the action by
// it.
KTButton* ShowBase::addColumnButton(const char* file, const char* name, KTButton* above)
{
    KTButton* button = KTButton::create(file);
    if (!button) return nullptr; // the engine has logged which file
    button->setName(name);
    const engine::Size size = button->getContentSize();
    float y = m_visibleSize.height - size.height / 2.0f - kColumnMargin;
    if (above) {
        // Centre to centre: half of each height plus the margin. With a visible height of 1000 and
        // buttons 80 high, the first centre is at 1000 - 40 - 10 = 950 and the next at 950 - 40 -
        // 40 - 10 = 860.
        y = above->getPositionY() - above->getContentSize().height / 2.0f - size.height / 2.0f -
            kColumnMargin;
    }
    button->setPosition(kColumnMargin + size.width / 2.0f, y);
    button->setOnClick([this](engine::Node* node, KTTouchEvent*) { onColumnClick(node); });
    m_popupLayer->addChild(button);
    return button;
}

void ShowBase::onColumnClick(engine::Node* node)
{
    // onSnapshotBefore hides the column during a photo, and a click that arrives then is dropped
    // here.
    if (!node || !m_popupLayer || !m_popupLayer->isVisible()) return;
    const std::string& name = node->getName();
    if (name == "camera") {
        // The guard time is 2000 ms. The null picture asks for a photo without an AR picture,
        // unlike the call in onARCameraAnswer.
        if (KTUtils::canClick(kCameraGuardKey, kCameraGuardMs)) showSnapshot2(nullptr);
    } else if (name == "arcamera") {
        if (!KTUtils::canClick(kArCameraGuardKey, kCameraGuardMs)) return;
        Common::sound().play("Common:button");
        showARCamera();
    } else if (name == "moregame") {
        Common::sound().play("Common:popup");
        if (DEBUG_SHOW_TEST_MENU) {
            TestGameMenu::show();
            return;
        }
        // A missing record gives an empty id, so the dialog is still asked for.
        const CommonTemplate* appId = CommonTemplate::Tem("Google:THIS_APP_ID");
        KTUtils::showMoreGameDialog(appId ? appId->value.c_str() : "", Common::kMoreGamesLink);
    }
}

// ---------------------------------------------------------------------------------------------
// The two figures alone, captured into the screenshot and saved, go to the Java side's AR
// camera. A capture or save that fails asks nothing and leaves the figures where they were.
bool ShowBase::showARCamera()
{
    if (!m_girlLayer || !m_friendLayer) return false;
    // Drops cached textures that nothing else uses, which frees memory before the capture needs
    // its own.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    engine::Layer* holder = engine::Layer::create();
    if (!holder) return false;
    // The page's reference may be the last one, so without these retains removeFromParent could
    // destroy the figures. The releases come after both layers are children of the page again.
    m_girlLayer->retain();
    m_friendLayer->retain();
    m_girlLayer->removeFromParent();
    m_friendLayer->removeFromParent();
    // The same z orders as on the page keep the girl in front of the friend in the picture.
    holder->addChild(m_friendLayer, kZFriend);
    holder->addChild(m_girlLayer, kZGirl);
    const bool captured = KTUtils::captureScreen(holder, true) != nullptr;
    const std::string path = captured ? KTUtils::saveLastScreenShot(false, false) : std::string();
    // The figures go back before either result is tested, so both failure returns below leave the
    // page complete.
    m_girlLayer->removeFromParent();
    m_friendLayer->removeFromParent();
    addChild(m_girlLayer, kZGirl);
    addChild(m_friendLayer, kZFriend);
    m_girlLayer->release();
    m_friendLayer->release();
    if (!captured) {
        engine::logDebug("ShowBase::showARCamera", "the figures could not be captured");
        return false;
    }
    if (path.empty()) {
        engine::logDebug("ShowBase::showARCamera", "the figures' picture could not be saved");
        return false;
    }
    // The tag comes back as the answer's code, which is how onARCameraAnswer knows its own
    // request. A null text is turned into an empty one, since a std::string cannot be built from
    // null.
    KTUtils::showARCamera(
        kTagArCamera, path.c_str(), true, true, false, true,
        [this](int code, const char* text) { onARCameraAnswer(code, text ? text : ""); }, false,
        nullptr);
    keepPendingCallback();
    return true;
}

void ShowBase::onARCameraAnswer(int code, const std::string& picture)
{
    if (code != kTagArCamera) return;
    if (picture.empty()) {
        engine::logDebug("ShowBase::onARCameraAnswer", "the AR camera gave no picture");
        return;
    }
    showSnapshot2(picture.c_str());
}

// ---------------------------------------------------------------------------------------------
// The scene button, the friend button and the friend menu at the bottom right.
void ShowBase::initButtonLayer()
{
    m_buttonLayer = KTLayer::create();
    if (!m_buttonLayer) return;
    m_buttonLayer->setPosition(m_visibleOrigin);
    addChild(m_buttonLayer, kZButtons);
    // One handler serves the scene button, the friend button and the menu, so their tags must
    // differ from each other.
    const auto report = [this](engine::Node* node, KTTouchEvent*) { doButtonClick(node); };

    m_sceneButton = KTButton::create(kSceneButtonFile);
    if (m_sceneButton) {
        m_sceneButton->setName("scene");
        m_sceneButton->setTag(kTagSceneButton);
        m_sceneButton->setPosition(m_visibleSize.width - kButtonInset, kButtonInset);
        m_sceneButton->setOnClick(report);
        m_buttonLayer->addChild(m_sceneButton);
    }
    const float sceneWidth = m_sceneButton ? m_sceneButton->getContentSize().width : 0.0f;
    // Leaves the margin between two buttons of equal width. With a visible width of 1000 and
    // buttons 100 wide, the scene button's centre is at 940 and this one's at 1000 - 60 - 100 - 10
    // = 830, a gap of 10. Without a scene button its width counts as 0.
    const engine::Vec2 friendPosition(
        m_visibleSize.width - kButtonInset - sceneWidth - kColumnMargin, kButtonInset);
    m_friendButton = KTButton::create(kFriendButtonFile);
    if (m_friendButton) {
        m_friendButton->setName("choose");
        m_friendButton->setTag(kTagFriendButton);
        m_friendButton->setPosition(friendPosition);
        m_friendButton->setOnClick(report);
        m_buttonLayer->addChild(m_friendButton);
    }
    m_friendMenu = QNPopupMenu::create(report);
    if (m_friendMenu) {
        m_friendMenu->setName(kButtonsMenuName);
        // The menu's main button stands exactly where the friend button does, so one of the two
        // has to be hidden.
        if (KTButton* main = m_friendMenu->setMainButton(kFriendButtonFile, friendPosition.x,
                                                         friendPosition.y, PBase::kTagMenu)) {
            main->setName("friend");
        }
        if (KTButton* choose =
                m_friendMenu->addHorizontalButton(kFriendButtonFile, kTagChooseEntry))
            choose->setName("choose");
        if (KTButton* cancel =
                m_friendMenu->addHorizontalButton(kCancelButtonFile, kTagCancelEntry))
            cancel->setName("cancel");
        m_buttonLayer->addChild(m_friendMenu);
    }
    const bool withFriend = hasFriendOnPage();
    if (m_friendMenu) m_friendMenu->setVisible(withFriend);
    if (m_friendButton) m_friendButton->setVisible(!withFriend);
    if (withFriend && m_friendMenu) {
        changeFriendBtn(m_friendMenu->getButtonByTag(PBase::kTagMenu), g_flagFriend);
    }
}

void ShowBase::doButtonClick(engine::Node* node)
{
    if (!node) return;
    switch (node->getTag()) {
    case kTagSceneButton:
        showChooseDialog();
        return;
    case kTagFriendButton:
    case kTagChooseEntry:
        showFriendDialog();
        return;
    // A touch on the menu's main button loads the chosen friend's picture into it again.
    case PBase::kTagMenu:
        if (m_friendMenu)
            changeFriendBtn(m_friendMenu->getButtonByTag(PBase::kTagMenu), g_flagFriend);
        return;
    case kTagCancelEntry:
        Common::sound().play("Common:button2");
        // The talk is stopped while the friend is still the chosen one; hiding the layer and
        // forgetting the choice come after it.
        if (m_friendLayer) {
            stopFriendTalk();
            m_friendLayer->setVisible(false);
            forgetChosenFriend();
        }
        swapFriendButtons(false);
        return;
    default:
        return;
    }
}

// The friend menu takes the friend button's place (showMenu), or gives it back.
void ShowBase::swapFriendButtons(bool showMenu)
{
    if (!m_friendButton || !m_friendMenu) return;
    // Captures showMenu by value because the swap may run after this method has returned. The
    // friend's number is read when the swap runs, so it must be set by then.
    auto swap = [this, showMenu] {
        m_friendButton->setVisible(!showMenu);
        m_friendMenu->setVisible(showMenu);
        if (showMenu) changeFriendBtn(m_friendMenu->getButtonByTag(PBase::kTagMenu), g_flagFriend);
    };
    // An open menu is told to close first and the swap waits kMenuSwapSec (0.2 s); a closed one is
    // swapped at once. The delay runs on the button layer, which holds both controls.
    if (m_friendMenu->isOpened()) {
        m_friendMenu->closeMenu(false, false);
        m_buttonLayer->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kMenuSwapSec), engine::CallFunc::create(swap)}));
    } else {
        swap();
    }
}

// Callers pass the result of getButtonByTag untested: a null button or a number outside the table
// leaves the picture as it is.
void ShowBase::changeFriendBtn(KTButton* button, const std::string& number)
{
    const Friend* entry = findFriend(number);
    if (!button || !entry) return;
    button->loadSpriteTexture(entry->button, false, true);
}

// ---------------------------------------------------------------------------------------------
void ShowBase::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    if (m_buttonLayer) m_buttonLayer->setVisible(false);
    if (m_popupLayer) m_popupLayer->setVisible(false);
}

void ShowBase::onSnapshotAfter()
{
    PBase::onSnapshotAfter();
    if (m_buttonLayer) m_buttonLayer->setVisible(true);
    // Shows the layer, not its buttons, so a more-games button that was hidden on its own stays
    // hidden.
    if (m_popupLayer) m_popupLayer->setVisible(true);
}
