#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "framework/touch/KTSprite.h"
#include "game/TextBoxDialog.h"
#include "tests/game/P002P005Fixture.h"

namespace {

// Pictures of the real content root: the box is 700 x 300, the portraits 200 x 260, a story
// line 640 x 150 and the skip button (a narrow "line" here) 110 x 110.
constexpr const char* kFrame = "08_ui/07_story/frame01.png";
constexpr const char* kGirl = "01_character/portraiture/girl.png";
constexpr const char* kFriend = "01_character/portraiture/003.png";
constexpr const char* kWideLine = "08_ui/07_story/story_002.png";
constexpr const char* kNarrowLine = "08_ui/07_story/skip.png";

class TextBoxDialogTest : public story_test::StoryPagesFixture {
protected:
    void SetUp() override
    {
        StoryPagesFixture::SetUp();
        m_scene = m_stage->runScene();
        m_box = TextBoxDialog::create(kFrame);
        ASSERT_NE(m_box, nullptr);
        m_box->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        m_box->setPosition(engine::Vec2(0.0f, 100.0f));
        m_box->setMarginHeight(70.0f);
        m_scene->addChild(m_box);
        m_box->setOnTextClick([this](engine::Node* box, const std::string& key) {
            EXPECT_EQ(box, m_box);
            m_clickedKeys.push_back(key);
        });
        m_stage->stepFrame();
    }

    // A point of the box given in its own space, in world coordinates.
    [[nodiscard]] engine::Vec2 inBox(float x, float y) const
    {
        return m_box->convertToWorldSpace(engine::Vec2(x, y));
    }

    engine::Scene* m_scene = nullptr;
    TextBoxDialog* m_box = nullptr;
    std::vector<std::string> m_clickedKeys;
};

TEST_F(TextBoxDialogTest, LinePlacesTextTipAndSpeakerBySpeaker)
{
    m_box->setPeople(kGirl, kFriend);
    ASSERT_NE(m_box->getLeftPeople(), nullptr);
    ASSERT_NE(m_box->getRightPeople(), nullptr);
    // The left portrait stands 60 out to the left: its right edge is at 140 in the box.
    EXPECT_FLOAT_EQ(m_box->getLeftPeople()->getBoundingBox().getMaxX(), 140.0f);
    EXPECT_FLOAT_EQ(m_box->getRightPeople()->getBoundingBox().getMaxX(), 720.0f);

    struct Case {
        const char* name;
        const char* file;
        int speaker;
        float textX, textY;
        float tipX;
        bool leftShown, rightShown;
    };
    // clang-format off
    const Case cases[] = {
        // y = 300 - height / 2 - 70
        {"narrator, wide", kWideLine, TextBoxDialog::kSpeakerNone, 350.0f, 155.0f, 670.0f, false, false},
        {"right speaker, wide: tip past the text", kWideLine, TextBoxDialog::kSpeakerRight, 340.0f, 155.0f, 690.0f, false, true},
        {"right speaker, narrow: tip past the centre", kNarrowLine, TextBoxDialog::kSpeakerRight, 75.0f, 175.0f, 380.0f, false, true},
        {"left speaker, wide: kept inside the box", kWideLine, TextBoxDialog::kSpeakerLeft, 360.0f, 155.0f, 670.0f, true, false},
        {"left speaker, narrow: beside the portrait", kNarrowLine, TextBoxDialog::kSpeakerLeft, 195.0f, 175.0f, 670.0f, true, false},
        {"narrator after a speaker hides both", kNarrowLine, TextBoxDialog::kSpeakerNone, 350.0f, 175.0f, 670.0f, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_box->updateText(c.file, c.name, c.speaker));
        EXPECT_EQ(m_box->getCurrentKey(), c.name);
        EXPECT_EQ(m_box->getTextSprite()->getSpriteFileName(), c.file);
        EXPECT_FLOAT_EQ(m_box->getTextSprite()->getPositionX(), c.textX);
        EXPECT_FLOAT_EQ(m_box->getTextSprite()->getPositionY(), c.textY);
        EXPECT_FLOAT_EQ(m_box->getTipLayer()->getPositionX(), c.tipX);
        EXPECT_FLOAT_EQ(m_box->getTipLayer()->getPositionY(), 10.0f);
        EXPECT_EQ(m_box->getLeftPeople()->isVisible(), c.leftShown);
        EXPECT_EQ(m_box->getRightPeople()->isVisible(), c.rightShown);
    }
}

// A line whose speaker has no portrait is not shown at all: the box keeps the line it shows.
TEST_F(TextBoxDialogTest, MissingSpeakerPortraitLeavesTheLineUnchanged)
{
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        int speaker;
    };
    // clang-format off
    const Case cases[] = {
        {"no left portrait", "", kFriend, TextBoxDialog::kSpeakerLeft},
        {"left portrait does not load", "01_character/portraiture/nobody.png", kFriend, TextBoxDialog::kSpeakerLeft},
        {"no right portrait", kGirl, "", TextBoxDialog::kSpeakerRight},
        {"unknown speaker", kGirl, kFriend, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box->setPeople(c.left, c.right);
        ASSERT_TRUE(m_box->updateText(kWideLine, "shown", TextBoxDialog::kSpeakerNone));
        const engine::Vec2 textAt = m_box->getTextSprite()->getPosition();

        EXPECT_FALSE(m_box->updateText(kNarrowLine, "refused", c.speaker));
        EXPECT_EQ(m_box->getCurrentKey(), "shown");
        EXPECT_EQ(m_box->getSpeaker(), TextBoxDialog::kSpeakerNone);
        EXPECT_EQ(m_box->getTextSprite()->getSpriteFileName(), kWideLine);
        EXPECT_EQ(m_box->getTextSprite()->getPosition(), textAt);
    }
}

// Touches of the box within 500 ms are one touch; the box's own area counts, not the
// portrait standing out of it, and a hidden box takes none.
TEST_F(TextBoxDialogTest, TouchesReportTheKeyAtMostOncePer500Ms)
{
    m_box->setPeople(kGirl, kFriend);
    ASSERT_TRUE(m_box->updateText(kWideLine, "story_002", TextBoxDialog::kSpeakerLeft));

    m_stage->tap(inBox(350.0f, 150.0f));
    m_stage->stepSeconds(0.3f);
    m_stage->tap(inBox(350.0f, 150.0f));
    EXPECT_EQ(m_clickedKeys, std::vector<std::string>({"story_002"}));

    m_stage->stepSeconds(0.6f);
    m_stage->tap(inBox(650.0f, 250.0f));
    EXPECT_EQ(m_clickedKeys.size(), 2u);

    // The left portrait's part outside the box, 40 left of its edge.
    m_stage->stepSeconds(0.6f);
    m_stage->tap(inBox(-40.0f, 100.0f));
    EXPECT_EQ(m_clickedKeys.size(), 2u);

    m_box->hide(false);
    m_stage->stepSeconds(0.6f);
    m_stage->tap(inBox(350.0f, 150.0f));
    EXPECT_EQ(m_clickedKeys.size(), 2u);
    EXPECT_EQ(m_box->getParent(), m_scene);
}

// The hint shows only after its time, and a new line drops a pending showing.
TEST_F(TextBoxDialogTest, TipShowsAfterItsTimeUnlessTheLineChanges)
{
    ASSERT_TRUE(m_box->updateText(kWideLine, "first", TextBoxDialog::kSpeakerNone));
    m_box->showTipLayer(6.0f);
    m_stage->stepSeconds(5.9f);
    EXPECT_FALSE(m_box->getTipLayer()->isVisible());
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(m_box->getTipLayer()->isVisible());

    ASSERT_TRUE(m_box->updateText(kWideLine, "second", TextBoxDialog::kSpeakerNone));
    EXPECT_FALSE(m_box->getTipLayer()->isVisible());
    m_box->showTipLayer(2.0f);
    m_stage->stepSeconds(1.0f);
    ASSERT_TRUE(m_box->updateText(kWideLine, "third", TextBoxDialog::kSpeakerNone));
    m_stage->stepSeconds(3.0f);
    EXPECT_FALSE(m_box->getTipLayer()->isVisible());
}

TEST_F(TextBoxDialogTest, AnimatedHideRemovesTheBoxHalfASecondLater)
{
    m_box->retain(); // to look at it once removed
    m_box->hide(true);
    EXPECT_FALSE(m_box->isVisible());
    m_stage->stepSeconds(0.4f);
    EXPECT_EQ(m_box->getParent(), m_scene);
    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(m_box->getParent(), nullptr);
    m_box->release();
}

TEST(TextBoxDialogCreate, MissingBackgroundGivesNull)
{
    test::TestStage stage(96, 170);
    EXPECT_EQ(TextBoxDialog::create("08_ui/07_story/nothing.png"), nullptr);
}

} // namespace
