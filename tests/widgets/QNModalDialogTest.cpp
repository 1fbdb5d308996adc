/*
 * Opens a modal dialog over a clickable page on a headless stage and checks its showing, blocking,
 * closing and removal. A test builds a content layer, wraps it with addDialog, calls show() and
 * steps the clock past the opening animation before it presses anything. Results are read from
 * counters raised by the handlers: page clicks, shown and close callbacks, and the button tags in
 * m_clicks. The counters live for a whole test, so a count carries over from case to case unless
 * the loop resets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTSprite.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/QNModalDialog.h"

namespace {

using engine::Vec2;
using widgettest::WidgetFixture;

// Where the fixture's pieces stand (design units).
const Vec2 kBodyAt(384.0f, 680.0f);  // 200 x 200 dialog body
// With both pictures centred on their points, the body ends at x 484, y 780 and the button spans
// 450 to 490 by 750 to 790, so it covers that corner.
const Vec2 kCloseAt(470.0f, 770.0f); // 40 x 40 button on the body's corner
const Vec2 kOutside(100.0f, 200.0f); // far from the dialog

class QNModalDialogTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        writePicture("dialog/body.png", engine::Color4B(255, 255, 255, 255), 200, 200);
        writePicture("dialog/close.png", engine::Color4B(255, 0, 0, 255), 40, 40);
        writePicture("page.png", engine::Color4B(0, 0, 0, 255), 8, 8);

        // The page beneath: one clickable sprite over the whole window.
        m_page = KTSprite::create("page.png");
        ASSERT_NE(m_page, nullptr);
        // The 8 pixel picture scaled by 96 and 170.375 covers 768 x 1363, so a tap that gets past
        // the dialog hits the page wherever it lands.
        m_page->setScale(768.0f / 8.0f, 1363.0f / 8.0f);
        m_page->setPosition(Vec2(384.0f, 681.5f));
        m_page->setOnClick([this](engine::Node*, KTTouchEvent*) { ++m_pageClicks; });
        m_scene->addChild(m_page, 0);
    }

    // A layout-like content: a body and, unless `closeTag` is 0, a button with that tag.
    KTLayer* makeContent(int closeTag, bool withHandler = true)
    {
        // The checks here are EXPECT because ASSERT returns without a value, which does not
        // compile in a function returning a pointer.
        KTLayer* content = KTLayer::create();
        EXPECT_NE(content, nullptr);
        KTSprite* body = KTSprite::create("dialog/body.png");
        EXPECT_NE(body, nullptr);
        body->setPosition(kBodyAt);
        content->addChild(body);
        // With tag 0 m_close keeps its former value, so a caller that builds several contents must
        // reset it before relying on null.
        if (closeTag != 0) {
            m_close = KTButton::create("dialog/close.png");
            EXPECT_NE(m_close, nullptr);
            m_close->setTag(closeTag);
            m_close->setPosition(kCloseAt);
            if (withHandler) {
                m_close->setOnClick([this](engine::Node* node, KTTouchEvent*) {
                    m_clicks.push_back(node->getTag());
                });
            }
            content->addChild(m_close);
        }
        return content;
    }

    // A dialog of `content` on the scene, counting its callbacks.
    QNModalDialog* addDialog(KTLayer* content, bool removeOnClose)
    {
        QNModalDialog* dialog = QNModalDialog::create(content, removeOnClose);
        EXPECT_NE(dialog, nullptr);
        dialog->setOnDialogShown([this](QNModalDialog*) { ++m_shownCalls; });
        dialog->setOnDialogClose([this](QNModalDialog*) { ++m_closeCalls; });
        m_scene->addChild(dialog, 1000);
        stage().stepFrame();
        return dialog;
    }

    KTSprite* m_page = nullptr;
    KTButton* m_close = nullptr;
    int m_pageClicks = 0;
    int m_shownCalls = 0;
    int m_closeCalls = 0;
};

// The two looks bracket the end of the opening: pop is not yet shown at 0.35 seconds but is at
// 0.45, the back ease not at 0.45 but at 0.55. isShowing turns true with show(), isShown only once
// the animation has ended.
TEST_F(QNModalDialogTest, OpeningAnimationEndsShown)
{
    struct Case {
        const char* name;
        int type;
        float seconds; // length of the opening animation
    };
    const Case cases[] = {{"pop", 1, 0.4f}, {"back ease", 2, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shownCalls = 0;
        KTLayer* content = makeContent(3103);
        // A scale other than 1 proves that the content's own scale comes back, not a fixed 1.
        content->setScale(1.5f);
        QNModalDialog* dialog = addDialog(content, true);
        EXPECT_FALSE(dialog->isShowing());

        dialog->show(c.type);
        EXPECT_TRUE(dialog->isShowing());
        EXPECT_FALSE(dialog->isShown());
        stage().stepSeconds(c.seconds - 0.05f);
        EXPECT_FALSE(dialog->isShown());
        stage().stepSeconds(0.1f);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(m_shownCalls, 1);
        // Back at its own scale and opacity, and touchable.
        EXPECT_FLOAT_EQ(content->getScaleX(), 1.5f);
        EXPECT_EQ(content->getOpacity(), 255);
        EXPECT_TRUE(content->isEnabled());
        // Showing again while visible does nothing.
        dialog->show(c.type);
        // Checked without stepping a frame: a restarted opening would already have turned isShown
        // back to false.
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(m_shownCalls, 1);
        dialog->removeFromParent();
        stage().stepFrame();
    }
}

TEST_F(QNModalDialogTest, TouchesNeverReachThePageBeneath)
{
    QNModalDialog* dialog = addDialog(makeContent(3103), true);
    dialog->show(QNModalDialogAnimationPop);
    stage().stepSeconds(0.5f);

    struct Case {
        const char* name;
        Vec2 at;
    };
    const Case cases[] = {{"outside the dialog", kOutside}, {"on the body", kBodyAt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage().tap(c.at);
        EXPECT_EQ(m_pageClicks, 0);
        EXPECT_TRUE(m_clicks.empty());
        EXPECT_TRUE(dialog->isShown());
    }
    // The content's own buttons still work.
    stage().tap(kCloseAt);
    EXPECT_EQ(m_clicks, std::vector<int>{3103});
    EXPECT_EQ(m_pageClicks, 0);

    // Taking the outside handler away leaves the dialog blocking: an empty click handler
    // must not switch the layer's touch off.
    m_clicks.clear();
    dialog->setClickOutsideClose(true);
    dialog->setClickOutsideClose(false);
    stage().tap(kOutside);
    EXPECT_EQ(m_pageClicks, 0);
    EXPECT_TRUE(m_clicks.empty());
    EXPECT_TRUE(dialog->isShown());

    // Before the dialog shows, and after it has gone, the page gets its touches.
    QNModalDialog* hidden = addDialog(makeContent(3103), true);
    dialog->removeFromParent();
    stage().stepFrame();
    // One tap tests both: the page would miss it if either the removed dialog or the one not yet
    // shown still swallowed touches.
    stage().tap(kOutside);
    EXPECT_EQ(m_pageClicks, 1);
    EXPECT_FALSE(hidden->isShowing());
}

// Both ways in must act alike. They press the content's button tagged 3103 or 3104 and leave the
// closing to its handler, which here just records the tag, so no close callback comes. The dialog
// closes itself when there is no such button or it has no handler; a disabled button means that
// nothing happens.
TEST_F(QNModalDialogTest, BackKeyAndOutsideTouchPressTheCloseButton)
{
    struct Case {
        const char* name;
        int closeTag; // 0: no button
        bool handler; // the button has a click handler
        bool enabled;
        std::vector<int> clicks;
        bool closes; // the dialog closes itself
    };
    const Case cases[] = {
        {"close button", 3103, true, true, {3103}, false},
        {"snapshot close button", 3104, true, true, {3104}, false},
        {"disabled close button", 3103, true, false, {}, false},
        {"button nobody listens to", 3103, false, true, {}, true},
        {"no button", 0, false, true, {}, true},
    };
    for (const bool byBackKey : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byBackKey ? ", back key" : ", outside touch"));
            QNToolbar::resetKeyTimes();
            m_clicks.clear();
            m_closeCalls = 0;
            m_close = nullptr;
            QNModalDialog* dialog = addDialog(makeContent(c.closeTag, c.handler), true);
            dialog->setClickOutsideClose(true);
            dialog->show(QNModalDialogAnimationPop);
            stage().stepSeconds(0.5f);
            if (m_close) m_close->setEnabled(c.enabled, false);

            if (byBackKey) {
                stage().pressBack();
            } else {
                stage().tap(kOutside);
            }
            EXPECT_EQ(m_clicks, c.clicks);
            // No wait for the closing animation comes first, so the callback has to arrive when
            // closing begins.
            EXPECT_EQ(m_closeCalls, c.closes ? 1 : 0);
            EXPECT_EQ(m_pageClicks, 0);
            dialog->removeFromParent();
            stage().stepFrame();
        }
    }
}

// Closing is bracketed too: 0.55 seconds after close() the dialog is still showing, at 0.65 it is
// hidden, and at 0.75 it must have left the scene if removeOnClose is set.
TEST_F(QNModalDialogTest, ClosesOnceThenHidesAndGoes)
{
    struct Case {
        const char* name;
        bool removeOnClose;
    };
    const Case cases[] = {{"removed", true}, {"kept", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_closeCalls = 0;
        QNModalDialog* dialog = addDialog(makeContent(3103), c.removeOnClose);
        // Keeps the pointer valid for the checks after a dialog with removeOnClose has left the
        // scene. The matching release may destroy the dialog, so it comes after the last use.
        dialog->retain();
        // Before it was shown there is nothing to close.
        dialog->close(-1);
        EXPECT_EQ(m_closeCalls, 0);

        dialog->show(QNModalDialogAnimationPop);
        stage().stepSeconds(0.5f);
        dialog->close(-1);
        dialog->close(2);
        EXPECT_EQ(m_closeCalls, 1);
        EXPECT_FALSE(dialog->getContent()->isEnabled());
        stage().stepSeconds(0.55f);
        EXPECT_TRUE(dialog->isShowing());
        stage().stepSeconds(0.1f);
        EXPECT_FALSE(dialog->isShowing());
        stage().stepSeconds(0.1f);
        EXPECT_EQ(dialog->getParent() != nullptr, !c.removeOnClose);
        if (dialog->getParent()) dialog->removeFromParent();
        dialog->release();
        stage().stepFrame();
    }
}

// With removeOnClose false the dialog stays on the scene and can be shown again. The limit of one
// close callback holds per showing, hence 2 at the end.
TEST_F(QNModalDialogTest, ClosedDialogShowsAgain)
{
    QNModalDialog* dialog = addDialog(makeContent(3103), false);
    dialog->show(QNModalDialogAnimationPop);
    stage().stepSeconds(0.5f);
    dialog->close(-1);
    stage().stepSeconds(0.7f);
    ASSERT_FALSE(dialog->isShowing());

    // Hidden, the dialog ignores the back key.
    stage().pressBack();
    EXPECT_TRUE(m_clicks.empty());

    dialog->show(QNModalDialogAnimationBack);
    stage().stepSeconds(0.6f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(dialog->getContent()->isEnabled());
    EXPECT_EQ(dialog->getContentNode()->getOpacity(), 255);
    stage().tap(kCloseAt);
    EXPECT_EQ(m_clicks, std::vector<int>{3103});
    dialog->close(-1);
    EXPECT_EQ(m_closeCalls, 2);
}

// The back key presses the button, its handler closes the dialog and the callback removes it, so
// the dialog leaves the scene while calls from its own button are still running.
TEST_F(QNModalDialogTest, CloseCallbackMayRemoveTheDialog)
{
    QNModalDialog* dialog = addDialog(makeContent(3103), true);
    dialog->setOnDialogClose([](QNModalDialog* closing) { closing->removeFromParent(); });
    dialog->show(QNModalDialogAnimationPop);
    stage().stepSeconds(0.5f);
    // Through the back key and the content's own close button, which closes the dialog.
    m_close->setOnClick([dialog](engine::Node*, KTTouchEvent*) { dialog->close(-1); });
    stage().pressBack();
    // Goes well past the closing time, so work still scheduled for the removed dialog would run
    // here.
    stage().stepSeconds(1.0f);
    // The dialog may be destroyed by now, so the scene is searched instead of using the pointer.
    for (engine::Node* child : m_scene->getChildren())
        EXPECT_EQ(dynamic_cast<QNModalDialog*>(child), nullptr);
    EXPECT_EQ(m_closeCalls, 0); // the callback was replaced
}

TEST_F(QNModalDialogTest, NoContentNoDialog)
{
    EXPECT_EQ(QNModalDialog::create(nullptr, true), nullptr);
}

} // namespace
