/*
 * Feeds key presses and taps to toolbars on a simulated stage and checks which clicks, callbacks,
 * Java requests and sound flags come out. Each test creates a toolbar, puts it on m_scene and
 * steps a frame before any input; clicks are collected by recorder() in m_clicks. The times of the
 * last accepted keys are shared between toolbars, so loops that press back in each case clear them
 * first. Buttons are told apart by tag: 3103, 3105 and 3104 answer the back key, 3102 switches the
 * music.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTButton.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/QNToolbar.h"

namespace {

using widgettest::WidgetFixture;

// Adds the pictures that the toolbars load. They must exist before a button is made, since
// addButton() returns null for a missing file.
class QNToolbarTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it clears the class-wide key, sound and bridge state and installs
        // the Java side.
        WidgetFixture::SetUp();
        writePicture("button/b.png", engine::Color4B(0, 0, 255, 255), 40, 40);
        writePicture("button/music_on.png", engine::Color4B(0, 255, 0, 255), 40, 40);
        writePicture("button/music_off.png", engine::Color4B(255, 0, 0, 255), 40, 40);
        // This pair is what a toolbar shows when setMusicButtonFile() was not called.
        writePicture("button/music_def_on.png", engine::Color4B(0, 200, 0, 255), 40, 40);
        writePicture("button/music_def_off.png", engine::Color4B(200, 0, 0, 255), 40, 40);
    }

    // A toolbar on the scene with a button for each tag, in a row.
    QNToolbar* toolbarWith(const std::vector<int>& tags)
    {
        // EXPECT rather than ASSERT: a fatal assertion needs a function that returns void.
        QNToolbar* toolbar = QNToolbar::create(recorder());
        EXPECT_NE(toolbar, nullptr);
        float x = 100.0f;
        for (int tag : tags) {
            EXPECT_NE(toolbar->addButton("button/b.png", x, 600.0f, tag), nullptr);
            x += 100.0f;
        }
        m_scene->addChild(toolbar);
        stage().stepFrame();
        return toolbar;
    }
};

// One back key clicks one button at most, chosen by tag in the order 3103, 3105, 3104. Tags
// outside these three are left alone.
TEST_F(QNToolbarTest, BackKeyPressesCloseElseHomeElseSnapshotClose)
{
    struct Case {
        const char* name;
        std::vector<int> tags;
        std::vector<int> clicked;
    };
    // The preferred button is added last in the first two cases, so picking simply the first child
    // would fail.
    const Case cases[] = {
        {"all three", {3104, 3105, 3103}, {3103}},
        {"home and snapshot close", {3104, 3105}, {3105}},
        {"snapshot close only", {3104}, {3104}},
        {"only other buttons", {3101, 3102}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are only a few frames apart. With the time of the previous case still stored,
        // the next key would fall inside the 800 ms and be dropped.
        QNToolbar::resetKeyTimes();
        m_clicks.clear();
        m_clickHadEvent.clear();
        QNToolbar* toolbar = toolbarWith(c.tags);
        stage().pressBack();
        EXPECT_EQ(m_clicks, c.clicked);
        // A key press comes without a touch event.
        for (bool hadEvent : m_clickHadEvent)
            EXPECT_FALSE(hadEvent);
        // Taken off so that the next case has a single toolbar to receive the key.
        toolbar->removeFromParent();
        stage().stepFrame();
    }
}

// Separates two outcomes of a back key. The click needs an enabled button that is visible, or
// hidden with the invisible back key on. The callback needs neither, only a toolbar that is
// visible through its parents and the class-wide switch on.
TEST_F(QNToolbarTest, BackKeyChecksTheButtonAndTheToolbar)
{
    struct Case {
        const char* name;
        bool buttonVisible;
        bool buttonEnabled;
        bool invisibleBackKey;
        bool toolbarVisible;
        bool classWideEnabled;
        bool clicked;
        bool handlerCalled;
    };
    const Case cases[] = {
        {"visible and enabled", true, true, false, true, true, true, true},
        {"hidden button", false, true, false, true, true, false, true},
        {"hidden button, invisible back key", false, true, true, true, true, true, true},
        {"disabled button", true, false, true, true, true, false, true},
        {"hidden toolbar", true, true, false, false, true, false, false},
        {"back key off class-wide", true, true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNToolbar::resetKeyTimes();
        QNToolbar::setBackKeyEnabled(c.classWideEnabled);
        m_clicks.clear();
        int handlerCalls = 0;
        // The toolbar inside a parent, so hiding the parent hides the toolbar in its parents.
        engine::Node* holder = engine::Node::create();
        m_scene->addChild(holder);
        QNToolbar* toolbar = QNToolbar::create(recorder());
        ASSERT_NE(toolbar, nullptr);
        KTButton* close = toolbar->addButton("button/b.png", 100.0f, 600.0f, 3103);
        ASSERT_NE(close, nullptr);
        close->setVisible(c.buttonVisible);
        close->setEnabled(c.buttonEnabled, false);
        toolbar->setInvisibleBackKey(c.invisibleBackKey);
        // Counted apart from m_clicks, because a key can reach the callback without clicking the
        // button, as with the hidden one.
        toolbar->setOnBackKey([&handlerCalls]() { ++handlerCalls; });
        holder->addChild(toolbar);
        holder->setVisible(c.toolbarVisible);
        stage().stepFrame();

        stage().pressBack();
        EXPECT_EQ(m_clicks, c.clicked ? std::vector<int>{3103} : std::vector<int>{});
        EXPECT_EQ(handlerCalls, c.handlerCalled ? 1 : 0);
        holder->removeFromParent();
        stage().stepFrame();
    }
    // The last case leaves the switch off. An ASSERT that ends the test early skips this line, and
    // then TearDown() turns the switch on again.
    QNToolbar::setBackKeyEnabled(true);
}

// The 800 ms are counted from the last accepted key, whichever toolbar took it.
TEST_F(QNToolbarTest, BackKeyActsOncePer800MsAcrossToolbars)
{
    int firstCalls = 0;
    int secondCalls = 0;
    QNToolbar* first = QNToolbar::createBackKey([&firstCalls]() { ++firstCalls; });
    QNToolbar* second = QNToolbar::createBackKey([&secondCalls]() { ++secondCalls; });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    m_scene->addChild(first);
    m_scene->addChild(second);
    stage().stepFrame();

    // One key, two toolbars: the one in front takes it, the other is inside the 800 ms.
    stage().pressBack();
    EXPECT_EQ(firstCalls + secondCalls, 1);
    // The sum alone would also pass if the toolbar behind had taken the key.
    EXPECT_EQ(secondCalls, 1);

    // 500 ms later: dropped. Exactly 800 ms after the accepted key: still dropped.
    stage().stepSeconds(0.5f - test::TestStage::kFrameSec);
    stage().pressBack();
    EXPECT_EQ(firstCalls + secondCalls, 1);
    // Each wait is one frame short and the key press makes up that frame, so the keys come at 0.5
    // s and at 0.5 + 0.3 = 0.8 s.
    stage().stepSeconds(0.3f - test::TestStage::kFrameSec);
    stage().pressBack();
    EXPECT_EQ(firstCalls + secondCalls, 1);
    // Past it: accepted again.
    stage().stepFrame();
    // Dropped keys do not restart the wait. Had the one at 0.8 s done so, this key, coming just
    // after it, would be dropped too.
    stage().pressBack();
    EXPECT_EQ(firstCalls + secondCalls, 2);
}

// A menu key becomes a leave request to the Java side. countRequests() is cumulative, so an
// unchanged count means that the key was dropped.
TEST_F(QNToolbarTest, MenuKeySendsTheLeaveActionOncePer800Ms)
{
    // A toolbar made without a back-key callback still handles the menu key.
    QNToolbar* toolbar = QNToolbar::createBackKey(nullptr);
    ASSERT_NE(toolbar, nullptr);
    m_scene->addChild(toolbar);
    stage().stepFrame();

    stage().pressMenu();
    EXPECT_EQ(m_java->countRequests(JavaAction::kLeave), 1u);
    stage().stepSeconds(0.5f);
    stage().pressMenu();
    EXPECT_EQ(m_java->countRequests(JavaAction::kLeave), 1u);
    // The back key keeps its own time: a menu key does not block it.
    int backCalls = 0;
    toolbar->setOnBackKey([&backCalls]() { ++backCalls; });
    stage().pressBack();
    EXPECT_EQ(backCalls, 1);
    // Now 0.5 + 0.5 = 1.0 s have passed since the accepted menu key, so it counts again. If the
    // back key in between had touched the menu key's time, only 0.5 s would have passed.
    stage().stepSeconds(0.5f);
    stage().pressMenu();
    EXPECT_EQ(m_java->countRequests(JavaAction::kLeave), 2u);
}

// A tap on the button with tag 3102 flips both mute flags and swaps the picture.
TEST_F(QNToolbarTest, MusicSwitchMutesMusicAndEffectsTogether)
{
    QNToolbar* toolbar = QNToolbar::create(recorder());
    ASSERT_NE(toolbar, nullptr);
    toolbar->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    KTButton* music = toolbar->addButton("button/music_on.png", 200.0f, 600.0f, 3102);
    ASSERT_NE(music, nullptr);
    m_scene->addChild(toolbar);
    stage().stepFrame();
    // The checks below assume that the first tap mutes, which holds only from an unmuted start.
    ASSERT_FALSE(KTUtils::getIsBGMusicMute());

    stage().tap(centreOf(music));
    EXPECT_TRUE(KTUtils::getIsBGMusicMute());
    EXPECT_TRUE(KTUtils::getIsEffectMute());
    EXPECT_EQ(buttonPicture(music), "button/music_off.png");

    stage().tap(centreOf(music));
    EXPECT_FALSE(KTUtils::getIsBGMusicMute());
    EXPECT_FALSE(KTUtils::getIsEffectMute());
    EXPECT_EQ(buttonPicture(music), "button/music_on.png");
    // The handler hears the switch too, with the touch.
    EXPECT_EQ(m_clicks, (std::vector<int>{3102, 3102}));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_clickHadEvent, (std::vector<bool>{true, true}));
}

// The picture comes from the stored music flag and not from the file given to addButton().
TEST_F(QNToolbarTest, MusicPictureFollowsTheStoredFlagOnEntering)
{
    struct Case {
        const char* name;
        bool muted;
        bool filesSet;
        const char* picture;
    };
    const Case cases[] = {
        {"muted, own files", true, true, "button/music_off.png"},
        {"playing, own files", false, true, "button/music_on.png"},
        {"muted, no files", true, false, "button/music_def_off.png"},
        {"playing, no files", false, false, "button/music_def_on.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the toolbar joins the scene, since the picture is chosen on entering.
        KTUtils::setIsBGMusicMute(c.muted);
        QNToolbar* toolbar = QNToolbar::create(nullptr);
        ASSERT_NE(toolbar, nullptr);
        if (c.filesSet) toolbar->setMusicButtonFile("button/music_on.png", "button/music_off.png");
        // Made with a picture that no case expects, so a button left unchanged fails in all four.
        KTButton* music = toolbar->addButton("button/b.png", 200.0f, 600.0f, 3102);
        ASSERT_NE(music, nullptr);
        m_scene->addChild(toolbar);
        stage().stepFrame();
        EXPECT_EQ(buttonPicture(music), c.picture);
        toolbar->removeFromParent();
        stage().stepFrame();
    }
}

// The toolbar is removed from inside its own key handling, so it has to stay usable until that
// handling returns.
TEST_F(QNToolbarTest, HandlersMayRemoveTheToolbar)
{
    struct Case {
        const char* name;
        bool byButton; // the click handler removes it (else the back-key callback)
    };
    const Case cases[] = {{"click handler", true}, {"back-key callback", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNToolbar::resetKeyTimes();
        QNToolbar* toolbar = QNToolbar::create(nullptr);
        ASSERT_NE(toolbar, nullptr);
        ASSERT_NE(toolbar->addButton("button/b.png", 100.0f, 600.0f, 3103), nullptr);
        const auto leave = [toolbar]() { toolbar->removeFromParent(); };
        if (c.byButton) {
            // The back key clicks button 3103, and that click runs this handler.
            toolbar->setOnButtonClick([leave](engine::Node*, KTTouchEvent*) { leave(); });
        } else {
            toolbar->setOnBackKey(leave);
        }
        m_scene->addChild(toolbar);
        stage().stepFrame();
        stage().pressBack();
        // One more frame runs the stage on without the toolbar, so later use of a removed node can
        // show up.
        stage().stepFrame();
        for (engine::Node* child : m_scene->getChildren())
            EXPECT_EQ(dynamic_cast<QNToolbar*>(child), nullptr);
    }
}

// A failed addButton() returns null and leaves nothing behind under its tag.
TEST_F(QNToolbarTest, MissingPictureGivesNoButton)
{
    QNToolbar* toolbar = QNToolbar::create(nullptr);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->addButton("button/missing.png", 0.0f, 0.0f, 3103), nullptr);
    EXPECT_EQ(toolbar->getButtonByTag(3103), nullptr);
    m_scene->addChild(toolbar);
    stage().stepFrame();
    stage().pressBack(); // nothing to press, no handler: nothing happens
    EXPECT_TRUE(m_clicks.empty());
}

} // namespace
