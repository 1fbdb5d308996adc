#include "game/TextBoxDialog.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "bridge/KTUtils.h"
#include "framework/touch/KTSprite.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kZBackground = 0;
constexpr int kZPeople = 1;
constexpr int kZText = 2;
constexpr int kZTip = 3;

// Portraits stand out of the box by these parts of their own width.
constexpr float kLeftPeopleOutside = 0.3f;
constexpr float kRightPeopleOutside = 0.1f;

// Where the line goes beside a speaker, design units.
constexpr float kTextInsetRight = 20.0f; // right speaker: from the box's left edge
constexpr float kTextInsetLeft = 20.0f;  // left speaker: at least this from the right edge

// The hint: its place for each speaker, and its two pulsing pictures.
constexpr float kTipY = 10.0f;
constexpr float kTipInsetRight = 30.0f; // from the box's right edge
constexpr float kTipPastCentre = 30.0f; // right speaker: at least this right of the centre
constexpr float kTipPastText = 50.0f;   // right speaker: at least this right of the text
constexpr const char* kLightFile = "08_ui/07_story/light.png";
constexpr const char* kArrowFile = "08_ui/07_story/arrow.png";
const engine::Vec2 kLightPosition(0.0f, 10.0f);
const engine::Vec2 kArrowPosition(0.0f, 60.0f);
constexpr float kPulseSec = 0.8f; // each way
constexpr float kLightBigScale = 1.05f;
constexpr float kLightSmallScale = 0.5f;
constexpr float kArrowDrop = 15.0f;
constexpr float kArrowBigScale = 1.05f;
constexpr float kArrowSmallScale = 0.95f;

} // namespace

// ---------------------------------------------------------------------------------------------
TextBoxDialog* TextBoxDialog::create(const std::string& background)
{
    auto* box = new (std::nothrow) TextBoxDialog();
    if (box && box->initWithBackground(background)) {
        box->autorelease();
        return box;
    }
    if (box) box->release();
    return nullptr;
}

bool TextBoxDialog::initWithBackground(const std::string& background)
{
    if (!KTLayer::init()) return false;
    KTSprite* frame = KTSprite::create(background);
    if (!frame) return false; // the engine has logged which file
    m_size = frame->getContentSize();
    setContentSize(m_size);
    setIgnoreAnchorPointForPosition(false);
    // Centred, so the box's origin is the background's bottom-left corner.
    frame->setPosition(engine::Vec2(m_size.width / 2.0f, m_size.height / 2.0f));
    addChild(frame, kZBackground);

    if (!addTextSprite()) return false;
    if (!addTipLayer()) return false;

    // Only the box's own area takes touches (the portraits stand outside it).
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, m_size.width, m_size.height), true);
    noClickMoveEffect();
    setClickAble(true);
    return true;
}

bool TextBoxDialog::addTextSprite()
{
    m_textSprite = KTSprite::create(KTSprite::kPlaceholderFile);
    if (!m_textSprite) return false;
    m_textSprite->setPosition(engine::Vec2(m_size.width / 2.0f, m_size.height / 2.0f));
    addChild(m_textSprite, kZText);
    return true;
}

// The light breathes between two sizes; the arrow bobs down and up above it.
bool TextBoxDialog::addTipLayer()
{
    m_tipLayer = KTLayer::create();
    if (!m_tipLayer) return false;
    addChild(m_tipLayer, kZTip);
    m_tipLayer->setVisible(false);

    KTSprite* light = KTSprite::create(kLightFile);
    if (light) {
        light->setPosition(kLightPosition);
        m_tipLayer->addChild(light);
        light->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::ScaleTo::create(kPulseSec, kLightBigScale),
            engine::ScaleTo::create(kPulseSec, kLightSmallScale),
        })));
    }
    KTSprite* arrow = KTSprite::create(kArrowFile);
    if (arrow) {
        arrow->setPosition(kArrowPosition);
        m_tipLayer->addChild(arrow);
        arrow->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::Spawn::create({
                engine::MoveBy::create(kPulseSec, engine::Vec2(0.0f, -kArrowDrop)),
                engine::ScaleTo::create(kPulseSec, kArrowBigScale),
            }),
            engine::Spawn::create({
                engine::MoveBy::create(kPulseSec, engine::Vec2(0.0f, kArrowDrop)),
                engine::ScaleTo::create(kPulseSec, kArrowSmallScale),
            }),
        })));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
void TextBoxDialog::setPeople(const std::string& leftFile, const std::string& rightFile)
{
    removePortrait(m_leftPeople);
    removePortrait(m_rightPeople);
    m_leftPeople = addPortrait(leftFile, engine::Vec2(0.0f, 0.0f), true);
    m_rightPeople = addPortrait(rightFile, engine::Vec2(1.0f, 0.0f), false);
}

KTSprite* TextBoxDialog::addPortrait(const std::string& file, const engine::Vec2& anchor, bool left)
{
    if (file.empty()) return nullptr;
    KTSprite* portrait = KTSprite::create(file);
    if (!portrait) return nullptr; // the engine has logged which file
    const float width = portrait->getContentSize().width;
    portrait->setAnchorPoint(anchor);
    if (left) {
        portrait->setPosition(engine::Vec2(-kLeftPeopleOutside * width, 0.0f));
    } else {
        portrait->setPosition(engine::Vec2(m_size.width + kRightPeopleOutside * width, 0.0f));
    }
    addChild(portrait, kZPeople);
    return portrait;
}

void TextBoxDialog::removePortrait(KTSprite*& portrait)
{
    if (!portrait) return;
    portrait->removeFromParent();
    portrait = nullptr;
}

// ---------------------------------------------------------------------------------------------
bool TextBoxDialog::updateText(const std::string& textFile, const std::string& key, int speaker)
{
    // Checked before anything changes: a line without its speaker is not shown at all.
    if (speaker == kSpeakerRight && !m_rightPeople) {
        engine::logDebug("TextBoxDialog::updateText", "no right portrait for " + key);
        return false;
    }
    if (speaker == kSpeakerLeft && !m_leftPeople) {
        engine::logDebug("TextBoxDialog::updateText", "no left portrait for " + key);
        return false;
    }
    if (speaker != kSpeakerNone && speaker != kSpeakerRight && speaker != kSpeakerLeft) {
        engine::logDebug("TextBoxDialog::updateText", "unknown speaker for " + key, speaker);
        return false;
    }

    if (m_leftPeople) m_leftPeople->setVisible(false);
    if (m_rightPeople) m_rightPeople->setVisible(false);
    hideTipLayer();
    m_currentKey = key;
    m_speaker = speaker;
    m_textSprite->loadSpriteTexture(textFile, false, true);
    placeForSpeaker(speaker);
    return true;
}

// The text's top sits marginHeight below the box's top; across, it keeps clear of the speaker.
void TextBoxDialog::placeForSpeaker(int speaker)
{
    const engine::Size text = m_textSprite->getContentSize();
    const float y = m_size.height - text.height / 2.0f - m_marginHeight;
    float x = m_size.width / 2.0f;
    engine::Vec2 tip(m_size.width - kTipInsetRight, kTipY);
    if (speaker == kSpeakerRight) {
        m_rightPeople->setVisible(true);
        x = kTextInsetRight + text.width / 2.0f;
        tip.x = std::max(kTipPastCentre + m_size.width / 2.0f, text.width + kTipPastText);
    } else if (speaker == kSpeakerLeft) {
        m_leftPeople->setVisible(true);
        const float besidePortrait = m_leftPeople->getBoundingBox().getMaxX() + text.width / 2.0f;
        x = std::min(besidePortrait, m_size.width - text.width / 2.0f - kTextInsetLeft);
    }
    m_textSprite->setPosition(engine::Vec2(x, y));
    m_tipLayer->setPosition(tip);
}

// ---------------------------------------------------------------------------------------------
void TextBoxDialog::showTipLayer(float seconds)
{
    unschedule(kTipShowKey);
    scheduleOnce([this](float) { m_tipLayer->setVisible(true); }, seconds, kTipShowKey);
}

void TextBoxDialog::hideTipLayer()
{
    unschedule(kTipShowKey);
    m_tipLayer->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
void TextBoxDialog::show()
{
    setVisible(true);
}

void TextBoxDialog::hide(bool animated)
{
    setVisible(false);
    if (!animated) return;
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kRemoveAfterHideSec),
        engine::RemoveSelf::create(),
    }));
}

// ---------------------------------------------------------------------------------------------
void TextBoxDialog::doEventClick(engine::Node* node, KTTouchEvent* event)
{
    KTLayer::doEventClick(node, event);
    if (!KTUtils::canClick(kTextClickKey, kTextClickThrottleMs)) return;
    // Copied and kept alive: the page may replace the callback or remove the box in it.
    const TextClickCallback callback = m_onTextClick;
    if (!callback) return;
    retain();
    const std::string key = m_currentKey;
    callback(this, key);
    release();
}
