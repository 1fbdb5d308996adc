/*
 * Builds the page's popup menu once and turns a touch on one of its buttons into an action, chosen
 * by the node's tag. Which entries appear depends on the page's number, the store's name and the
 * audit and more-game switches. Leaving for home and resetting each put a yes/no question first
 * and act only inside its answer callback. Those callbacks and the menu's click handler capture
 * the page itself, so they rely on it still being alive when they run.
 */
#include "game/PBase.h"

#include <string>

#include "app/AppGlobals.h"
#include "app/CommonTemplate.h"
#include "app/MessageTemplate.h"
#include "bridge/KTUtils.h"
#include "app/Loading.h"
#include "engine/base/Log.h"
#include "game/Common.h"
#include "game/TestGameMenu.h"
#include "framework/touch/KTButton.h"
#include "widgets/QNPopupMenu.h"

namespace {

constexpr float kMenuInsetX = 60.0f; // main button from the visible left edge
constexpr float kMenuInsetY = 60.0f; // ... and from the visible top
constexpr const char* kHomeQuestion =
    "Are you sure you want to start over? All changes will be lost.";
constexpr const char* kResetTitle = "Reset?";
constexpr const char* kResetQuestion = "Are you sure you want to reset?";

// Looks at the first character only, so "Y" and "Yes" agree, while null, an empty string and a
// lower-case "y" count as no.
bool isYes(const char* answer)
{
    return answer && answer[0] == 'Y';
}

// Returns a copy, and an empty string for an unknown key, so callers can use c_str() without a
// null check.
std::string commonValue(const char* key)
{
    const CommonTemplate* record = CommonTemplate::Tem(key);
    return record ? record->value : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------
void PBase::initPopupMenu()
{
    // A second call keeps the menu that already exists instead of stacking another on the layer.
    if (m_popupMenu) return;
    QNPopupMenu* menu = QNPopupMenu::create(
        [this](engine::Node* node, KTTouchEvent* event) { onPopupMenuClick(node, event); });
    // The member is still null here, so a later call can try again.
    if (!menu) return;
    const float x = m_visibleOrigin.x + kMenuInsetX;
    // Heights grow upwards, so the inset is taken from the top edge: with an origin of 0 and a
    // visible height of 768 the button stands at 708.
    const float y = m_visibleOrigin.y + m_visibleSize.height - kMenuInsetY;
    menu->setMainButton("button/menu.png", x, y, kTagMenu);
    // Must be set before the entries are added, because addPopupMenuEntries uses the member
    // without checking it.
    m_popupMenu = menu;
    addPopupMenuEntries();
    menu->setAutoCloseMenu(true);
    menu->saveCurrentPosition();
    m_uiLayer->addChild(menu, kZControls);
    // The two entries can only be taken out once addPopupMenuEntries has put them in.
    if (IS_CHINA_AUDIT) {
        menu->removeItem(kTagRate);
        menu->removeItem(kTagMoreGame);
    }
}

void PBase::addPopupMenuEntries()
{
    m_popupMenu->addHorizontalButton("button/home.png", kTagHome);
    m_popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    m_popupMenu->addVerticalButton("button/music_on.png", kTagMusic);
    const GameNumber number = getGameNumber();
    if (number == GameNumber::Makeup || number == GameNumber::DressMermaid ||
        number == GameNumber::DressHuman) {
        m_popupMenu->addVerticalButton("button/reset.png", kTagReset);
    }
    m_popupMenu->addVerticalButton("button/camera.png", kTagCamera);
    const std::string store = KTUtils::getPlatformStoreName();
    if (store != "Huawei_InTouch" && store != "China_Telecom") {
        m_popupMenu->addVerticalButton("button/rate.png", kTagRate);
    }
    if (KTUtils::isMoreGameEnabled()) {
        m_popupMenu->setVerticalMoreGameButton("button/moregame.png", kTagMoreGame, 1.0f, nullptr,
                                               nullptr, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
void PBase::onPopupMenuClick(engine::Node* node, KTTouchEvent*)
{
    if (!node) return;
    switch (node->getTag()) {
    case kTagMenu:
        Common::sound().play("Common:button");
        return;
    case kTagHome:
        Common::sound().play("Common:button");
        askHome();
        return;
    case kTagReset:
        Common::sound().play("Common:button");
        askReset();
        return;
    case kTagCamera:
        // When canClick refuses the touch, nothing happens at all.
        if (KTUtils::canClick("camera", kThrottleMs)) showSnapshot(nullptr);
        return;
    case kTagRate:
        showInfoDialog();
        return;
    case kTagMoreGame:
        Common::sound().play("Common:popup");
        if (DEBUG_SHOW_TEST_MENU) {
            TestGameMenu::show();
            return;
        }
        showMoreGames();
        return;
    // Unlike home, this leaves at once for the story page without asking.
    case kTagClose:
        Common::sound().play("Common:button");
        (void)changeScene(GameNumber::Story, nullptr);
        return;
    default:
        return; // the music switch is handled by the menu itself
    }
}

void PBase::askHome()
{
    std::string question = kHomeQuestion;
    if (IS_CHINA_AUDIT) {
        // If the table has no such record, the built-in English question stays in use.
        const MessageTemplate* text = MessageTemplate::Tem("common:gohome");
        if (text) question = text->value;
    }
    KTUtils::showMessageYesNo("", question.c_str(), kTagHome, [this](int, const char* answer) {
        if (isYes(answer)) (void)changeScene(GameNumber::Home, nullptr);
    });
    keepPendingCallback();
}

void PBase::askReset()
{
    KTUtils::showMessageYesNo(kResetTitle, kResetQuestion, kTagReset,
                              [this](int, const char* answer) {
                                  if (isYes(answer)) resetGame();
                              });
    keepPendingCallback();
}

void PBase::showMoreGames()
{
    // Kept in a named string so that the pointer passed on stays valid for the whole call.
    const std::string appId = commonValue("Google:THIS_APP_ID");
    KTUtils::showMoreGameDialog(appId.c_str(), Common::kMoreGamesLink);
}
