/*
 * Shows a yes/no question made of pictures in a modal dialog and hands the answer to
 * m_onButtonClick. create builds the pictures, the dialog around them and the back key.
 * setShowText has to come before setYesButton and setNoButton, because it puts both answers back
 * to their fixed places; show comes last. An answer runs the callback and then closes the prompt,
 * while the back key closes it without a callback. Once closed, the prompt removes itself from its
 * parent.
 */
#include "game/PromptDialog.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "framework/touch/KTSprite.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNToolbar.h"
#include "game/Common.h"

#include <new>

namespace {

// Places in the content, design units from its bottom-left corner.
const engine::Vec2 kQuestionPosition(384.0f, 700.0f);
const engine::Vec2 kYesPosition(294.0f, 540.0f);
const engine::Vec2 kNoPosition(484.0f, 540.0f);
const engine::Vec2 kStoryYesPosition(290.0f, 500.0f);
const engine::Vec2 kStoryNoPosition(490.0f, 500.0f);
// A question picture from this folder leaves the answers less room below it.
constexpr const char* kStoryFolderMark = "07_story";

constexpr int kZFrame = 0;
constexpr int kZText = 1;
constexpr int kZButtons = 2;

} // namespace

// ---------------------------------------------------------------------------------------------
PromptDialog* PromptDialog::create()
{
    auto* prompt = new (std::nothrow) PromptDialog();
    if (prompt && prompt->init()) {
        prompt->autorelease();
        return prompt;
    }
    // A failed init gives up the one reference the new object starts with. On success autorelease
    // takes that reference over, so the caller must add the prompt to a parent or retain it.
    if (prompt) prompt->release();
    return nullptr;
}

bool PromptDialog::init()
{
    if (!KTLayer::init()) return false;
    KTLayer* content = createContent();
    if (!content) return false;

    // The dialog closes only through the answers or the prompt's own back key.
    m_dialog = QNModalDialog::create(content, true);
    if (!m_dialog) return false;
    // The prompt is removed only by its own close(). If the dialog closed by itself, the prompt
    // would stay on the stage and go on taking touches.
    m_dialog->setKeyEscapeClose(false);
    addChild(m_dialog);

    // Nothing beneath the prompt is touched while it is up.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, win.width, win.height), false);

    // The flag is read at each press, so the back key can be switched on or off while the prompt
    // is up.
    m_backKey = QNToolbar::createBackKey([this] {
        if (m_androidBackEnabled) close();
    });
    if (m_backKey) addChild(m_backKey);
    return true;
}

// The window-sized layer the dialog shows: frame, question and the two answers.
KTLayer* PromptDialog::createContent()
{
    KTLayer* content = KTLayer::create();
    if (!content) return nullptr;
    content->setContentSize(engine::Director::getInstance()->getWinSize());
    // The members only point to the pictures; the content layer owns them. The question shows a
    // placeholder until setShowText loads its file.
    m_frameSprite = addPicture(content, KTSprite::kPlaceholderFile, kQuestionPosition);
    m_textSprite = addPicture(content, KTSprite::kPlaceholderFile, kQuestionPosition);
    m_yesButton = addPicture(content, kYesFile, kYesPosition);
    m_noButton = addPicture(content, kNoFile, kNoPosition);
    // One missing picture fails the whole prompt: null goes back to init, and create then returns
    // null as well.
    if (!m_frameSprite || !m_textSprite || !m_yesButton || !m_noButton) {
        engine::logDebug("PromptDialog::createContent", "a picture of the prompt is missing");
        return nullptr;
    }
    m_frameSprite->setLocalZOrder(kZFrame);
    m_textSprite->setLocalZOrder(kZText);
    for (KTSprite* button : {m_yesButton, m_noButton}) {
        button->setLocalZOrder(kZButtons);
        button->setOnClick([this](engine::Node* node, KTTouchEvent*) { doButtonClick(node); });
    }
    return content;
}

KTSprite* PromptDialog::addPicture(KTLayer* content, const char* file, const engine::Vec2& position)
{
    KTSprite* sprite = KTSprite::create(file);
    if (!sprite) return nullptr; // the engine has logged which file
    sprite->setPosition(position);
    content->addChild(sprite);
    return sprite;
}

// ---------------------------------------------------------------------------------------------
void PromptDialog::setShowText(const std::string& file)
{
    m_textSprite->loadSpriteTexture(file, false, true);
    // The mark may stand anywhere in the path: "img/07_story/q1.png" moves yes from (294, 540) to
    // (290, 500), a path without it moves yes back.
    placeButtons(file.find(kStoryFolderMark) != std::string::npos);
}

void PromptDialog::placeButtons(bool storyQuestion)
{
    m_yesButton->setPosition(storyQuestion ? kStoryYesPosition : kYesPosition);
    m_noButton->setPosition(storyQuestion ? kStoryNoPosition : kNoPosition);
}

void PromptDialog::setYesButton(const std::string& file, const engine::Vec2& offset)
{
    loadButtonPicture(m_yesButton, file, offset);
}

void PromptDialog::setNoButton(const std::string& file, const engine::Vec2& offset)
{
    loadButtonPicture(m_noButton, file, offset);
}

// The offset is added to the present position, so repeated calls add up: (10, 0) takes yes from
// (294, 540) to (304, 540), and a second call to (314, 540).
void PromptDialog::loadButtonPicture(KTSprite* button, const std::string& file,
                                     const engine::Vec2& offset)
{
    button->loadSpriteTexture(file, false, true);
    button->setPosition(button->getPosition() + offset);
}

// ---------------------------------------------------------------------------------------------
void PromptDialog::show()
{
    Common::sound().play("Common:popup");
    m_dialog->show(QNModalDialogAnimationBack);
}

void PromptDialog::close()
{
    Common::sound().play("Common:close");
    m_dialog->close(-1);
    // Removal waits, so the dialog is still there while it closes and the click that led here can
    // finish.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kRemoveAfterCloseSec),
        engine::RemoveSelf::create(),
    }));
}

void PromptDialog::doButtonClick(engine::Node* node)
{
    // A node that is neither button leaves the answer null; the callback is then skipped, but the
    // prompt still closes.
    const char* answer = nullptr;
    if (node && node == m_yesButton) answer = kAnswerYes;
    if (node && node == m_noButton) answer = kAnswerNo;
    // Kept alive and copied: the answer may take the page (and this prompt) off the stage.
    retain();
    const ButtonCallback callback = m_onButtonClick;
    if (callback && answer) callback(answer);
    close();
    release();
}
