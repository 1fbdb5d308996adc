#include "game/P005.h"

#include "engine/platform/UserDefault.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "widgets/QNPopupMenu.h"
#include "game/Common.h"
#include "game/PromptDialog.h"
#include "game/StoryDialogue.h"
#include "game/TextBoxDialog.h"

#include <vector>

static PLoader s_loader(GameNumber::Choise, P005::createScene, P005::asyncLoadSceneResource);

bool P005::s_isFirstRunInGame = true;

namespace {

// The page's voices are in this section of the sound table, not under the page's name.
constexpr const char* kSoundSection = "DessUpSelect";
constexpr const char* kVoicePrefix = "DessUpSelect:";

// The speech box: the witch speaks from the right.
constexpr const char* kRightPortrait = "01_character/portraiture/witch.png";
constexpr float kBoxBelowOrigin = 2.0f;
// The narrator's first line; its hint comes later than the others'.
// clang-format off
constexpr StoryDialogue::Line kFirstLine =
    {nullptr, "08_ui/07_story/story_007.png", "story_007", TextBoxDialog::kSpeakerNone, P005::kFirstTipSec, "DessUpSelect:story_007"};
// clang-format on

// The line that moves on by itself, the key it moves on from, and the last line.
constexpr const char* kAutoLineFrom = "story_010";
constexpr const char* kAutoLineKey = "story_011_1";
constexpr const char* kLastLineKey = "story_013";

// The choice
constexpr const char* kFirstQuestionFile = "08_ui/07_story/frame02.png";
constexpr const char* kQuestionFile = "08_ui/03_selectPage/chose/frame.png";
constexpr const char* kHumanFile = "08_ui/03_selectPage/chose/human.png";
constexpr const char* kMermaidFile = "08_ui/03_selectPage/chose/fish.png";
const engine::Vec2 kHumanOffset(-30.0f, 190.0f);
const engine::Vec2 kMermaidOffset(30.0f, 160.0f);

constexpr const char* kAutoAdvanceKey = "P005::autoAdvance";
constexpr const char* kChoiceAgainKey = "P005::choiceAgain";
// An answered prompt closes in 0.5 s; the choice comes back after it.
constexpr float kChoiceAgainSec = 0.5f;

engine::UserDefault* store()
{
    return engine::UserDefault::getInstance();
}

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Scene* P005::createScene(void* data)
{
    return createPageScene<P005>(data);
}

void P005::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, PreloadCallback());
}

bool P005::init()
{
    if (!PBase::init()) return false;
    StoryDialogue::preloadVoices(kSoundSection);
    m_firstStory = false;
    if (!initSceneJson(kLayoutFile)) return false; // the loader has logged which file
    m_sceneLayout->playAllAnimation(false, true, nullptr, nullptr);
    if (!initTextBox()) return false;
    initSkipButton();
    Common::sound().play("Common:underwater");
    // Until the talk has been told once, the page offers nothing but the talk.
    if (m_popupMenu && !store()->getBoolForKey(kChoiseStoryHappenedKey, false))
        m_popupMenu->setVisible(false);
    return true;
}

bool P005::initTextBox()
{
    m_textBox = StoryDialogue::createBox(
        this, kZTextBox, m_visibleOrigin, kBoxBelowOrigin,
        [this](engine::Node* box, const std::string& key) { onTextClick(box, key); });
    if (!m_textBox) return false; // the engine has logged which file
    m_textBox->setVisible(false);
    return true;
}

// Shown only once the talk has been told; it leads straight to the choice.
void P005::initSkipButton()
{
    m_skipButton = KTButton::create(StoryDialogue::kSkipFile);
    if (!m_skipButton) return; // the engine has logged which file
    StoryDialogue::placeSkipButton(m_skipButton, m_uiLayer, m_visibleOrigin, m_visibleSize);
    m_uiLayer->addChild(m_skipButton, kZSkip);
    m_skipButton->setNormalAniType(KTButton::NormalAniBreathe);
    m_skipButton->setVisible(!store()->getBoolForKey(kChoiseFirstEnterKey, true));
    m_skipButton->setOnClick([this](engine::Node*, KTTouchEvent*) { onSkip(); });
}

// ---------------------------------------------------------------------------------------------
void P005::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    m_textBox->setPeople(StoryDialogue::kLeftPortrait, kRightPortrait);
    const bool storyHappened = store()->getBoolForKey(kChoiseStoryHappenedKey, false);
    // From the select page, after the talk has been told once in an earlier visit.
    if (storyHappened && !s_isFirstRunInGame && getSceneDataNumber() == 0) {
        m_textBox->hide(false);
        showChooseDialog();
        return;
    }
    if (!storyHappened) m_firstStory = true;
    startTalk();
}

void P005::startTalk()
{
    showLine(kFirstLine);
    m_textBox->show();
}

// ---------------------------------------------------------------------------------------------
// The lines after the first, by the key of the line touched.
void P005::onTextClick(engine::Node*, const std::string& key)
{
    // clang-format off
    static const std::vector<StoryDialogue::Line> kLines = {
        {"story_007", "08_ui/07_story/story_008.png", "story_008", TextBoxDialog::kSpeakerLeft, 4.0f, "DessUpSelect:story_008"},
        {"story_008", "08_ui/07_story/story_009.png", "story_009", TextBoxDialog::kSpeakerRight, 6.0f, "DessUpSelect:story_009"},
        {"story_009", "08_ui/07_story/story_010.png", "story_010", TextBoxDialog::kSpeakerLeft, 3.0f, "DessUpSelect:story_010"},
        {"story_010", "08_ui/07_story/story_011.png", "story_011_1", TextBoxDialog::kSpeakerRight, -1.0f, "DessUpSelect:story_011"},
        {"story_011_1", "08_ui/07_story/story_012.png", "story_011", TextBoxDialog::kSpeakerRight, 7.0f, nullptr},
        {"story_011", "08_ui/07_story/story_013.png", "story_012", TextBoxDialog::kSpeakerLeft, 7.0f, "DessUpSelect:story_012"},
        {"story_012", "08_ui/07_story/story_014.png", "story_013", TextBoxDialog::kSpeakerRight, 7.0f, "DessUpSelect:story_013"},
    };
    // clang-format on
    StoryDialogue::stopVoice(kVoicePrefix, key);
    if (key == kLastLineKey) {
        finishTalk();
        return;
    }
    const StoryDialogue::Line* line = StoryDialogue::findLine(kLines, key);
    if (!line) return; // logged
    showLine(*line);

    if (key == kAutoLineFrom) {
        // The next line comes by itself unless the player touches this one first.
        scheduleOnce(
            [this](float) {
                if (m_textBox->getCurrentKey() == kAutoLineKey)
                    onTextClick(m_textBox, kAutoLineKey);
            },
            kAutoAdvanceSec, kAutoAdvanceKey);
    } else if (key == kAutoLineKey) {
        unschedule(kAutoAdvanceKey);
    }
}

// Each voice started is remembered: the skip button stops it.
void P005::showLine(const StoryDialogue::Line& line)
{
    if (const char* voice = StoryDialogue::showLine(m_textBox, line)) m_currentVoice = voice;
}

// The last line touched: the first time the magic room follows, later the choice.
void P005::finishTalk()
{
    s_isFirstRunInGame = false;
    if (m_firstStory) {
        store()->setBoolForKey(kChoiseFirstEnterKey, false);
        store()->setBoolForKey(kChoiseStoryHappenedKey, true);
        (void)store()->flush();
        (void)changeScene(GameNumber::MagicRoom, nullptr);
        return;
    }
    m_textBox->hide(false);
    showChooseDialog();
}

void P005::onSkip()
{
    unschedule(kAutoAdvanceKey);
    m_textBox->hide(false);
    Common::sound().stop(m_currentVoice);
    showChooseDialog();
}

// ---------------------------------------------------------------------------------------------
void P005::showChooseDialog()
{
    s_isFirstRunInGame = false;
    if (m_skipButton) m_skipButton->setVisible(false);
    PromptDialog* prompt = PromptDialog::create();
    if (!prompt) return; // has logged which part is missing
    setPrompt(prompt);
    addChild(prompt, kZPrompt);
    prompt->setAndroidBackEnabled(false);
    prompt->setShowText(kFirstQuestionFile);
    if (!m_firstStory) {
        prompt->setShowText(kQuestionFile);
        prompt->setYesButton(kHumanFile, kHumanOffset);
        prompt->setNoButton(kMermaidFile, kMermaidOffset);
    }
    prompt->setOnButtonClick([this](const std::string& answer) { onChoice(answer); });
    prompt->show();
}

// "Y" is the human form (the magic room makes the potion), "N" the mermaid dress-up.
void P005::onChoice(const std::string& answer)
{
    if (answer == PromptDialog::kAnswerYes) {
        (void)changeScene(GameNumber::MagicRoom, nullptr);
    } else if (answer == PromptDialog::kAnswerNo) {
        (void)changeScene(GameNumber::DressMermaid, nullptr);
    }
}

// The talk has been told by now, so the page offers what a later visit does: the menu and,
// once the answered prompt has closed, the choice between the two forms.
void P005::onSceneChangeFailed(GameNumber number)
{
    PBase::onSceneChangeFailed(number);
    m_firstStory = false;
    m_textBox->hide(false);
    if (m_popupMenu) m_popupMenu->setVisible(true);
    scheduleOnce([this](float) { showChooseDialog(); }, kChoiceAgainSec, kChoiceAgainKey);
}

void P005::setPrompt(PromptDialog* prompt)
{
    if (prompt == m_prompt) return;
    if (prompt) prompt->retain();
    if (m_prompt) m_prompt->release();
    m_prompt = prompt;
}

// ---------------------------------------------------------------------------------------------
void P005::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    m_textBoxWasVisible = m_textBox->isVisible();
    if (m_textBoxWasVisible) m_textBox->hide(false);
}

void P005::onSnapshotClosed()
{
    PBase::onSnapshotClosed();
    if (m_textBoxWasVisible) m_textBox->show();
    m_textBoxWasVisible = false;
}

// ---------------------------------------------------------------------------------------------
P005::~P005()
{
    setPrompt(nullptr);
}
