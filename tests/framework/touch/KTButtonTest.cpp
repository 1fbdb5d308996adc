/*
 * Drives a button with simulated taps and drags and checks what a click does: how the scale
 * animation bounces, when a second click is dropped, whether the click sound plays and how a press
 * ends. The fixture writes a small picture, builds each button from it and counts callbacks in one
 * shared counter, which the table tests set back to zero for each case. The tests step the stage
 * to let time pass, so the gaps between touches decide whether a click falls inside a running
 * animation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "framework/touch/KTButton.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

using engine::Vec2;

const Vec2 kButtonAt(300.0f, 500.0f); // 40 x 40, anchor at the bottom left
// The middle of the button, which covers x 300..340 and y 500..540 at scale 1.
const Vec2 kInside(320.0f, 520.0f);
const Vec2 kOutside(500.0f, 520.0f);

class KTButtonClick : public touchtest::PictureFixture {
protected:
    void SetUp() override
    {
        PictureFixture::SetUp();
        // The sound test expects exactly one audio id, so a sound left over from an earlier test
        // would break its count.
        engine::AudioEngine::reset();
        KTUtils::resetSoundState();
        writePicture("button/play.png", engine::Color4B(255, 0, 0, 255), 40, 40);
    }

    void TearDown() override
    {
        KTUtils::resetSoundState();
        engine::AudioEngine::reset();
        PictureFixture::TearDown();
    }

    // Returns null when the picture can't be loaded, so callers assert on the result before using
    // it.
    KTButton* addButton(int clickAniType, float scale = 1.0f)
    {
        KTButton* button = KTButton::create("button/play.png");
        // A fatal ASSERT needs a function returning void, so this one records the failure and the
        // next line leaves.
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        button->setAnchorPoint(Vec2::ZERO);
        button->setPosition(kButtonAt);
        // The scale has to be set before addChild, because entering the scene saves it as the size
        // the animation works around.
        button->setScale(scale);
        button->setClickAniType(clickAniType);
        button->setOnClick([this](engine::Node*, KTTouchEvent*) { ++m_clicks; });
        m_scene->addChild(button); // enters and finishes entering: the scale is saved
        return button;
    }

    // The turning points of the X scale over `seconds`, frame by frame.
    std::vector<float> scaleTurns(engine::Node* node, float seconds)
    {
        std::vector<float> samples{node->getScaleX()};
        // Rounded rather than cut off, so a quotient a hair below a whole number doesn't lose a
        // frame.
        const int frames = static_cast<int>(std::lround(seconds / test::TestStage::kFrameSec));
        for (int i = 0; i < frames; ++i) {
            stage().stepFrame();
            samples.push_back(node->getScaleX());
        }
        std::vector<float> turns;
        // The first and last samples lack a neighbour on one side and can't be judged as turns.
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            const float before = samples[i] - samples[i - 1];
            const float after = samples[i + 1] - samples[i];
            // Coming to rest counts as a turn, since a change of zero after a movement matches:
            // 2.1, 2.0, 2.0 yields 2.0. A flat stretch before the first movement yields nothing.
            if ((before > 0.0f && after <= 0.0f) || (before < 0.0f && after >= 0.0f)) {
                turns.push_back(samples[i]);
            }
        }
        return turns;
    }

    int m_clicks = 0;
};

TEST_F(KTButtonClick, ScaleClickBouncesAroundSavedScale)
{
    // A saved scale of 2 tells a bounce relative to it from one around 1: the peaks 2.4, 2.3 and
    // 2.2 are 1.2, 1.15 and 1.1 times the saved scale.
    KTButton* button = addButton(KTButton::ClickAniScale, 2.0f);
    ASSERT_NE(button, nullptr);
    stage().tap(kInside);
    EXPECT_EQ(m_clicks, 1);
    EXPECT_NE(button->getActionByTag(KTButton::kTagClickScale), nullptr);

    const std::vector<float> turns = scaleTurns(button, 0.7f);
    // The last turn is where it comes to rest.
    const std::vector<float> expected = {2.4f, 2.0f, 2.3f, 2.0f, 2.2f, 2.0f};
    ASSERT_EQ(turns.size(), expected.size()) << ::testing::PrintToString(turns);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(turns[i], expected[i], 0.01f) << i;
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f);
    EXPECT_EQ(button->getActionByTag(KTButton::kTagClickScale), nullptr);
}

TEST_F(KTButtonClick, ClickDuringScaleAnimationIsDropped)
{
    struct Case {
        const char* name;
        int clickAniType;
        // The animation is still running after 0.3 s and is over after 0.7 s, so the same button
        // type gives one click or two.
        float gapSec; // between the end of the first tap and the second
        int clicks;
    };
    const std::vector<Case> cases = {
        {"scale, 0.3 s later", KTButton::ClickAniScale, 0.3f, 1},
        {"scale, after the animation", KTButton::ClickAniScale, 0.7f, 2},
        {"no animation, 0.3 s later", KTButton::ClickAniNone, 0.3f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clicks = 0;
        KTButton* button = addButton(c.clickAniType);
        ASSERT_NE(button, nullptr);
        stage().tap(kInside);
        stage().stepSeconds(c.gapSec);
        stage().tap(kInside);
        EXPECT_EQ(m_clicks, c.clicks);
        button->removeFromParent();
        // Lets more time pass than the animation takes before the next case puts its button at the
        // same place.
        stage().stepSeconds(1.0f);
    }
}

TEST_F(KTButtonClick, ClickPlaysItsSoundUnlessDropped)
{
    audiotest::WavLayout layout;
    layout.frames = static_cast<uint32_t>(3 * layout.sampleRate); // outlasts the test
    ASSERT_TRUE(audiotest::writeFile((m_root / "click.wav").string(), audiotest::makeWav(layout)));
    KTUtils::addEffect("click", "click.wav");

    KTButton* button = addButton(KTButton::ClickAniScale);
    ASSERT_NE(button, nullptr);
    button->setClickSoundName("click");
    stage().tap(kInside);
    stage().tap(kInside); // within the click animation: no sound, no callback
    EXPECT_EQ(m_clicks, 1);
    const std::vector<int> ids = engine::AudioEngine::getAudioIds();
    // Two taps but one id: the dropped click played nothing. The check is fatal because ids[0] is
    // read next.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(engine::AudioEngine::getPath(ids[0]).find("click.wav"), std::string::npos);
}

TEST_F(KTButtonClick, PressButtonClicksOnlyWhenReleasedInside)
{
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"stays inside", {kInside + Vec2(2, 0)}, kInside + Vec2(2, 0), 1},
        {"dragged out and released outside", {kOutside}, kOutside, 0},
        // Leaving the tap radius ends the click, even when the finger comes back.
        {"dragged out and back in", {kOutside, kInside}, kInside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clicks = 0;
        // A press button reports itself as movable, yet the drags below must leave its position
        // unchanged.
        KTButton* button = addButton(KTButton::ClickAniPress);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isMoveAble());
        stage().touchDown(kInside);
        // The press animation starts on touch down, before it is known whether the touch becomes a
        // click.
        EXPECT_NE(button->getActionByTag(KTButton::kTagPressIn), nullptr);
        for (const Vec2& move : c.moves)
            stage().touchMove(move);
        stage().touchUp(c.release);
        EXPECT_EQ(m_clicks, c.clicks);
        EXPECT_EQ(button->getPosition(), kButtonAt); // never dragged along
        // Whichever way the touch ended, the button has to be back at its normal scale after this
        // second.
        stage().stepSeconds(1.0f);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(button->getScaleY(), 1.0f);
        button->removeFromParent();
    }
}

TEST_F(KTButtonClick, TitleShownOnlyWithText)
{
    KTButton* button = addButton(KTButton::ClickAniNone);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleControl(), nullptr);
    // Setting a null title still creates the label but keeps it hidden; before the first setTitle
    // there is no label at all.
    button->setTitle(nullptr);
    ASSERT_NE(button->getTitleControl(), nullptr);
    EXPECT_FALSE(button->getTitleControl()->isVisible());
    button->setTitle("Play");
    EXPECT_TRUE(button->getTitleControl()->isVisible());
    // The label sits at the middle of the 40 x 40 picture, in the button's own coordinates.
    EXPECT_EQ(button->getTitleControl()->getPosition(), Vec2(20.0f, 20.0f));
    EXPECT_EQ(button->getTitleControl()->getParent(), button->getProtectedNode());
}

} // namespace
