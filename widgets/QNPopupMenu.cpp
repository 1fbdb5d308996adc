/*
 * Slides rows of buttons out from a main button and back under it, horizontally and vertically.
 * The tag lists hold the order of the buttons, and getButtonByTag() finds the button for each
 * entry, so an entry without a button is skipped. openMenu() and placeClosed() compute the places
 * from the main button's position and openSteps(), while m_opened records the state. A click on
 * the main button toggles the menu before the toolbar's handler is told; other openings and
 * closings can report themselves as such a click through notifyMainClick().
 */
#include "widgets/QNPopupMenu.h"

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "bridge/KTUtils.h"
#include "framework/touch/KTButton.h"

#include <algorithm>
#include <new>

namespace {

// The main button's picture while the menu is open: "button/menu.png" -> "button/menu_opened.png".
constexpr const char* kOpenedSeparator = "_";
constexpr const char* kOpenedName = "opened";

// Drops every occurrence of the tag and closes the gap; a tag that is not in the list changes
// nothing.
void eraseTag(std::vector<int>& list, int tag)
{
    list.erase(std::remove(list.begin(), list.end(), tag), list.end());
}

// The slide of a button to `target`, replacing a slide still under way.
void slide(engine::Node* button, const engine::Vec2& target, bool easeBack, bool hideAfter)
{
    // Stops just the action with this tag, so other actions on the button, such as the delayed
    // removal from removeItem(), go on.
    button->stopActionByTag(QNPopupMenu::kTagSlide);
    engine::ActionInterval* move = engine::MoveTo::create(QNPopupMenu::kSlideSeconds, target);
    if (easeBack) move = engine::EaseBackOut::create(move);
    engine::Action* action = move;
    // The hiding comes after the move in one sequence. If the menu is reopened in between,
    // stopping the slide cancels the hiding too.
    if (hideAfter) action = engine::Sequence::create({move, engine::Hide::create()});
    // The tag goes on the outermost action, because that is the one the button runs and the one a
    // later stop has to find.
    action->setTag(QNPopupMenu::kTagSlide);
    button->runAction(action);
}

} // namespace

// ---------------------------------------------------------------------------------------
QNPopupMenu::QNPopupMenu() = default;

// Returns an autoreleased menu, or null after giving back the one whose initialisation failed.
QNPopupMenu* QNPopupMenu::create(const KTTouchCallback& handler)
{
    auto* menu = new (std::nothrow) QNPopupMenu();
    if (menu && menu->initWithHandler(handler)) {
        menu->autorelease();
        return menu;
    }
    if (menu) menu->release();
    return nullptr;
}

bool QNPopupMenu::initWithHandler(const KTTouchCallback& handler)
{
    if (!QNToolbar::initWithHandler(handler)) return false;
    // The layer hears every touch on the window (for auto-closing) and passes it on.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, win.width, win.height), false);
    // Most buttons are hidden while the menu is closed. With this on, the back key can still press
    // an enabled close button among them.
    setInvisibleBackKey(true);
    return true;
}

// ---------------------------------------------------------------------------------------
KTButton* QNPopupMenu::setMainButton(const std::string& file, float x, float y, int tag,
                                     float scale, const char* suffix, const char* selectedName,
                                     int z, int priority)
{
    // Tag and file are stored even if the button cannot be made; the methods that look the main
    // button up check for null.
    m_mainTag = tag;
    m_mainFile = file;
    KTButton* button = addButton(file, x, y, tag, scale, suffix, selectedName, z, priority);
    if (!button) return nullptr;
    const engine::Size size = button->getContentSize();
    // The size as drawn, which sets the distance between slots: 40 x 40 at scale 1.5 counts as 60
    // x 60.
    m_mainButtonSize = engine::Size(size.width * scale, size.height * scale);
    return button;
}

// The order of the calls is the order of the slots, the first nearest to the main button. The
// position (0, 0) is provisional, since placeClosed() sets the real one when the menu enters.
KTButton* QNPopupMenu::addListButton(std::vector<int>& list, std::vector<int>* fixedList,
                                     const std::string& file, int tag, float scale,
                                     const char* suffix, const char* selectedName, int priority)
{
    // A fixed button is put in both lists: the full list gives its open slot, the fixed list its
    // closed one.
    if (fixedList) fixedList->push_back(tag);
    list.push_back(tag);
    return addButton(file, 0.0f, 0.0f, tag, scale, suffix, selectedName, 0, priority);
}

KTButton* QNPopupMenu::addHorizontalButton(const std::string& file, int tag, float scale,
                                           const char* suffix, const char* selectedName,
                                           int priority)
{
    return addListButton(m_horizontalTags, nullptr, file, tag, scale, suffix, selectedName,
                         priority);
}

KTButton* QNPopupMenu::addVerticalButton(const std::string& file, int tag, float scale,
                                         const char* suffix, const char* selectedName, int priority)
{
    return addListButton(m_verticalTags, nullptr, file, tag, scale, suffix, selectedName, priority);
}

// With horizontal buttons A, B and C of which only C is fixed, C stands 3 steps out while the menu
// is open and 1 step out while it is closed.
KTButton* QNPopupMenu::addFixedHorizontalButton(const std::string& file, int tag, float scale,
                                                const char* suffix, const char* selectedName,
                                                int priority)
{
    return addListButton(m_horizontalTags, &m_fixedHorizontalTags, file, tag, scale, suffix,
                         selectedName, priority);
}

KTButton* QNPopupMenu::addFixedVerticalButton(const std::string& file, int tag, float scale,
                                              const char* suffix, const char* selectedName,
                                              int priority)
{
    return addListButton(m_verticalTags, &m_fixedVerticalTags, file, tag, scale, suffix,
                         selectedName, priority);
}

// The same as a fixed vertical button; the unnamed int argument has no effect.
KTButton* QNPopupMenu::setVerticalMoreGameButton(const std::string& file, int tag, float scale,
                                                 const char* suffix, const char* selectedName,
                                                 int /*unused*/, int priority)
{
    return addFixedVerticalButton(file, tag, scale, suffix, selectedName, priority);
}

// ---------------------------------------------------------------------------------------
engine::Vec2 QNPopupMenu::openSteps() const
{
    // One step is the space plus the main button's size, so a space of 20 and a button of 60 x 60
    // give 80 each way.
    engine::Vec2 steps(static_cast<float>(m_buttonSpace) + m_mainButtonSize.width,
                       static_cast<float>(m_buttonSpace) + m_mainButtonSize.height);
    KTButton* main = getButtonByTag(m_mainTag);
    // Without a main button both steps stay positive, to the right and upwards.
    if (!main) return steps;
    // Away from the nearest edges: a menu in the right half opens to the left, one in the
    // upper half opens downwards.
    const engine::Vec2 world = main->getPositionWorld();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // In a window 768 wide the middle is 384: a main button at x 700 turns a step of 80 into -80,
    // while one at exactly 384 keeps +80.
    if (world.x > win.width * 0.5f) steps.x = -steps.x;
    if (world.y > win.height * 0.5f) steps.y = -steps.y;
    return steps;
}

// Does nothing when already open, so the notification is not repeated either.
void QNPopupMenu::openMenu(bool notify)
{
    if (m_opened) return;
    m_opened = true;
    KTButton* main = getButtonByTag(m_mainTag);
    const engine::Vec2 mainPosition = main ? main->getPosition() : engine::Vec2::ZERO;
    const engine::Vec2 steps = openSteps();

    const auto slideOut = [this, &mainPosition](const std::vector<int>& tags,
                                                const engine::Vec2& step) {
        engine::Vec2 position = mainPosition;
        for (int tag : tags) {
            // Advanced before the button is looked up, so a missing button leaves its slot empty.
            // From a main button at x 100 with steps of 80, the slots are at 180, 260 and 340.
            position = position + step;
            KTButton* button = getButtonByTag(tag);
            if (!button) continue;
            button->setVisible(true);
            // The slide starts from wherever the button is, so opening during a closing slide
            // turns it round without a jump.
            slide(button, position, true, false);
        }
    };
    slideOut(m_horizontalTags, engine::Vec2(steps.x, 0.0f));
    slideOut(m_verticalTags, engine::Vec2(0.0f, steps.y));

    refreshMainPicture();
    // Comes last, when m_opened and the picture already show the open state to the handler.
    if (notify) notifyMainClick();
}

// With force the closing slides and the picture are applied even when the menu counts as closed.
void QNPopupMenu::closeMenu(bool notify, bool force)
{
    if (!m_opened && !force) return;
    m_opened = false;
    placeClosed(true);
    refreshMainPicture();
    if (notify) notifyMainClick();
}

// The inner calls are told not to notify, so the handler hears of one toggle once.
void QNPopupMenu::toggleMenu(bool notify)
{
    if (m_opened) {
        closeMenu(false, false);
    } else {
        openMenu(false);
    }
    if (notify) notifyMainClick();
}

// Closed places: a button goes back under the main button and hides, a fixed one stays
// out at (its index among the fixed ones + 1) steps. At once, button i of a list also goes
// just below the main button in z, the first one nearest.
void QNPopupMenu::placeClosed(bool animated)
{
    // Both ways of closing share these targets. Without a main button they are measured from (0,
    // 0) and z 0.
    KTButton* main = getButtonByTag(m_mainTag);
    const engine::Vec2 mainPosition = main ? main->getPosition() : engine::Vec2::ZERO;
    const int mainZ = main ? main->getLocalZOrder() : 0;
    const engine::Vec2 steps = openSteps();

    const auto place = [&](const std::vector<int>& tags, const std::vector<int>& fixed,
                           const engine::Vec2& step) {
        for (size_t i = 0; i < tags.size(); ++i) {
            KTButton* button = getButtonByTag(tags[i]);
            if (!button) continue;
            const auto found = std::find(fixed.begin(), fixed.end(), tags[i]);
            const bool isFixed = found != fixed.end();
            engine::Vec2 target = mainPosition;
            if (isFixed) {
                // Counted among the fixed buttons alone, so the first of them is 1 step out
                // however many others stand before it in the full list.
                const float slot = static_cast<float>(found - fixed.begin() + 1);
                target = mainPosition + step * slot;
            }
            if (animated) {
                // A fixed button remains visible at the end of its slide; the others hide once
                // they arrive. The z order is left as it is.
                slide(button, target, false, !isFixed);
                continue;
            }
            // A slide still running would move the button away from the position set next.
            button->stopActionByTag(kTagSlide);
            button->setPosition(target);
            button->setVisible(isFixed);
            // With the main button at z 0, the first button of a list gets -1 and the second -2,
            // so they disappear behind it.
            button->setLocalZOrder(mainZ - 1 - static_cast<int>(i));
        }
    };
    place(m_horizontalTags, m_fixedHorizontalTags, engine::Vec2(steps.x, 0.0f));
    place(m_verticalTags, m_fixedVerticalTags, engine::Vec2(0.0f, steps.y));
}

void QNPopupMenu::refreshMainPicture()
{
    KTButton* main = getButtonByTag(m_mainTag);
    // The file name is known only from setMainButton(). Without one the main button keeps the
    // picture it has.
    if (!main || m_mainFile.empty()) return;
    const std::string file =
        m_opened ? KTUtils::addFileSuffix(m_mainFile, kOpenedSeparator, kOpenedName) : m_mainFile;
    // Skips the loading when the right picture is already there, as after a forced close of a
    // closed menu.
    if (main->getSpriteFileName() != file) main->loadSpriteTexture(file, false, true);
}

void QNPopupMenu::notifyMainClick()
{
    KTButton* main = getButtonByTag(m_mainTag);
    if (!main) {
        engine::logDebug("QNPopupMenu::notifyMainClick", "no main button", m_mainTag);
        return;
    }
    // Calls the base version by name. The override in this class would toggle the menu again. The
    // event is null, as no touch belongs to this click.
    QNToolbar::onMenuButtonClick(main, nullptr);
}

// ---------------------------------------------------------------------------------------
void QNPopupMenu::removeItem(int tag)
{
    KTButton* button = getButtonByTag(tag);
    if (button) {
        if (m_opened) {
            // Done while the tag is still in the lists, so this button slides back with the rest.
            // The handler is told of a main button click.
            closeMenu(true, false);
            // The delay leaves time for the slide before the button goes. The action carries no
            // slide tag, so a new slide does not cancel it.
            button->runAction(engine::Sequence::create(
                {engine::DelayTime::create(kRemoveDelaySeconds), engine::RemoveSelf::create()}));
        } else {
            button->removeFromParent();
        }
    }
    // Later buttons move up: after B is removed from A, B, C, the next opening puts C 2 steps out
    // instead of 3.
    eraseTag(m_horizontalTags, tag);
    eraseTag(m_verticalTags, tag);
    eraseTag(m_fixedHorizontalTags, tag);
    eraseTag(m_fixedVerticalTags, tag);
}

// Takes over the tag only. The picture file and the size used for the steps still come from
// setMainButton().
void QNPopupMenu::setMainButtonTag(int tag)
{
    m_mainTag = tag;
    placeClosed(false);
}

// Replaces the order but not the list of fixed tags, so a tag that was fixed stays fixed. Buttons
// no longer listed are neither moved nor hidden.
void QNPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags)
{
    m_horizontalTags = tags;
    placeClosed(false);
}

void QNPopupMenu::setVerticalButtonTags(const std::vector<int>& tags)
{
    m_verticalTags = tags;
    placeClosed(false);
}

// ---------------------------------------------------------------------------------------
void QNPopupMenu::onMenuButtonClick(engine::Node* node, KTTouchEvent* event)
{
    // Toggled first, so the handler already finds the new state. The toggle stays silent because
    // the next line reports the click, with its event; otherwise the handler would hear it twice.
    if (node && node->getTag() == m_mainTag) toggleMenu(false);
    QNToolbar::onMenuButtonClick(node, event);
}

// Listens without taking part: the result is false in every case, so the layer does not claim the
// touch. Where the touch lies plays no role in the closing.
bool QNPopupMenu::touchBegan(engine::Touch*, engine::Event*)
{
    if (m_autoCloseMenu && m_opened && isEnabled() && KTUtils::isVisibleInParent(this)) {
        closeMenu(true, false);
    }
    return false;
}

void QNPopupMenu::onEnter()
{
    QNToolbar::onEnter();
    // Placed on entering because openSteps() needs the main button's world position, which depends
    // on the parents.
    placeClosed(false);
}
