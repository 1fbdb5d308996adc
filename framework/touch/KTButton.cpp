/*
 * A button that answers touches with scale animations, by overriding the KTBase hooks and passing
 * each event on. Its actions carry tags, through which one animation stops another or finds out
 * whether it is still running. All scale targets are multiples of getSavedScale(), so
 * onEnterTransitionDidFinish saves the scale before it starts the idle animation. The click and
 * release bounces restart the idle animation when they finish. The title is one label, made by
 * whichever title call comes first and then kept.
 */
#include "framework/touch/KTButton.h"

#include <new>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/action/Action.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/ActionInstant.h"
#include "engine/scene/Label.h"

namespace {

constexpr float kBounceStepSec = 0.1f;
constexpr float kPulseWaitSec = 5.0f;
constexpr float kBreatheSec = 1.0f;
constexpr float kSquashSec = 1.0f;
constexpr float kJumpStepSec = 0.3f;
constexpr float kJumpWaitSec = 3.0f;
constexpr float kJumpHeight = 5.0f;
constexpr unsigned kJumpsPerRound = 3;
constexpr int kTitleZOrder = 1;
constexpr uint8_t kOpaque = 255;

// The click bounce: 1.2, 1, 1.15, 1, 1.1, 1 times `s`, each step `stepSec`.
std::vector<engine::FiniteTimeAction*> bounceSteps(float s, float stepSec)
{
    // The targets are absolute, so the bounce ends at exactly `s` even if it starts in the middle
    // of another animation. Six steps of 0.1 s take 0.6 s.
    return {
        engine::ScaleTo::create(stepSec, 1.2f * s),  engine::ScaleTo::create(stepSec, s),
        engine::ScaleTo::create(stepSec, 1.15f * s), engine::ScaleTo::create(stepSec, s),
        engine::ScaleTo::create(stepSec, 1.1f * s),  engine::ScaleTo::create(stepSec, s),
    };
}

// Null passes through, so the result of a create call can be wrapped directly.
engine::Action* tagged(engine::Action* action, int tag)
{
    if (action) action->setTag(tag);
    return action;
}

} // namespace

// Copied by the constructor, so a change affects only buttons created afterwards.
int KTButton::s_defaultClickAniType = KTButton::ClickAniNone;
int KTButton::s_defaultNormalAniType = KTButton::NormalAniNone;
std::string KTButton::s_defaultClickSoundName;

// ---------------------------------------------------------------------------------------
KTButton::KTButton()
    : m_clickAniType(s_defaultClickAniType), m_normalAniType(s_defaultNormalAniType),
      m_clickSoundName(s_defaultClickSoundName)
{
    keepContentSize(true);
}

KTButton* KTButton::create()
{
    // A failed init gives up the only reference at once. On success the button is autoreleased, so
    // a caller who wants to keep it must retain it or add it to a parent.
    auto* button = new (std::nothrow) KTButton();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    if (button) button->release();
    return nullptr;
}

KTButton* KTButton::create(const std::string& file)
{
    auto* button = new (std::nothrow) KTButton();
    if (button && button->initWithFile(file, true)) {
        button->autorelease();
        return button;
    }
    if (button) button->release();
    return nullptr;
}

// ---------------------------------------------------------------------------------------
void KTButton::setClickAniType(int type)
{
    m_clickAniType = type;
    // The press look follows the finger in doEventWillMoveTo, which KTBase calls only for movable
    // nodes. For a button not yet running, onEnterTransitionDidFinish does this.
    if (type == ClickAniPress && isRunning()) setMoveAble(true);
}

void KTButton::setNormalAniType(int type)
{
    m_normalAniType = type;
    // Before the button runs, its scale has not been saved on entering, so the start is left to
    // onEnterTransitionDidFinish.
    if (isRunning()) playNormalAni();
}

void KTButton::playNormalAni()
{
    // Stopping first keeps two idle loops from running together, and lets the type None end the
    // current one.
    stopActionByTag(kTagNormalAni);
    const float s = getSavedScale();
    engine::FiniteTimeAction* round = nullptr;
    switch (m_normalAniType) {
    case NormalAniPulse: {
        std::vector<engine::FiniteTimeAction*> steps = bounceSteps(s, kBounceStepSec);
        // The wait comes first, so the button rests before its first pulse. One round takes 5 +
        // 0.6 = 5.6 s.
        steps.insert(steps.begin(), engine::DelayTime::create(kPulseWaitSec));
        round = engine::Sequence::create(steps);
        break;
    }
    case NormalAniBreathe:
        round = engine::Sequence::create({engine::ScaleTo::create(kBreatheSec, 0.8f * s),
                                          engine::ScaleTo::create(kBreatheSec, s)});
        break;
    case NormalAniSquash:
        // The axes take turns being short: with a saved scale of 2 the targets are 1.9 x 2 and
        // then 2 x 1.9.
        round = engine::Sequence::create({engine::ScaleTo::create(kSquashSec, 0.95f * s, s),
                                          engine::ScaleTo::create(kSquashSec, s, 0.95f * s)});
        break;
    default: // None, and values no animation is known for
        return;
    }
    if (!round) return;
    runAction(tagged(engine::RepeatForever::create(round), kTagNormalAni));
}

bool KTButton::playClickAniScale()
{
    // A finished action no longer has its tag on the node, so this is true only while a bounce
    // runs. The false result makes doEventClick drop the click.
    if (getActionByTag(kTagClickScale)) return false;
    // The idle loop also drives the scale and would fight the bounce. The jump is stopped as well,
    // and only the idle loop is started again at the end.
    stopActionByTag(kTagNormalAni);
    stopActionByTag(kTagJump);
    std::vector<engine::FiniteTimeAction*> steps = bounceSteps(getSavedScale(), kBounceStepSec);
    steps.push_back(engine::CallFunc::create([this]() { playNormalAni(); }));
    runAction(tagged(engine::Sequence::create(steps), kTagClickScale));
    return true;
}

void KTButton::playJumpAni()
{
    stopActionByTag(kTagNormalAni);
    // The offsets run 5, 0, -5, 0, so each jump ends where it began, wherever the layout put the
    // button. Three jumps of 1.2 s and the 3 s wait make a round of 6.6 s.
    engine::FiniteTimeAction* jump = engine::Sequence::create({
        engine::MoveBy::create(kJumpStepSec, engine::Vec2(0.0f, kJumpHeight)),
        engine::MoveBy::create(kJumpStepSec, engine::Vec2(0.0f, -kJumpHeight)),
        engine::MoveBy::create(kJumpStepSec, engine::Vec2(0.0f, -kJumpHeight)),
        engine::MoveBy::create(kJumpStepSec, engine::Vec2(0.0f, kJumpHeight)),
    });
    engine::FiniteTimeAction* round = engine::Sequence::create(
        {engine::Repeat::create(jump, kJumpsPerRound), engine::DelayTime::create(kJumpWaitSec)});
    if (!round) return;
    runAction(tagged(engine::RepeatForever::create(round), kTagJump));
}

void KTButton::playPressIn()
{
    // Wider and flatter, with no step back: the button holds this shape until playLeaveBounce or
    // doEventTouchEnded brings it back.
    const float s = getSavedScale();
    runAction(tagged(engine::ScaleTo::create(kBounceStepSec, 1.1f * s, 0.8f * s), kTagPressIn));
}

void KTButton::playLeaveBounce()
{
    // Shares its tag with the bounce in doEventTouchEnded, so a new press stops either one. It
    // does not restart the idle loop, because the finger is still down.
    const float s = getSavedScale();
    runAction(tagged(engine::Sequence::create({
                         engine::ScaleTo::create(kBounceStepSec, 1.2f * s),
                         engine::ScaleTo::create(kBounceStepSec, s, s),
                         engine::ScaleTo::create(kBounceStepSec, 1.12f * s),
                         engine::ScaleTo::create(kBounceStepSec, s),
                         engine::ScaleTo::create(kBounceStepSec, 1.05f * s),
                         engine::ScaleTo::create(kBounceStepSec, s),
                     }),
                     kTagReleaseBounce));
}

// ---------------------------------------------------------------------------------------
void KTButton::doEventClick(engine::Node* node, KTTouchEvent* event)
{
    // A click during the click animation is dropped entirely.
    if (m_clickAniType == ClickAniScale && !playClickAniScale()) return;
    // Click types other than ClickAniScale come here directly, so their quick repeated clicks are
    // not held back by an animation.
    if (!m_clickSoundName.empty()) KTUtils::playEffect(m_clickSoundName.c_str(), false, 1.0f);
    KTBase::doEventClick(node, event);
}

bool KTButton::doEventTouchAble(engine::Node* node, KTTouchEvent* event)
{
    if (m_clickAniType == ClickAniPress) {
        // Both of these change the scale and would pull against the press shape.
        stopActionByTag(kTagNormalAni);
        stopActionByTag(kTagReleaseBounce);
        m_pressed = true;
        playPressIn();
    }
    return KTBase::doEventTouchAble(node, event);
}

bool KTButton::doEventWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    if (m_clickAniType != ClickAniPress) return KTBase::doEventWillMoveTo(node, event);
    // m_pressed remembers the side the finger was last on, so an animation starts only when it
    // crosses the edge. Without that, each move would start another one.
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    if (inside && !m_pressed) {
        m_pressed = true;
        stopActionByTag(kTagReleaseBounce);
        playPressIn();
    } else if (!inside && m_pressed) {
        m_pressed = false;
        playLeaveBounce();
    }
    // The base hook still runs, but its answer is ignored. Returning false makes moveWithFinger
    // skip both setPosition and the moving event.
    KTBase::doEventWillMoveTo(node, event);
    return false; // the button stays where it is
}

void KTButton::doEventTouchEnded(engine::Node* node, KTTouchEvent* event)
{
    // Runs only when the finger lifts over the button; if it slid off before, playLeaveBounce has
    // already played.
    if (m_clickAniType == ClickAniPress && m_pressed) {
        m_pressed = false;
        const float s = getSavedScale();
        // The peaks shrink while the steps up to them get longer, 0.07, 0.08 and 0.09 s, so the
        // bounce dies down over 0.54 s in all.
        runAction(tagged(engine::Sequence::create({
                             engine::ScaleTo::create(0.07f, 1.2f * s),
                             engine::ScaleTo::create(0.1f, s, s),
                             engine::ScaleTo::create(0.08f, 1.1f * s),
                             engine::ScaleTo::create(0.1f, s),
                             engine::ScaleTo::create(0.09f, 1.05f * s),
                             engine::ScaleTo::create(0.1f, s),
                             engine::CallFunc::create([this]() { playNormalAni(); }),
                         }),
                         kTagReleaseBounce));
    }
    KTBase::doEventTouchEnded(node, event);
}

void KTButton::onEnterTransitionDidFinish()
{
    KTSpriteImageView::onEnterTransitionDidFinish();
    saveCurrentScale();
    playNormalAni();
    // Covers a press type chosen before the button was running, where setClickAniType leaves the
    // button unmovable.
    if (m_clickAniType == ClickAniPress) setMoveAble(true);
}

// ---------------------------------------------------------------------------------------
void KTButton::placeTitleLabel(engine::Label* label)
{
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The centre is taken from the content size at this moment, once for the label.
    const engine::Size& size = getContentSize();
    label->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    if (engine::Node* holder = getProtectedNode()) holder->addChild(label, kTitleZOrder);
    m_titleLabel = label;
}

engine::Label* KTButton::ensureTitleLabel()
{
    if (m_titleLabel) return m_titleLabel;
    engine::Label* label = engine::Label::create();
    if (!label) return nullptr;
    // Hidden until setTitle supplies text, so font, size and colour can be set first.
    label->setVisible(false);
    placeTitleLabel(label);
    return m_titleLabel;
}

void KTButton::setTitle(const char* text)
{
    engine::Label* label = ensureTitleLabel();
    if (!label) return;
    // Null counts as empty, and an empty title hides the label but keeps it with its style.
    const std::string title = text ? text : "";
    label->setString(title);
    label->setVisible(!title.empty());
}

void KTButton::setTitle(const char* text, const std::string& fontFile, float size,
                        const engine::Color3B& color)
{
    // Works only as the first title call. Once a label exists, even the hidden one made by
    // setTitleColor, the whole call is ignored, text included; setTitle changes the text later.
    if (m_titleLabel) return;
    engine::Label* label = engine::Label::createWithTTF(text ? text : "", fontFile, size);
    if (!label) return;
    label->setTextColor(engine::Color4B(color, kOpaque));
    placeTitleLabel(label);
}

void KTButton::setTitleSystemFont(const char* text, const std::string& fontName, float size,
                                  const engine::Color3B& color)
{
    // The same rule as for the TTF version: an existing label is left untouched.
    if (m_titleLabel) return;
    engine::Label* label = engine::Label::createWithSystemFont(text ? text : "", fontName, size);
    if (!label) return;
    label->setTextColor(engine::Color4B(color, kOpaque));
    placeTitleLabel(label);
}

void KTButton::setTitleFont(const std::string& fontFile)
{
    engine::Label* label = ensureTitleLabel();
    if (!label) return;
    // Read, changed in one field and written back, so the label keeps its other font settings.
    engine::TTFConfig config = label->getTTFConfig();
    config.fontFilePath = fontFile;
    (void)label->setTTFConfig(config);
}

void KTButton::setTitleColor(const engine::Color3B& color)
{
    engine::Label* label = ensureTitleLabel();
    if (label) label->setTextColor(engine::Color4B(color, kOpaque));
}

void KTButton::setTitleFontSize(float size)
{
    engine::Label* label = ensureTitleLabel();
    if (!label) return;
    // An empty font path means the label has no TTF font, so the size goes to the system font with
    // its fraction kept.
    if (label->getTTFConfig().fontFilePath.empty()) {
        label->setSystemFontSize(size);
        return;
    }
    engine::TTFConfig config = label->getTTFConfig();
    // The fraction is cut off, not rounded: 24.9 becomes 24.
    config.fontSize = static_cast<float>(static_cast<int>(size));
    (void)label->setTTFConfig(config);
}
