// The show pages' friend dialog, scene dialog and the prompts that send the player to change
// form first.
#include <string>

#include "app/AppGlobals.h"
#include "app/Loading.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/platform/UserDefault.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/PromptDialog.h"
#include "game/show/ShowBase.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNPopupMenu.h"

namespace {

// The digits after these prefixes tie a portrait, its mark and its confirm button to the same
// friend, so the names in the dialog layouts must keep this form.
constexpr const char* kPortraitPrefix = "friend";
constexpr const char* kMarkPrefix = "select_pos";
constexpr const char* kConfirmPrefix = "confirm_pos";
constexpr const char* kScenePrefix = "scene";
constexpr const char* kChoiceStoryKey = "isChoiseStoryHappened";
constexpr const char* kGreetingPrefix = "Show:choose_show_";

// Prompt pictures: mermaid scene 2, human scene 3, mermaid friend 03/04, human friend 01/02.
constexpr const char* kPromptMermaidScene = "08_ui/06_show/frame/frame01.png";
constexpr const char* kPromptHumanScene = "08_ui/06_show/frame/frame02.png";
constexpr const char* kPromptMermaidFriend = "08_ui/06_show/frame/frame03.png";
constexpr const char* kPromptHumanFriend = "08_ui/06_show/frame/frame04.png";

// The node and everything below it tinted gray.
void tintGray(engine::Node* node)
{
    // Each child is tinted by itself, so the result does not depend on a parent passing its colour
    // down. The node must not be null.
    node->setColor(engine::Color3B::GRAY);
    for (engine::Node* child : node->getChildren())
        tintGray(child);
}

// Gives the form used by Friend::number, 3 becoming "03", so a node's user string can go straight
// to findFriend and isFriendAllowed.
std::string twoDigits(int number)
{
    return KTUtils::createFileName("", number, 2, "");
}

// The layout's sub-node `prefix` + n inside the scroll layer, as a framework sprite.
KTSprite* scrollSprite(KTScrollLayer* scroll, const std::string& name)
{
    if (!scroll) return nullptr;
    for (KTScrollItem* item : scroll->getItems()) {
        engine::Node* node = item ? item->getContentNode() : nullptr;
        // A node with the right name that is not a KTSprite gives null, like a name that is not
        // found.
        if (node && node->getName() == name) return dynamic_cast<KTSprite*>(node);
    }
    return nullptr;
}

} // namespace

// "friend3" with prefix "friend" gives 3 (its number "03"); 0 when the key does not fit.
int ShowBase::numberOfKey(const std::string& key, const std::string& prefix)
{
    // The key must start with the prefix and have something after it, so "friend" alone gives 0.
    if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size()) return 0;
    int number = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
        // One character that is not a digit spoils the whole key: "friend3x" gives 0, while
        // "scene002" gives 2 because leading zeros add nothing.
        if (key[i] < '0' || key[i] > '9') return 0;
        number = number * 10 + (key[i] - '0');
        // Tested after each digit, so a long row of digits returns here long before the int could
        // overflow.
        if (number > 1000) return 0;
    }
    return number;
}

// ---------------------------------------------------------------------------------------------
void ShowBase::initFriendDialog()
{
    // The added "0" serves as the prefix, which turns a bare number into a key: "03" becomes
    // "003", and what follows the prefix reads as 3. From here on -1 means that no friend is
    // selected.
    m_selectedFriend = hasFriendOnPage() ? numberOfKey("0" + g_flagFriend, "0") : -1;
    if (m_selectedFriend == 0) m_selectedFriend = -1;
    m_friendDialogLayout = KTLayerJson::create(kFriendDialogFile);
    // Cleared before the early return, so showFriendDialog can tell from this pointer alone
    // whether there is a dialog to show.
    m_friendDialog = nullptr;
    if (!m_friendDialogLayout) return; // the loader has logged which file
    m_friendDialogLayout->setIgnoreAnchorPointForPosition(false);
    m_friendDialogLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_friendDialogLayout->setPosition(m_winSize.width / 2.0f, m_winSize.height / 2.0f);

    KTScrollLayer* scroll = m_friendDialogLayout->getSubScrollLayer("scroll");
    // Touch filter for the scroll items: a portrait or confirm button that has scrolled out of the
    // scroll area must not react to a touch there. The point is converted to the space of the
    // scroll layer's parent before it is compared with the touch rectangle. Without a scroll layer
    // or a touch to test, the filter lets the event through.
    const auto insideScroll = [scroll](engine::Node*, KTTouchEvent* event) {
        if (!scroll || !event || !event->touch || !scroll->getParent()) return true;
        const engine::Vec2 point =
            scroll->getParent()->convertToNodeSpace(event->touch->getLocation());
        return scroll->getTouchRect().containsPoint(point);
    };
    if (scroll) {
        // The marks and confirm buttons are items too: paging must not show them.
        scroll->setLazyLoad(false);
        // The name decides an item's role: portraits select, marks are display alone and get no
        // handler, confirm buttons accept the choice. Items that fit no prefix are left alone.
        for (KTScrollItem* item : scroll->getItems()) {
            auto* sprite = dynamic_cast<KTSprite*>(item ? item->getContentNode() : nullptr);
            if (!sprite) continue;
            const std::string& key = sprite->getName();
            if (int n = numberOfKey(key, kPortraitPrefix); n > 0) {
                sprite->setUserString(twoDigits(n));
                sprite->setOnClick(
                    [this](engine::Node* node, KTTouchEvent*) { doFriendHeadPortraitClick(node); });
                sprite->setOnTouchAble(insideScroll);
            } else if (int m = numberOfKey(key, kMarkPrefix); m > 0) {
                sprite->setUserString(twoDigits(m));
                sprite->setVisible(m == m_selectedFriend);
            } else if (int c = numberOfKey(key, kConfirmPrefix); c > 0) {
                sprite->setUserString(twoDigits(c));
                sprite->setVisible(c == m_selectedFriend);
                sprite->setOnClick(
                    [this](engine::Node* node, KTTouchEvent*) { doFriendConfirmClick(node); });
                sprite->setOnTouchAble(insideScroll);
            }
        }
    }
    if (KTSprite* close = m_friendDialogLayout->getSubSprite("close")) {
        close->setTag(kTagClose);
        close->setOnClick([this](engine::Node*, KTTouchEvent*) {
            Common::sound().play("Common:close");
            closeFriendDialog();
        });
    }
    m_friendDialog = QNModalDialog::create(m_friendDialogLayout, true);
    if (!m_friendDialog) return;
    // Closing clears both pointers, which lets showFriendDialog open a new dialog and keeps
    // setFriendMarks away from the old layout.
    m_friendDialog->setOnDialogClose([this](QNModalDialog*) {
        m_friendDialog = nullptr;
        m_friendDialogLayout = nullptr;
    });
    addChild(m_friendDialog, kZDialog);
}

void ShowBase::closeFriendDialog()
{
    // The greeting is a sound of its own and would go on after the dialog is gone.
    if (!m_portraitVoice.empty()) Common::sound().stop(m_portraitVoice);
    if (m_friendDialog) m_friendDialog->close(-1);
}

void ShowBase::setFriendMarks(int number, bool markVisible, bool confirmVisible)
{
    // With no layout, or a number that has no such nodes, nothing is found and nothing changes, so
    // callers need not test first.
    KTScrollLayer* scroll =
        m_friendDialogLayout ? m_friendDialogLayout->getSubScrollLayer("scroll") : nullptr;
    const std::string n = std::to_string(number);
    if (KTSprite* mark = scrollSprite(scroll, kMarkPrefix + n)) mark->setVisible(markVisible);
    if (KTSprite* confirm = scrollSprite(scroll, kConfirmPrefix + n))
        confirm->setVisible(confirmVisible);
}

void ShowBase::showFriendDialog()
{
    if (m_friendDialog) return; // one at a time
    initFriendDialog();
    Common::sound().play("Common:popup");
    // The wait before a repeated greeting counts from the opening of the dialog, until a greeting
    // is played.
    m_portraitVoiceTime = KTUtils::millisecond();
    if (!m_friendDialog) return;
    if (KTScrollLayer* scroll = m_friendDialogLayout->getSubScrollLayer("scroll")) {
        if (s_isFriendDialogFirstRun) {
            // The first time, the portraits glide from the last page to the first.
            s_isFriendDialogFirstRun = false;
            scroll->showLast(false, false);
            // The player cannot scroll during the glide, which would otherwise compete with the
            // touch for the same position. It is enabled again after 0.5 + 1.0 = 1.5 s.
            scroll->setEnabled(false, false);
            // The action runs on the scroll layer itself, so the pointer captured by its last step
            // is still valid when that step runs.
            scroll->runAction(engine::Sequence::create(
                {engine::DelayTime::create(kFirstDialogWaitSec),
                 engine::MoveTo::create(kFirstDialogSlideSec, scroll->getFirstPagePosition()),
                 engine::CallFunc::create([scroll] { scroll->setEnabled(true, false); })}));
        } else {
            scroll->showPage(0, false, false);
        }
    }
    // initFriendDialog may have shown the friend's mark and confirm button together. Both are
    // cleared here and the mark alone comes back below, so the confirm button waits for a touch on
    // a portrait.
    if (m_selectedFriend > 0) {
        setFriendMarks(m_selectedFriend, false, false);
        m_selectedFriend = -1;
    }
    if (hasFriendOnPage()) {
        m_selectedFriend = numberOfKey("0" + g_flagFriend, "0");
        setFriendMarks(m_selectedFriend, true, false);
    }
    m_friendDialog->show(QNModalDialogAnimationBack);
}

// Selects the touched portrait. Its friend is read from the user string that initFriendDialog set,
// and m_selectedFriend, the marks and the greeting are then changed together.
void ShowBase::doFriendHeadPortraitClick(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    if (!base) return;
    const int n = numberOfKey("0" + base->getUserString(), "0");
    const Friend* entry = findFriend(base->getUserString());
    if (n <= 0) return;
    // The friend already on the page is selected from the start, so the first touch on its
    // portrait comes here and brings up the confirm button.
    if (n == m_selectedFriend) {
        setFriendMarks(n, true, true);
        const int64_t now = KTUtils::millisecond();
        // A greeting is not started over itself. For friend "03", with 5 s, a second touch after 3
        // s is silent and one after 5 s plays it again.
        if (static_cast<float>(now - m_portraitVoiceTime) / 1000.0f >= m_portraitVoiceLength) {
            m_portraitVoiceTime = now;
            if (!isAudit() && !m_portraitVoice.empty()) Common::sound().play(m_portraitVoice);
        }
        return;
    }
    // The former choice loses its marks and its voice first, so that one portrait is marked and
    // one greeting is heard.
    if (m_selectedFriend > 0) {
        setFriendMarks(m_selectedFriend, false, false);
        if (!m_portraitVoice.empty()) Common::sound().stop(m_portraitVoice);
    }
    setFriendMarks(n, true, true);
    // Friend 3 gives "Show:choose_show_003". The name is kept even when the audit build plays
    // nothing, because later touches and the closing use it.
    m_portraitVoice = KTUtils::createFileName(kGreetingPrefix, n, 3, "");
    if (!isAudit()) Common::sound().play(m_portraitVoice);
    m_selectedFriend = n;
    m_portraitVoiceLength = entry ? entry->greetingSec : 0.0f;
    m_portraitVoiceTime = KTUtils::millisecond();
}

void ShowBase::doFriendConfirmClick(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    if (!base) return;
    const std::string number = base->getUserString();
    if (!m_portraitVoice.empty()) Common::sound().stop(m_portraitVoice);
    // Stored before the prompt is made, because its "Y" answer reads the number from here.
    m_pendingFriend = number;
    // The friend dialog stays open behind the prompt, so an answer other than "Y" leaves the
    // player at the same choice.
    if (!isFriendAllowed(number)) {
        showChangeFormPrompt(m_girlType == kGirlMermaid ? kPromptMermaidFriend : kPromptHumanFriend,
                             0);
        return;
    }
    // Confirming the friend already chosen skips the change, so its talk and place are left alone
    // and the dialog just closes.
    if (number != g_flagFriend) {
        // Stopped before the number changes, so the line being stopped is still that of the former
        // friend.
        stopFriendTalk();
        g_flagFriend = number;
        g_flagFriendVisible = true;
        // The player may have dragged the former friend away. The table's shiftX counts from the
        // saved place, so the sprite returns there before changeFriend runs.
        if (m_friendSprite) m_friendSprite->setPosition(m_friendSprite->getSavedPosition());
        changeFriend(number);
        // The cancel entry hides this layer, so a friend chosen after that has to be made visible
        // again.
        if (m_friendLayer) m_friendLayer->setVisible(true);
        refreshModelPos();
    }
    // Comes after g_flagFriend is set, because the swap loads the menu picture by that number.
    swapFriendButtons(true);
    Common::sound().play("Common:close");
    if (m_friendDialog) m_friendDialog->close(-1);
}

// ---------------------------------------------------------------------------------------------
void ShowBase::showChooseDialog()
{
    if (m_sceneDialog) return; // one at a time
    Common::sound().play("Common:popup");
    m_sceneDialogLayout = KTLayerJson::create(kSceneDialogFile);
    if (!m_sceneDialogLayout) return; // the loader has logged which file
    m_sceneDialogLayout->setIgnoreAnchorPointForPosition(false);
    m_sceneDialogLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_sceneDialogLayout->setPosition(m_winSize.width / 2.0f, m_winSize.height / 2.0f);
    m_sceneDialogLayout->setScale(TO_SCALE_HEIGHT);
    const auto report = [this](engine::Node* node, KTTouchEvent*) { doSceneDialogClick(node); };
    if (KTSprite* close = m_sceneDialogLayout->getSubSprite("close")) {
        close->setTag(kTagClose);
        close->setOnClick(report);
    }
    for (int n = 1; n <= 3; ++n) {
        KTSprite* scene =
            m_sceneDialogLayout->getSubSprite(KTUtils::createFileName(kScenePrefix, n, 3, ""));
        if (!scene) continue;
        // The background in use is shown gray and gets no handler. The one the form cannot use
        // keeps its handler, since touching it must bring up the prompt.
        if (n == m_sceneIndex) {
            tintGray(scene);
            continue;
        }
        scene->setOnClick(report);
    }
    m_sceneDialog = QNModalDialog::create(m_sceneDialogLayout, true);
    if (!m_sceneDialog) return;
    // Both pointers go together at closing; a m_sceneDialog left set would block every later
    // opening.
    m_sceneDialog->setOnDialogClose([this](QNModalDialog*) {
        m_sceneDialog = nullptr;
        m_sceneDialogLayout = nullptr;
    });
    addChild(m_sceneDialog, kZDialog);
    m_sceneDialog->show(QNModalDialogAnimationBack);
}

void ShowBase::doSceneDialogClick(engine::Node* node)
{
    if (!node) return;
    const std::string& name = node->getName();
    if (name == "close") {
        Common::sound().play("Common:close");
        if (m_sceneDialog) m_sceneDialog->close(-1);
        return;
    }
    // Reads the background from the node's name, "scene002" giving 2. A name that does not fit
    // gives 0 and is dropped by the range test.
    const int n = numberOfKey(name, kScenePrefix);
    if (n < 1 || n > 3 || n == m_sceneIndex) return;
    // The form's constant doubles as the number of the background it may not use: kGirlMermaid is
    // 2 and bars background 2, kGirlHuman is 3 and bars 3.
    if (n == getForbiddenScene()) {
        showChangeFormPrompt(m_girlType == kGirlMermaid ? kPromptMermaidScene : kPromptHumanScene,
                             n);
        return;
    }
    Common::sound().play("Common:button2");
    // Opens the same page anew with the number as its page data, which init reads back, instead of
    // exchanging the background in place.
    Loading::gotoScene(getGameNumber(), dataFromNumber(n));
}

// ---------------------------------------------------------------------------------------------
// `scene` is the background to keep for the other form (0 for a friend choice).
void ShowBase::showChangeFormPrompt(const char* picture, int scene)
{
    PromptDialog* prompt = PromptDialog::create();
    if (!prompt) return;
    prompt->setShowText(picture);
    prompt->setOnButtonClick([this, scene](const std::string& answer) {
        if (answer != PromptDialog::kAnswerYes) return;
        // A background goes first: m_pendingFriend may still hold a number from an earlier friend
        // prompt and must not be taken for this answer.
        if (scene > 0) {
            g_flagScene = scene;
        } else if (!m_pendingFriend.empty()) {
            // Set before leaving, so that the other form's show page finds the friend in its init,
            // where isFriendAllowed then accepts it.
            g_flagFriend = m_pendingFriend;
            g_flagFriendVisible = true;
        }
        leaveToChangeForm();
    });
    addChild(prompt, kZDialog);
    prompt->show();
}

// The mermaid goes to the magic room (or the choice page before the witch's story); the
// human goes to the mermaid dress-up page.
void ShowBase::leaveToChangeForm()
{
    // Neither form goes straight to the other show page. The choice travels in the globals set
    // before this call, so no page data is passed.
    if (m_girlType == kGirlHuman) {
        Loading::gotoScene(GameNumber::DressMermaid, nullptr);
        return;
    }
    // The key reads as false when it was never stored, so a new player is sent to the choice page.
    const bool storyTold =
        engine::UserDefault::getInstance()->getBoolForKey(kChoiceStoryKey, false);
    Loading::gotoScene(storyTold ? GameNumber::MagicRoom : GameNumber::Choise, nullptr);
}
