#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonSound.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTSprite.h"
#include "game/StoryDialogue.h"
#include "game/TextBoxDialog.h"
#include "tests/game/P002P005Fixture.h"

namespace {

// The left portrait at the start; once the left speaker has had a line, the test expects
// girl_01.png in its place.
constexpr const char* kGirl = "01_character/portraiture/girl.png";

// A speech box on an empty scene with only the left portrait, so that a right speaker's line
// cannot be shown.
class StoryDialogueTest : public story_test::StoryPagesFixture {
protected:
    void SetUp() override
    {
        StoryPagesFixture::SetUp();
        StoryDialogue::preloadVoices("Story");
        m_scene = m_stage->runScene();
        // The callback does nothing because the tests call showLine() and findLine() themselves.
        m_box = StoryDialogue::createBox(m_scene, 5, engine::Vec2(0.0f, 0.0f), 1.0f,
                                         [](engine::Node*, const std::string&) {});
        ASSERT_NE(m_box, nullptr);
        m_box->setPeople(kGirl, "");
        ASSERT_NE(m_box->getLeftPeople(), nullptr);
        ASSERT_EQ(m_box->getRightPeople(), nullptr);
        m_stage->stepFrame();
    }

    engine::Scene* m_scene = nullptr;
    TextBoxDialog* m_box = nullptr;
};

TEST_F(StoryDialogueTest, ShowLineChangesTextHintAndVoiceOnlyWhenTheLineIsShown)
{
    struct Case {
        const char* name;
        StoryDialogue::Line line;
        const char* expectedKey;   // the box's key afterwards
        const char* expectedVoice; // returned and playing; null: none
        bool tipAfterDelay;        // the hint shows once the line's delay has passed
    };
    // clang-format off
    const Case cases[] = {
        {"left speaker with a voice",
         {"a", "08_ui/07_story/story_002.png", "story_002", TextBoxDialog::kSpeakerLeft, 6.0f, "Story:story_002"},
         "story_002", "Story:story_002", true},
        {"right speaker without a portrait: told as the narrator's line, so the talk goes on",
         {"b", "08_ui/07_story/story_003.png", "story_003", TextBoxDialog::kSpeakerRight, 8.0f, "Story:story_003"},
         "story_003", "Story:story_003", true},
        {"silent narrator without a hint",
         {"c", "08_ui/07_story/story_001_002.png", "story_001", TextBoxDialog::kSpeakerNone, -1.0f, nullptr},
         "story_001", nullptr, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommonSound::sound().stopAll();
        m_box->hideTipLayer();
        const char* voice = StoryDialogue::showLine(m_box, c.line);
        EXPECT_EQ(m_box->getCurrentKey(), c.expectedKey);
        if (c.expectedVoice) {
            ASSERT_NE(voice, nullptr);
            EXPECT_STREQ(voice, c.expectedVoice);
            EXPECT_TRUE(CommonSound::sound().isPlaying(c.expectedVoice));
        } else {
            EXPECT_EQ(voice, nullptr);
            if (c.line.voice) {
                EXPECT_FALSE(CommonSound::sound().isPlaying(c.line.voice));
            }
        }
        EXPECT_FALSE(m_box->getTipLayer()->isVisible());
        m_stage->stepSeconds(c.line.tipSec >= 0.0f ? c.line.tipSec + 0.5f : 20.0f);
        EXPECT_EQ(m_box->getTipLayer()->isVisible(), c.tipAfterDelay);
    }
    // The speaking portrait took its variant.
    EXPECT_EQ(m_box->getLeftPeople()->getSpriteFileName(), "01_character/portraiture/girl_01.png");
}

// The missing portrait's line: one log line, the text in the narrator's place, no portrait;
// the box itself still refuses a speaker it has no picture for.
TEST_F(StoryDialogueTest, LineOfASpeakerWithoutPortraitIsToldWithoutIt)
{
    m_stage->clearLog();
    const StoryDialogue::Line line = {"x", "08_ui/07_story/story_003.png", "story_003",
                                      TextBoxDialog::kSpeakerRight, 8.0f, nullptr};
    (void)StoryDialogue::showLine(m_box, line);
    EXPECT_EQ(m_box->getCurrentKey(), "story_003");
    EXPECT_EQ(m_box->getSpeaker(), TextBoxDialog::kSpeakerNone);
    EXPECT_FALSE(m_box->getLeftPeople()->isVisible());
    EXPECT_NEAR(m_box->getTextSprite()->getPositionX(), m_box->getContentSize().width / 2.0f, 0.01f);
    int lines = 0;
    for (const std::string& logged : m_stage->logLines())
        lines += logged.find("story_003") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);

    EXPECT_FALSE(m_box->updateText("08_ui/07_story/story_004.png", "story_004",
                                   TextBoxDialog::kSpeakerRight));
    EXPECT_EQ(m_box->getCurrentKey(), "story_003");
}

// Touching story_001 must give the third entry, which starts with that key, and not the second,
// which has it as its next key.
TEST_F(StoryDialogueTest, FindLineMatchesTheTouchedKeyOnly)
{
    // clang-format off
    const std::vector<StoryDialogue::Line> lines = {
        {nullptr, "08_ui/07_story/story_001_001.png", "story_000", TextBoxDialog::kSpeakerNone, -1.0f, nullptr},
        {"story_000", "08_ui/07_story/story_001_002.png", "story_001", TextBoxDialog::kSpeakerNone, 13.0f, nullptr},
        {"story_001", "08_ui/07_story/story_002.png", "story_002", TextBoxDialog::kSpeakerLeft, 6.0f, nullptr},
    };
    // clang-format on
    const StoryDialogue::Line* found = StoryDialogue::findLine(lines, "story_001");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->nextKey, "story_002");

    // A first line has no touched key: no key, not even the empty one, reaches it.
    for (const char* key : {"", "story_002", "story_00"}) {
        SCOPED_TRACE(key);
        // Cleared for each key, so the message found below comes from this lookup.
        m_stage->clearLog();
        // story_002 is only a next key here, and story_00 is only the beginning of one, so neither
        // may match.
        EXPECT_EQ(StoryDialogue::findLine(lines, key), nullptr);
        EXPECT_TRUE(m_stage->logContains("no line after"));
    }
}

} // namespace
