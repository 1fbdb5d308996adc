/*
 * Runs a content node through opening, shown and closing, with a mask behind it and a back-key
 * catcher beside it. init() records the content's scale, opacity and enabled flag and disables it;
 * show() restores the flag and starts the animations, whose last step is onDialogShown(). close()
 * disables the content again, which is also what stops a second close, then calls the callback and
 * starts the timers. Mask, content and dialog each run their own actions, so stopping those of one
 * leaves the others going.
 */
#include "widgets/QNModalDialog.h"

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "bridge/KTUtils.h"
#include "widgets/QNToolbar.h"

#include <new>

namespace {

// Timings of the closing, from close().
constexpr float kHideAfterSec = 0.6f;
// Both delays outlast the content's closing, 0.4 s for Pop and 0.5 s for Back, and the default
// mask fade of 0.5 s. A mask duration above 0.6 s is cut off by the hiding.
constexpr float kRemoveAfterSec = 0.7f;

// Starts at (0, 0), with the window size at the moment of the call.
engine::Rect windowRect()
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return engine::Rect(0.0f, 0.0f, win.width, win.height);
}

} // namespace

// ---------------------------------------------------------------------------------------
QNModalDialog::QNModalDialog() = default;

QNModalDialog::~QNModalDialog() = default;

// The caller gets an autoreleased dialog and must add it to a parent or retain it. When init()
// fails, the reference from new is given back here.
QNModalDialog* QNModalDialog::create(KTBase* content, bool removeOnClose)
{
    auto* dialog = new (std::nothrow) QNModalDialog();
    if (dialog && dialog->init(content, removeOnClose)) {
        dialog->autorelease();
        return dialog;
    }
    if (dialog) dialog->release();
    return nullptr;
}

// The ways to fail all come before the content is touched, so after a null result its flags, scale
// and parent are as they were.
bool QNModalDialog::init(KTBase* content, bool removeOnClose)
{
    if (!content || !content->nodeInstance()) {
        engine::logDebug("QNModalDialog::init", "no content");
        return false;
    }
    if (!KTLayer::init()) return false;
    m_removeOnClose = removeOnClose;
    m_shown = false;
    setVisible(false);

    // The layer takes every touch outside the content, over the whole window.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);

    // Black and fully transparent, so the first showing fades in from 0.
    m_mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    if (!m_mask) return false;
    m_mask->setOpacity(0);
    addChild(m_mask, kZMask);

    m_content = content;
    engine::Node* node = content->nodeInstance();
    // Recorded before an animation can change them. The animations multiply this scale: content at
    // 0.8 opens from 0.4 and bounces through 0.96 and 0.64 back to 0.8.
    m_contentScaleX = node->getScaleX();
    m_contentScaleY = node->getScaleY();
    m_contentOpacity = node->getOpacity();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // Disabled until shown, so an early close does nothing.
    m_contentEnabled = content->isEnabled();
    // The flag has to be read before this call. Read afterwards it would be false, and show()
    // would never enable the content.
    content->setEnabled(false, false);
    addChild(node, kZContent);

    // On by default. The catcher is a child of the dialog, so while the dialog is invisible its
    // callback is not called.
    setKeyEscapeClose(true);
    return true;
}

// ---------------------------------------------------------------------------------------
void QNModalDialog::show(QNModalDialogAnimationType type)
{
    show(static_cast<int>(type));
}

// A dialog that is still closing counts as visible, so a call within the 0.6 s before the hiding
// is ignored.
void QNModalDialog::show(int type)
{
    if (isVisible() || !m_content) return;
    // Kept for close(-1), which closes with the type of the latest showing.
    m_animationType = type;
    m_shown = false;
    engine::Node* node = m_content->nodeInstance();
    // Hidden until doShowAnimation() has set the starting scale and opacity and makes it visible
    // again.
    node->setVisible(false);
    // Gives back the state from creation, so content that came in disabled stays disabled.
    m_content->setEnabled(m_contentEnabled, false);
    setVisible(true);
    // Sized at each showing, because init() gave the mask no size.
    m_mask->setContentSize(engine::Director::getInstance()->getWinSize());
    doShowMaskLayer();
    doShowAnimation(type);
}

// The content's enabled flag works as the latch: it is true from show() until the first close(),
// so later calls return here.
void QNModalDialog::close(int type)
{
    if (!m_content || !m_content->isEnabled()) return;
    // The close callback may remove the dialog: keep it to the end.
    retain();
    // Cleared before the callback runs, so a callback that calls close() again returns at once.
    m_content->setEnabled(false, false);
    // Must come before doCloseHide(), or it would cancel the timers started there.
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    // For example, show(2) followed by close() gives type -1 here and closes with 2, the Back
    // animation.
    doCloseAnimation(type == -1 ? m_animationType : type);
    release();
}

// Prefers the content's own button, so that its click handler decides what closing means. Tag 3103
// is searched first, and 3104 only when that finds nothing.
void QNModalDialog::invokeOrClose()
{
    engine::Node* contentNode = getContentNode();
    if (!contentNode) return;
    engine::Node* target = KTUtils::findChildByTag(contentNode, QNToolbar::kTagClose);
    if (!target) target = KTUtils::findChildByTag(contentNode, QNToolbar::kTagSnapshotClose);
    KTBase* button = convertToKTBase(target);
    // Without a close button, or one that nobody listens to, the dialog closes itself.
    if (!button || !button->isClickAble()) {
        close(-1);
        return;
    }
    // A button that listens but is disabled or hidden blocks the request: nothing is clicked and
    // the dialog stays open.
    if (!button->isEnabled() || !KTUtils::isVisibleInParent(target)) return;
    // The event is null even when a touch outside led here, so the button's handler must cope
    // without one.
    button->doEventClick(target, nullptr);
}

// ---------------------------------------------------------------------------------------
bool QNModalDialog::isShowing() const
{
    return isVisible();
}

// Stays true while a shown dialog is closing, until the hiding. A dialog closed before its opening
// ended never reports true.
bool QNModalDialog::isShown() const
{
    return isVisible() && m_shown;
}

engine::Node* QNModalDialog::getContentNode() const
{
    return m_content ? m_content->nodeInstance() : nullptr;
}

void QNModalDialog::setOnClickOutside(const KTTouchCallback& callback)
{
    setOnClick(callback);
    // An empty handler turns clicking off; the layer must keep swallowing touches.
    setClickAble(true);
}

// Uses the same handler slot as setOnClickOutside(), so the later call wins, and switching off
// also drops a custom handler.
void QNModalDialog::setClickOutsideClose(bool close)
{
    if (close) {
        setOnClickOutside([this](engine::Node*, KTTouchEvent*) { invokeOrClose(); });
    } else {
        setOnClickOutside(KTTouchCallback());
    }
}

// Repeated calls with the same value change nothing: a second "on" keeps the existing catcher, and
// "off" without one does nothing.
void QNModalDialog::setKeyEscapeClose(bool escapeClose)
{
    if (escapeClose) {
        if (m_backKey) return;
        m_backKey = QNToolbar::createBackKey([this]() { invokeOrClose(); });
        if (m_backKey) addChild(m_backKey, kZBackKey);
        return;
    }
    if (m_backKey) {
        m_backKey->removeFromParent();
        // The parent held the catcher, so the pointer must not be used after the removal. Null
        // also lets a later "on" create a new one.
        m_backKey = nullptr;
    }
}

// Returning false leaves the touch to others. Outside the content the base class takes it, also
// while the dialog is opening or closing.
bool QNModalDialog::touchBegan(engine::Touch* touch, engine::Event* event)
{
    if (!isVisible() || !isEnabled()) return false;
    // Touches on the content are the content's.
    if (m_content && m_content->containsTouchLocation(touch)) return false;
    return KTLayer::touchBegan(touch, event);
}

// ---------------------------------------------------------------------------------------
void QNModalDialog::doEventClosed()
{
    // A local copy, because the callback may set another one, and a std::function must not be
    // replaced while it runs.
    const DialogCallback callback = m_onClose;
    if (callback) callback(this);
}

void QNModalDialog::doCloseHide()
{
    // Run on the dialog and not on the content, whose actions doCloseAnimation() stops right
    // afterwards.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kHideAfterSec), engine::Hide::create()}));
    // A second sequence beside the first, so its 0.7 s count from close() and not from the hiding.
    if (m_removeOnClose) {
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(kRemoveAfterSec), engine::RemoveSelf::create()}));
    }
}

// Opening, with s the content's own scale (the content starts at s x 0.5):
//   Pop    fade in 0.3 s; scale 1.2 s (0.2 s), 0.8 s (0.1 s), s (0.1 s); shown
//   Back   fade in 0.3 s; scale s in 0.5 s with a back-out ease; shown
// Any other type shows the content at once.
void QNModalDialog::doShowAnimation(int type)
{
    engine::Node* node = getContentNode();
    if (!node) return;
    // Ends what is left of an earlier animation, which would otherwise keep changing the same
    // scale and opacity.
    node->stopAllActions();
    const float sx = m_contentScaleX;
    const float sy = m_contentScaleY;
    // Placed last in the sequence, so the dialog counts as shown after 0.2 + 0.1 + 0.1 = 0.4 s for
    // Pop and 0.5 s for Back.
    auto* shown = engine::CallFunc::create([this]() { onDialogShown(); });

    if (type != QNModalDialogAnimationPop && type != QNModalDialogAnimationBack) {
        engine::logDebug("QNModalDialog::show", "unknown animation, shown at once", type);
        // An earlier closing may have left the content shrunken and faded out, so both values are
        // set back.
        node->setScale(sx, sy);
        node->setOpacity(m_contentOpacity);
        node->setVisible(true);
        onDialogShown();
        return;
    }
    node->setScale(sx * 0.5f, sy * 0.5f);
    node->setOpacity(0);
    // Runs beside the scaling and fades to the recorded opacity, so half-transparent content does
    // not end up opaque.
    node->runAction(engine::FadeTo::create(0.3f, m_contentOpacity));
    if (type == QNModalDialogAnimationPop) {
        node->runAction(engine::Sequence::create({
            engine::Show::create(),
            engine::ScaleTo::create(0.2f, sx * 1.2f, sy * 1.2f),
            engine::ScaleTo::create(0.1f, sx * 0.8f, sy * 0.8f),
            engine::ScaleTo::create(0.1f, sx, sy),
            shown,
        }));
    } else {
        node->runAction(engine::Sequence::create({
            engine::Show::create(),
            engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, sx, sy)),
            shown,
        }));
    }
}

// Closing:
//   Pop    fade out 0.2 s after 0.2 s; scale 1.3 s (0.2 s), 0.1 s (0.2 s); hide
//   Back   fade out 0.2 s after 0.3 s, meanwhile fade out and scale to 0.5 in 0.5 s with
//          a back-in ease; hide
// Any other type hides the content at once.
void QNModalDialog::doCloseAnimation(int type)
{
    engine::Node* node = getContentNode();
    if (!node) return;
    // A close during the opening also drops the pending onDialogShown(), so the shown callback is
    // not called for that showing.
    node->stopAllActions();
    const float sx = m_contentScaleX;
    const float sy = m_contentScaleY;
    if (type == QNModalDialogAnimationPop) {
        node->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.2f), engine::FadeOut::create(0.2f)}));
        node->runAction(engine::Sequence::create({
            engine::ScaleTo::create(0.2f, sx * 1.3f, sy * 1.3f),
            engine::ScaleTo::create(0.2f, sx * 0.1f, sy * 0.1f),
            engine::Hide::create(),
        }));
    } else if (type == QNModalDialogAnimationBack) {
        node->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f), engine::FadeOut::create(0.2f)}));
        node->runAction(engine::Sequence::create({
            engine::Spawn::create(
                {engine::FadeOut::create(0.5f),
                 engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.5f))}),
            engine::Hide::create(),
        }));
    } else {
        // Only the content goes at once; the dialog and its fading mask stay until the 0.6 s
        // timer.
        node->setVisible(false);
    }
}

void QNModalDialog::onDialogShown()
{
    // Set before the callback, so isShown() is already true inside it.
    m_shown = true;
    const DialogCallback callback = m_onShown;
    if (callback) callback(this);
}

void QNModalDialog::doShowMaskLayer()
{
    // The new fade starts from the present opacity, even if an earlier one was still under way.
    m_mask->stopAllActions();
    m_mask->runAction(engine::FadeTo::create(m_maskDuration, m_maskOpacity));
}

void QNModalDialog::doHideMaskLayer()
{
    // Closed halfway through the default fade-in, the mask goes from about 75 to 0, still over the
    // full duration.
    m_mask->stopAllActions();
    m_mask->runAction(engine::FadeTo::create(m_maskDuration, 0));
}
