/*
 * Runs the story page as a chain of callbacks: the end of the fish's leap, or its failure to
 * start, schedules the bubbles, the sinking view and the speech box, and from then on each line's
 * key picks the next line and the movement of the view. Touches and the first line's timer both go
 * through onTextClick, which leads to finishStory after the last line. The layout's height is
 * shared state, changed by placeLayout at once and by moveLayout over time, and either one ends a
 * movement under way. The stored first-visit flag is read in init and cleared when the story is
 * told to its end; until then no skip button is scheduled.
 */
#include "game/P002.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "app/PLoader.h"
#include "widgets/QNPopupMenu.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/StoryDialogue.h"
#include "game/TextBoxDialog.h"

#include <iterator>
#include <vector>

static PLoader s_loader(GameNumber::Story, P002::createScene, P002::asyncLoadSceneResource);

namespace {

constexpr const char* kSoundSection = "Story";
constexpr const char* kVoicePrefix = "Story:";

// Layout nodes and effects
constexpr const char* kSkyNode = "sky";
constexpr const char* kFishNode = "ht_ani";
constexpr const char* kFishAnimation = "animation";
constexpr const char* kBubbleNodes[] = {"bubble001", "bubble002", "bubble003"};
constexpr const char* kBubbleFiles[] = {"particles/bubble001.plist", "particles/bubble002.plist",
                                        "particles/bubble003.plist"};
constexpr const char* kCloudNode = "cloud01";
constexpr const char* kCloudFile = "particles/story_cloud_01.plist";
const engine::Vec2 kCloudOffset(-50.0f, 50.0f);

// The speech box: the friend speaks from the right.
constexpr const char* kRightPortrait = "01_character/portraiture/003.png";
constexpr float kBoxBelowOrigin = 1.0f;
// The same key stands as a literal in onTextClick, in the first row of its table and in the branch
// that moves the view; change them together, or the first line finds no successor.
constexpr const char* kFirstLineKey = "story_000";
// This key has no row of its own in onTextClick's table, since its touch ends the story and is
// handled before the lookup.
constexpr const char* kLastLineKey = "story_006";
// The narrator's first line, without a hint: it moves on by itself.
// clang-format off
constexpr StoryDialogue::Line kFirstLine =
    {nullptr, "08_ui/07_story/story_001_001.png", kFirstLineKey, TextBoxDialog::kSpeakerNone, -1.0f, "Story:story_001"};
// clang-format on

// Scheduler keys and action tags
constexpr const char* kShowSkipKey = "P002::showSkip";
constexpr const char* kAfterFishKey = "P002::afterFish";
constexpr const char* kFirstLineTimerKey = "P002::firstLine";
// Shared by every timed movement of the layout, so that stopping by this tag ends the movement and
// leaves the layout's other actions alone.
constexpr int kTagLayoutMove = 2001;

// The time on the page is reported in two steps when the page is left.
constexpr float kShortVisitSec = 10.0f;
// The limits are also the values reported: a visit of 35 s is sent as 10, one of 80 s as 70, and
// one of 4 s is not sent.
constexpr float kLongVisitSec = 70.0f;

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Scene* P002::createScene(void* data)
{
    return createPageScene<P002>(data);
}

void P002::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, PreloadCallback());
}

bool P002::init()
{
    if (!PBase::init()) return false;
    StoryDialogue::preloadVoices(kSoundSection);
    // Read once per page: finishStory changes the stored value but not this member, so the page
    // behaves as a first visit until it is left.
    m_firstEnter = engine::UserDefault::getInstance()->getBoolForKey(kFirstEnterKey, true);
    // The layout has to come first, because the bubbles and the cloud look up their places in it.
    // It is also the one step here after the base's init that can fail the page; a missing bubble
    // or cloud place merely leaves out that effect.
    if (!initLayout()) return false; // the loader has logged which file
    initBubbles();
    initCloud();
    initSkipButton();
    // The story has no popup menu.
    if (m_popupMenu) {
        m_popupMenu->removeFromParent();
        m_popupMenu = nullptr;
    }
    Common::sound().play("Common:underwater");
    return true;
}

// The layout stands on its bottom edge, first with the sky in view.
bool P002::initLayout()
{
    if (!initSceneJson(kLayoutFile)) return false;
    // With the anchor at the bottom centre, the layout's y is the height of its bottom edge, which
    // both resting heights below rely on.
    m_sceneLayout->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_sceneLayout->playAllAnimation(false, true, nullptr, nullptr);

    m_seaY = m_visibleOrigin.y;
    float skyTop = m_visibleSize.height;
    engine::Node* sky = m_sceneLayout->getSubNode(kSkyNode);
    if (sky) {
        skyTop = sky->getBoundingBox().getMaxY();
    } else {
        // skyTop keeps the visible height here, so skyY comes out equal to seaY and the later
        // movements between the two lead nowhere.
        engine::logDebug("P002::initLayout", "no sky in the layout; the view stays at the sea");
    }
    // Puts the sky's top at the top of the visible area. With an origin of 0, a visible height of
    // 1024 and a sky top of 2048, skyY is 0 - 2048 + 1024 = -1024, while seaY is 0.
    m_skyY = m_visibleOrigin.y - skyTop + m_visibleSize.height;
    placeLayout(m_skyY);
    return true;
}

// Three effects at the layout's bubble places, taking turns every 2 s; hidden until the
// view goes under water.
void P002::initBubbles()
{
    m_bubbles = KTLayer::create();
    if (!m_bubbles) return;
    // The bubbles hang on the page and not on the layout, so they can be shown and hidden together
    // and do not travel with the moving view.
    addChild(m_bubbles);
    m_bubbles->setVisible(false);
    for (size_t i = 0; i < std::size(kBubbleNodes); ++i) {
        engine::Node* place = m_sceneLayout->getSubNode(kBubbleNodes[i]);
        if (!place) {
            engine::logDebug("P002::initBubbles", std::string("no node ") + kBubbleNodes[i]);
            continue;
        }
        engine::ParticleSystem* effect = MUtils::createParticle(m_bubbles, place, kBubbleFiles[i],
                                                                true, engine::Vec2::ZERO, 0.0f);
        // Effects that could not be made are left out, so an index counts the effects that exist
        // and not the entries of kBubbleNodes.
        if (effect) m_bubbleEffects.push_back(effect);
    }
    if (m_bubbleEffects.empty()) return;

    std::vector<engine::FiniteTimeAction*> turns;
    // One restart and one pause per effect: three effects start at 0, 2 and 4 s and the round
    // begins again at 6 s; with two it lasts 4 s.
    for (size_t i = 0; i < m_bubbleEffects.size(); ++i) {
        turns.push_back(engine::CallFunc::create([this, i] { restartBubble(i); }));
        turns.push_back(engine::DelayTime::create(kBubbleStepSec));
    }
    m_bubbles->runAction(engine::RepeatForever::create(engine::Sequence::create(turns)));
}

void P002::restartBubble(size_t index)
{
    for (size_t i = 0; i < m_bubbleEffects.size(); ++i) {
        if (i == index) {
            m_bubbleEffects[i]->resetSystem();
        } else {
            m_bubbleEffects[i]->stopSystem();
        }
    }
}

void P002::initCloud()
{
    engine::Node* place = m_sceneLayout->getSubNode(kCloudNode);
    if (!place) {
        engine::logDebug("P002::initCloud", std::string("no node ") + kCloudNode);
        return;
    }
    (void)MUtils::createParticle(place, kCloudFile, false, kCloudOffset, 0.0f);
}

// The next button becomes the skip button in the top right corner, still hidden.
void P002::initSkipButton()
{
    if (!m_nextButton) return;
    m_nextButton->stopAllActions();
    m_nextButton->setNormalAniType(KTButton::NormalAniBreathe);
    m_nextButton->loadSpriteTexture(StoryDialogue::kSkipFile, false, true);
    StoryDialogue::placeSkipButton(m_nextButton, m_uiLayer, m_visibleOrigin, m_visibleSize);
}

// ---------------------------------------------------------------------------------------------
void P002::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    // On a first visit the button is not scheduled, so the story has to be touched through to its
    // end.
    if (!m_firstEnter && m_nextButton) {
        scheduleOnce([this](float) { m_nextButton->setVisible(true); }, kSkipDelaySec,
                     kShowSkipKey);
    }
    playFishAnimation();
    // Counting starts when the transition has ended; a page left before that has 0 s and reports
    // nothing.
    m_secondsOnPage = 0.0f;
    schedule([this](float dt) { m_secondsOnPage += dt; }, kSecondsKey);
}

// ---------------------------------------------------------------------------------------------
void P002::playFishAnimation()
{
    Common::sound().play("Story:fish1");
    KTSkeletonAnimation* fish = m_sceneLayout->getSubSkeleton(kFishNode);
    if (!fish) {
        // Without the leap the story still has to go on.
        engine::logDebug("P002::playFishAnimation", std::string("no skeleton ") + kFishNode);
        onFishEnded();
        return;
    }
    fish->setVisible(true);
    // The listener is set before the animation starts, so that its end cannot be missed. The story
    // hangs on this event, which is why both failure paths call onFishEnded themselves.
    fish->setListener([this](skeleton::SkeletonNode&, const skeleton::StateNotification& what) {
        if (what.type == skeleton::StateEventType::Complete) onFishEnded();
    });
    if (!fish->playAnimation(kFishAnimation, false)) {
        engine::logDebug("P002::playFishAnimation", std::string("no animation ") + kFishAnimation);
        onFishEnded();
    }
}

void P002::onFishEnded()
{
    // The end can be announced more than once, by the listener or by a failed start; a second pass
    // would schedule the sinking and the speech box again.
    if (m_fishEnded) return;
    m_fishEnded = true;
    KTSkeletonAnimation* fish = m_sceneLayout->getSubSkeleton(kFishNode);
    if (fish) fish->setVisible(false);
    scheduleOnce(
        [this](float) {
            showBubbles(true);
            sinkLayout(0.0f);
            initTextDialog();
        },
        kAfterFishSec, kAfterFishKey);
}

void P002::showBubbles(bool visible)
{
    if (m_bubbles) m_bubbles->setVisible(visible);
}

// At once, ending any movement under way.
void P002::placeLayout(float y)
{
    // The movement has to stop before the position is set, or its next step would overwrite the
    // new height.
    m_sceneLayout->stopActionByTag(kTagLayoutMove);
    m_sceneLayout->setPosition(engine::Vec2(m_sceneLayout->getPositionX(), y));
}

// One movement of the view at a time: a new one ends the one under way.
void P002::moveLayout(engine::FiniteTimeAction* movement)
{
    m_sceneLayout->stopActionByTag(kTagLayoutMove);
    // A null movement therefore just halts the view where it is.
    if (!movement) return;
    movement->setTag(kTagLayoutMove);
    m_sceneLayout->runAction(movement);
}

void P002::sinkLayout(float delaySec)
{
    const engine::Vec2 sea(m_sceneLayout->getPositionX(), m_seaY);
    moveLayout(engine::Sequence::create({
        engine::DelayTime::create(delaySec),
        engine::MoveTo::create(kSinkSec, sea),
    }));
}

// ---------------------------------------------------------------------------------------------
void P002::initTextDialog()
{
    // A second call keeps the open box and its current line, and starts no second timer.
    if (m_textBox) return;
    m_textBox = StoryDialogue::createBox(
        this, kZTextBox, m_visibleOrigin, kBoxBelowOrigin,
        [this](engine::Node* box, const std::string& key) { onTextClick(box, key); });
    if (!m_textBox) return; // the engine has logged which file
    m_textBox->setPeople(StoryDialogue::kLeftPortrait, kRightPortrait);
    (void)StoryDialogue::showLine(m_textBox, kFirstLine);
    // The first line moves on by itself, unless a touch has moved it on already.
    scheduleOnce(
        [this](float) {
            // The key is compared again when the timer fires, because a stale call would act as a
            // touch of story_000 and throw the story back to story_001.
            if (m_textBox && m_textBox->getCurrentKey() == kFirstLineKey)
                onTextClick(m_textBox, kFirstLineKey);
        },
        kFirstLineSec, kFirstLineTimerKey);
}

// ---------------------------------------------------------------------------------------------
// The lines after the first, by the key of the line touched.
void P002::onTextClick(engine::Node*, const std::string& key)
{
    // clang-format off
    static const std::vector<StoryDialogue::Line> kLines = {
        {"story_000", "08_ui/07_story/story_001_002.png", "story_001", TextBoxDialog::kSpeakerNone, 13.0f, nullptr},
        {"story_001", "08_ui/07_story/story_002.png", "story_002", TextBoxDialog::kSpeakerLeft, 6.0f, "Story:story_002"},
        {"story_002", "08_ui/07_story/story_003.png", "story_003", TextBoxDialog::kSpeakerRight, 8.0f, "Story:story_003"},
        {"story_003", "08_ui/07_story/story_004.png", "story_004", TextBoxDialog::kSpeakerLeft, 8.0f, "Story:story_004"},
        {"story_004", "08_ui/07_story/story_005.png", "story_005", TextBoxDialog::kSpeakerRight, 5.0f, "Story:story_005"},
        {"story_005", "08_ui/07_story/story_006.png", "story_006", TextBoxDialog::kSpeakerNone, 15.0f, "Story:story_006"},
    };
    // clang-format on
    if (!m_textBox) return;
    // The key is that of the line being left. Stopping comes before the check for the last line,
    // so the final touch goes through it too.
    StoryDialogue::stopVoice(kVoicePrefix, key);
    if (key == kLastLineKey) {
        finishStory();
        return;
    }
    const StoryDialogue::Line* line = StoryDialogue::findLine(kLines, key);
    // With an unknown key the box keeps its line and the view stays as it is.
    if (!line) return; // logged
    (void)StoryDialogue::showLine(m_textBox, *line);

    // What the view does with the line.
    const engine::Vec2 layoutAt = m_sceneLayout->getPosition();
    if (key == "story_000") {
        unschedule(kFirstLineTimerKey);
        // Starts from the sea floor even if the sinking was cut short. When the timer fires at 13
        // s, the 10 s sinking is over and the first step changes nothing; after a touch at 4 s the
        // view jumps down. It then waits 5 s, rises for 10 s and hides the bubbles at 15 s.
        moveLayout(engine::Sequence::create({
            engine::Place::create(engine::Vec2(layoutAt.x, m_seaY)),
            engine::DelayTime::create(kRiseDelaySec),
            engine::MoveTo::create(kSinkSec, engine::Vec2(layoutAt.x, m_skyY)),
            engine::CallFunc::create([this] { showBubbles(false); }),
        }));
    } else if (key == "story_001") {
        // A touch during the rise cuts it off together with its last step, so the bubbles are
        // hidden here as well and the view is put at its end height.
        showBubbles(false);
        placeLayout(m_skyY);
    } else if (key == "story_005") {
        // The view rests at skyY since story_001. The bubbles appear after 1 s and the sinking
        // ends at 11 s.
        moveLayout(engine::Sequence::create({
            engine::DelayTime::create(kAfterFishSec),
            engine::CallFunc::create([this] { showBubbles(true); }),
            engine::MoveTo::create(kSinkSec, engine::Vec2(layoutAt.x, m_seaY)),
        }));
    }
}

// The last line touched: the story counts as told and the spa follows.
void P002::finishStory()
{
    if (m_firstEnter) {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // Written before the page change is asked for, so the story counts as told even if that
        // change fails.
        store->setBoolForKey(kFirstEnterKey, false);
        (void)store->flush();
    }
    m_textBox->hide(false);
    // The last line may be touched before the view has sunk, or even before the bubbles show, so
    // both are brought to their end state here.
    showBubbles(true);
    placeLayout(m_seaY);
    (void)gotoNextScene();
}

void P002::onSceneChangeFailed(GameNumber number)
{
    // The hidden box still holds story_006 after finishStory, so once it is shown again, touching
    // that line runs finishStory anew and retries the change. The box may be null if the failure
    // comes before it has opened.
    PBase::onSceneChangeFailed(number);
    if (m_textBox) m_textBox->show();
    // The story has been told: the way on is the skip button, as on a later visit.
    if (m_nextButton) m_nextButton->setVisible(true);
}

// ---------------------------------------------------------------------------------------------
void P002::onExit()
{
    unschedule(kSecondsKey);
    // The longer limit is tested first, so a visit sends at most one report.
    if (m_secondsOnPage >= kLongVisitSec) {
        sendUMengMessage(static_cast<int>(kLongVisitSec));
    } else if (m_secondsOnPage >= kShortVisitSec) {
        sendUMengMessage(static_cast<int>(kShortVisitSec));
    }
    PBase::onExit();
}
