/*
 * Builds buttons whose clicks all pass through onMenuButtonClick, and turns released back and menu
 * keys into actions. A back key presses the close, home or snapshot close button through that same
 * method and then runs the back key callback. The music button's picture follows the mute state
 * and is refreshed on entering the stage and after a click. The key times and the back key switch
 * are static, so all toolbars share them and one key press is not answered twice in a row.
 */
#include "widgets/QNToolbar.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/scene/Node.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "framework/touch/KTButton.h"

#include <limits>
#include <new>

namespace {

// The key times before any key was accepted: the first key always counts, whatever the
// clock reads.
constexpr int64_t kNoKeyYet = std::numeric_limits<int64_t>::min();

// Whether a key at `now` counts after the last accepted one at `last`. A clock that went
// back (a new run of the test clock) says nothing about the last key.
bool keyIntervalPassed(int64_t last, int64_t now)
{
    // Tested first, because subtracting the smallest int64 from a clock reading would overflow.
    if (last == kNoKeyYet) return true;
    const int64_t elapsed = now - last;
    // A key exactly kKeyRepeatMs after the last one is still dropped.
    return elapsed > QNToolbar::kKeyRepeatMs || elapsed < 0;
}

} // namespace

bool QNToolbar::s_backKeyEnabled = true;
int64_t QNToolbar::s_keyBackClickedTime = kNoKeyYet;
int64_t QNToolbar::s_keyMenuClickedTime = kNoKeyYet;

// ---------------------------------------------------------------------------------------
QNToolbar::QNToolbar() = default;

QNToolbar::~QNToolbar()
{
    // Null when init failed before making the listener, since create's release also ends here.
    // Removal matters because the listener's callback captures this.
    if (m_keyListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_keyListener);
        m_keyListener->release();
    }
}

QNToolbar* QNToolbar::create(const KTTouchCallback& handler)
{
    auto* toolbar = new (std::nothrow) QNToolbar();
    if (toolbar && toolbar->initWithHandler(handler)) {
        toolbar->autorelease();
        return toolbar;
    }
    if (toolbar) toolbar->release();
    return nullptr;
}

QNToolbar* QNToolbar::createBackKey(const BackKeyCallback& callback)
{
    QNToolbar* toolbar = create(KTTouchCallback());
    if (toolbar) toolbar->setOnBackKey(callback);
    return toolbar;
}

bool QNToolbar::initWithHandler(const KTTouchCallback& handler)
{
    if (!KTLayer::init()) return false;
    m_clickHandler = handler;

    // Bound to the layer: it hears keys only while the toolbar is on stage.
    m_keyListener = engine::EventListenerKeyboard::create();
    if (!m_keyListener) return false;
    // Our own reference keeps the pointer valid for the destructor, even if the dispatcher lets go
    // of the listener first.
    m_keyListener->retain();
    m_keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        onKeyReleased(key, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_keyListener, this);
    return true;
}

// ---------------------------------------------------------------------------------------
KTButton* QNToolbar::addButton(const std::string& file, float x, float y, int tag, float scale,
                               const char* suffix, const char* selectedName, int z, int priority)
{
    KTButton* button = KTButton::create(file);
    if (!button) {
        engine::logDebug("QNToolbar::addButton", "no picture " + file, tag);
        return nullptr;
    }
    button->setPosition(engine::Vec2(x, y));
    button->setScale(scale);
    button->setTag(tag);
    if (suffix) button->setSelectedSpriteSuffix(suffix, selectedName, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(priority);
    button->setOnClick(
        [this](engine::Node* node, KTTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, z);
    return button;
}

KTButton* QNToolbar::getButtonByTag(int tag) const
{
    // Null both when no child has the tag and when that child is not a KTButton; callers must test
    // it.
    return dynamic_cast<KTButton*>(getChildByTag(tag));
}

// ---------------------------------------------------------------------------------------
void QNToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile)
{
    m_musicOnFile = onFile;
    m_musicOffFile = offFile;
}

void QNToolbar::musicButtonStatus()
{
    KTButton* button = getButtonByTag(kTagMusic);
    if (!button) return;
    std::string file;
    if (KTUtils::getIsBGMusicMute()) {
        file = m_musicOffFile.empty() ? kDefaultMusicOffFile : m_musicOffFile;
    } else {
        file = m_musicOnFile.empty() ? kDefaultMusicOnFile : m_musicOnFile;
    }
    // Runs at every entering, so the texture is loaded only when the file name differs.
    if (button->getSpriteFileName() != file) button->loadSpriteTexture(file, false, true);
}

void QNToolbar::resetMusicButtonStatus()
{
    musicButtonStatus();
}

void QNToolbar::onMenuButtonClick(engine::Node* node, KTTouchEvent* event)
{
    if (!node) return;
    if (node->getTag() == kTagMusic) {
        // One switch silences both music and effects.
        const bool mute = !KTUtils::getIsBGMusicMute();
        // The new state comes from the music flag alone: with music on and effects muted, a click
        // mutes both. It is set before the handler runs, which therefore sees the new state.
        KTUtils::setIsBGMusicMute(mute);
        KTUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    // A copy: the handler may replace itself or remove this toolbar.
    const KTTouchCallback handler = m_clickHandler;
    if (handler) handler(node, event);
}

// ---------------------------------------------------------------------------------------
void QNToolbar::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (!KTUtils::isVisibleInParent(this)) return;
    if (key == engine::KeyCode::Back) {
        onBackKey();
    } else if (key == engine::KeyCode::Menu) {
        onMenuKey();
    }
}

void QNToolbar::onBackKey()
{
    KTButton* button = getButtonByTag(kTagClose);
    if (!button) button = getButtonByTag(kTagHome);
    if (!button) button = getButtonByTag(kTagSnapshotClose);
    if (!s_backKeyEnabled) return;
    // These two returns come before the time is stored, so a toolbar with nothing to do does not
    // use up the key for another one.
    if (!button && !m_backKeyHandler) return;
    const int64_t now = KTUtils::millisecond();
    if (!keyIntervalPassed(s_keyBackClickedTime, now)) return;
    // Stored before any call, so a toolbar that hears the same key next is held off, even if the
    // button below is disabled and nothing gets pressed.
    s_keyBackClickedTime = now;

    // The click may remove this toolbar: keep it alive to the end.
    retain();
    const BackKeyCallback handler = m_backKeyHandler;
    // The button found by tag must also be enabled, and visible unless m_invisibleBackKey is set.
    // The callback below runs either way, so one key can do both.
    if (button && button->isEnabled() &&
        (m_invisibleBackKey || KTUtils::isVisibleInParent(button))) {
        onMenuButtonClick(button, nullptr);
    }
    if (handler) handler();
    release();
}

void QNToolbar::onMenuKey()
{
    // Timed apart from the back key, so a back key just before does not block this one;
    // s_backKeyEnabled has no effect here.
    const int64_t now = KTUtils::millisecond();
    if (!keyIntervalPassed(s_keyMenuClickedTime, now)) return;
    s_keyMenuClickedTime = now;
    KTUtils::callaction_void(JavaAction::kLeave, "");
}

void QNToolbar::resetKeyTimes()
{
    // After this the next back or menu key counts, however soon it comes.
    s_keyBackClickedTime = kNoKeyYet;
    s_keyMenuClickedTime = kNoKeyYet;
}

// ---------------------------------------------------------------------------------------
void QNToolbar::onEnter()
{
    KTLayer::onEnter();
    // The mute state may have changed while the toolbar was off stage.
    musicButtonStatus();
}
