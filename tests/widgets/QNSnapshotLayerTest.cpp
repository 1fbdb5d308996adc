/*
 * Checks the snapshot layer on a headless stage: where it puts its picture and buttons, when its
 * controls answer, and what its click handler receives. The fixture writes small one-colour
 * pictures, and addLayer builds a layer from them and puts it on the scene. Each test then shows
 * the layer, drives it with taps, the back key or stepped frames, and reads back boxes, visibility
 * and recorded clicks. Time moves only when a test steps the stage, and a tap or key press uses up
 * frames as well. Recorded clicks pile up within a test, so they are cleared where only later ones
 * should count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/Color.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/QNSnapshotLayer.h"

namespace {

using engine::Rect;
using engine::Vec2;
using widgettest::WidgetFixture;

class QNSnapshotLayerTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Shaped like the real frame: a border of about 34 pixels under the picture.
        writePicture("snapshotBg.png", engine::Color4B(200, 200, 200, 255), 192, 340);
        writePicture("snapshotEffect.png", engine::Color4B(255, 255, 255, 255), 4, 4);
        writePicture("button/snapshot/close.png", engine::Color4B(255, 0, 0, 255), 40, 40);
        for (const char* name : {"facebook", "email", "photos"}) {
            const std::string stem = std::string("button/snapshot/") + name;
            writePicture(stem + ".png", engine::Color4B(0, 0, 255, 255), 60, 40);
            // The ending must match the "_" and "selected" that addLayer passes to addButton for
            // the share buttons.
            writePicture(stem + "_selected.png", engine::Color4B(0, 0, 128, 255), 60, 40);
        }
        // A screen-shaped picture, as a capture of the phone's screen.
        writePicture("shot.png", engine::Color4B(0, 255, 0, 255), 54, 96);
        writePicture("page.png", engine::Color4B(0, 0, 0, 255), 8, 8);
    }

    // The page's snapshot layer; `shareButtons` of the page's three, in its order.
    QNSnapshotLayer* addLayer(int shareButtons = 3)
    {
        QNSnapshotLayer* layer = QNSnapshotLayer::create(recorder());
        EXPECT_NE(layer, nullptr);
        // The close button is reached through getCloseButton and isn't counted in getButtons,
        // which holds just the share buttons.
        EXPECT_NE(layer->addButton("button/snapshot/close.png", 3104), nullptr);
        const struct {
            const char* file;
            int tag;
            float scale;
        } share[] = {{"button/snapshot/facebook.png", 104, 0.8f},
                     {"button/snapshot/email.png", 102, 0.7f},
                     {"button/snapshot/photos.png", 110, 0.7f}};
        // Takes entries from the front of the table, so 1 gives the facebook button alone. The
        // table has three entries, and a larger count would read past its end.
        for (int i = 0; i < shareButtons; ++i) {
            EXPECT_NE(layer->addButton(share[i].file, share[i].tag, share[i].scale, 0.0f, 0.0f, "_",
                                       "selected"),
                      nullptr);
        }
        m_scene->addChild(layer, 9000);
        // One frame puts the layer on stage before the test uses it. It is still hidden then,
        // until something is shown.
        stage().stepFrame();
        return layer;
    }

    // The box is in the parent's space, so two boxes can be compared only when their nodes share a
    // parent.
    static Rect boxOf(const engine::Node* node) { return node->getBoundingBox(); }
};

TEST_F(QNSnapshotLayerTest, ShareButtonsStandWithEqualGapsUnderThePicture)
{
    QNSnapshotLayer* layer = addLayer(3);
    layer->snapShow("shot.png", false);
    ASSERT_TRUE(layer->isVisible());
    ASSERT_NE(layer->getSnapshotSprite(), nullptr);
    const Rect picture = boxOf(layer->getSnapshotSprite());
    const Rect frame = boxOf(layer->getBackground());

    // The picture hangs inside the frame, centred.
    EXPECT_NEAR(picture.getMidX(), 384.0f, 0.01f);
    // Both boxes are upright, so two opposite corners inside the frame prove that the whole
    // picture is inside.
    EXPECT_TRUE(frame.containsPoint(Vec2(picture.getMinX(), picture.getMaxY())));
    EXPECT_TRUE(frame.containsPoint(Vec2(picture.getMaxX(), picture.getMinY())));

    const std::vector<KTButton*>& buttons = layer->getButtons();
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<float> gaps;
    // Starts at the picture's left edge and moves to each button's right edge in turn. With the
    // last stretch up to the picture's right edge, three buttons give four gaps, all of which must
    // be equal and above zero.
    float left = picture.getMinX();
    for (KTButton* button : buttons) {
        const Rect box = boxOf(button);
        gaps.push_back(box.getMinX() - left);
        left = box.getMaxX();
        EXPECT_NEAR(box.getMidY(), boxOf(buttons.front()).getMidY(), 0.01f);
        EXPECT_LT(box.getMidY(), picture.getMinY());
        EXPECT_GT(box.getMidY(), frame.getMinY());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
    }
    gaps.push_back(picture.getMaxX() - left);
    for (float gap : gaps) {
        EXPECT_GT(gap, 0.0f);
        EXPECT_NEAR(gap, gaps.front(), 0.01f);
    }

    // The close button sits in the frame's top right corner.
    const Rect close = boxOf(layer->getCloseButton());
    EXPECT_NEAR(close.getMaxX(), frame.getMaxX() - 5.0f, 0.01f);
    EXPECT_NEAR(close.getMaxY(), frame.getMaxY(), 0.01f);
}

TEST_F(QNSnapshotLayerTest, SingleShareButtonStandsAtThePicturesRight)
{
    QNSnapshotLayer* layer = addLayer(1);
    layer->snapShow("shot.png", false);
    const Rect picture = boxOf(layer->getSnapshotSprite());
    ASSERT_EQ(layer->getButtons().size(), 1u);
    // One button is not centred by the equal gap rule: its right edge stays 20 units inside the
    // picture's.
    EXPECT_NEAR(boxOf(layer->getButtons().front()).getMaxX(), picture.getMaxX() - 20.0f, 0.01f);
}

TEST_F(QNSnapshotLayerTest, FlashHoldsTheControlsBackUntilItEnds)
{
    QNSnapshotLayer* layer = addLayer(3);
    layer->snapShow("shot.png", false);
    // The first showing has no flash and serves only to lay the close button out, so that its
    // place is known for a tap while it is hidden.
    const Vec2 closeAt = centreOf(layer->getCloseButton());
    layer->hide(false);
    m_clicks.clear();

    layer->snapShow("shot.png", true);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->getCloseButton()->isVisible());
    stage().tap(closeAt);
    EXPECT_TRUE(m_clicks.empty());

    // The flash must end within the 0.1 s step that follows this one. The tap above has already
    // used some frames, so slightly more than 0.5 s has passed at the first check.
    stage().stepSeconds(0.5f);
    EXPECT_FALSE(layer->getCloseButton()->isVisible());
    stage().stepSeconds(0.1f);
    EXPECT_TRUE(layer->getCloseButton()->isVisible());
    for (KTButton* button : layer->getButtons())
        EXPECT_TRUE(button->isVisible());

    stage().tap(closeAt);
    EXPECT_FALSE(layer->isVisible());
    // A single entry shows that the tap made during the flash was dropped, not kept and delivered
    // later.
    EXPECT_EQ(m_clicks, std::vector<int>{3104});
}

TEST_F(QNSnapshotLayerTest, BackKeyActsAsTheCloseButton)
{
    int pageClicks = 0;
    KTSprite* page = KTSprite::create("page.png");
    ASSERT_NE(page, nullptr);
    // Enlarged around the middle of the 768 x 1363 design, so that the tap at (100, 100) lands on
    // the page whenever the layer lets it through.
    page->setScale(200.0f);
    page->setPosition(Vec2(384.0f, 681.0f));
    page->setOnClick([&pageClicks](engine::Node*, KTTouchEvent*) { ++pageClicks; });
    m_scene->addChild(page, 0);
    QNSnapshotLayer* layer = addLayer(3);

    // Hidden: the back key and touches are not the layer's.
    stage().pressBack();
    EXPECT_TRUE(m_clicks.empty());
    stage().tap(Vec2(100.0f, 100.0f));
    EXPECT_EQ(pageClicks, 1);

    layer->snapShow("shot.png", false);
    stage().tap(Vec2(100.0f, 100.0f));
    EXPECT_EQ(pageClicks, 1); // swallowed while shown

    // Forgets the time of the press made while the layer was hidden, so that this press is judged
    // on its own.
    QNToolbar::resetKeyTimes();
    stage().pressBack();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(m_clicks, std::vector<int>{3104});
    // The back key runs the same handler as a tap but with a null event, so a handler must not use
    // the event unchecked.
    EXPECT_EQ(m_clickHadEvent, std::vector<bool>{false});
    // Kept for the next snapshot.
    EXPECT_EQ(layer->getParent(), m_scene);

    // Closed during the flash: the end of the flash does not bring the controls back.
    m_clicks.clear();
    // Here a second of stepped frames, not a reset, separates this back press from the previous
    // one.
    stage().stepSeconds(1.0f);
    layer->snapShow("shot.png", true);
    stage().pressBack();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(m_clicks, std::vector<int>{3104});
    // Long enough to pass the moment the flash would have ended, which
    // FlashHoldsTheControlsBackUntilItEnds places at roughly 0.6 s after showing.
    stage().stepSeconds(0.7f);
    EXPECT_FALSE(layer->getCloseButton()->isVisible());
    EXPECT_FALSE(layer->getCloseButton()->isEnabled());
}

TEST_F(QNSnapshotLayerTest, HandlerMayRemoveTheLayer)
{
    QNSnapshotLayer* layer = addLayer(3);
    layer->setOnButtonClick([](engine::Node* node, KTTouchEvent*) {
        // The button's parent is the layer, which is thus taken off the scene while the click on
        // its own child is still being handled.
        if (node->getTag() == 3104) node->getParent()->removeFromParent();
    });
    layer->snapShow("shot.png", false);
    stage().tap(centreOf(layer->getCloseButton()));
    stage().stepFrame();
    // The layer may already be destroyed, so its pointer is not touched again; the scene's
    // children are searched by type instead.
    for (engine::Node* child : m_scene->getChildren())
        EXPECT_EQ(dynamic_cast<QNSnapshotLayer*>(child), nullptr);
}

TEST_F(QNSnapshotLayerTest, ButtonHiddenBeforeEnteringStaysHidden)
{
    QNSnapshotLayer* layer = QNSnapshotLayer::create(recorder());
    ASSERT_NE(layer, nullptr);
    layer->addButton("button/snapshot/close.png", 3104);
    KTButton* email = layer->addButton("button/snapshot/email.png", 102, 0.7f);
    KTButton* photos = layer->addButton("button/snapshot/photos.png", 110, 0.7f);
    ASSERT_NE(email, nullptr);
    ASSERT_NE(photos, nullptr);
    // Set before the layer enters the scene. The layer hides and shows its buttons itself, so it
    // has to respect a button the page has hidden.
    email->setVisible(false);
    m_scene->addChild(layer);
    stage().stepFrame();

    // The second round comes after a hide, which must not make the layer forget that the email
    // button was hidden by the page. The photos button is the counterpart that has to come back
    // both times.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first showing" : "second showing");
        layer->snapShow("shot.png", false);
        EXPECT_FALSE(email->isVisible());
        EXPECT_TRUE(photos->isVisible());
        layer->hide(false);
    }
}

TEST_F(QNSnapshotLayerTest, NothingToShowLeavesTheLayerHidden)
{
    struct Case {
        const char* name;
        bool withFrame;
        const char* file; // null: no texture at all
    };
    // The case without a frame must stay last, because it deletes the frame picture and nothing
    // writes it again for a later case.
    const Case cases[] = {
        {"missing picture file", true, "missing.png"},
        {"no texture", true, nullptr},
        {"no frame picture", false, "shot.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        if (!c.withFrame) {
            // Removed behind the program's back after earlier cases found it: the files'
            // look-ups are told, as after any such change.
            std::filesystem::remove(m_root / "snapshotBg.png", ignored);
            engine::FileUtils::getInstance()->purgeCachedEntries();
        }
        QNSnapshotLayer* layer = addLayer(3);
        // Both ways ask for a flash, so a failed showing must not leave the layer visible through
        // the flash either.
        if (c.file) {
            layer->snapShow(c.file, true);
        } else {
            layer->show(nullptr, true);
        }
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(layer->getSnapshotSprite(), nullptr);
        // Each case builds its own layer, so the old one is taken away before the next is added.
        layer->removeFromParent();
        stage().stepFrame();
    }
}

TEST_F(QNSnapshotLayerTest, CapturedScreenIsWhatTheShareButtonsSave)
{
    QNSnapshotLayer* layer = QNSnapshotLayer::create(nullptr);
    ASSERT_NE(layer, nullptr);
    KTButton* photos = layer->addButton("button/snapshot/photos.png", 110, 0.7f);
    ASSERT_NE(photos, nullptr);
    // The page's handler: the photos button saves the shown picture to the album.
    layer->setOnButtonClick([this](engine::Node* node, KTTouchEvent*) {
        // The layer was created without the recorder, so this handler notes the tag itself.
        m_clicks.push_back(node->getTag());
        if (node->getTag() == 110) KTUtils::saveLastScreenShotToSystemAlbum("Mermaid", true, false);
    });
    m_scene->addChild(layer, 9000);
    KTSprite* page = KTSprite::create("page.png");
    ASSERT_NE(page, nullptr);
    page->setPosition(Vec2(384.0f, 681.0f));
    m_scene->addChild(page, 0);
    stage().stepFrame();

    layer->snapShow(m_scene, false, true);
    ASSERT_TRUE(layer->isVisible());
    ASSERT_NE(layer->getSnapshotSprite(), nullptr);
    // The same texture object, not just an equal picture: what the layer shows is what KTUtils
    // holds as the last screenshot, and so what the photos button saves.
    EXPECT_EQ(layer->getSnapshotSprite()->getTexture(), KTUtils::getLastScreenShotTexture());

    stage().tap(centreOf(photos));
    EXPECT_EQ(m_clicks, std::vector<int>{110});
    // The installed Java side keeps the paths of the saved pictures, so the save can be checked as
    // a real file on disk.
    ASSERT_EQ(m_java->getAlbumPictures().size(), 1u);
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::exists(m_java->getAlbumPictures().front(), ignored));
    // Sharing keeps the layer up.
    EXPECT_TRUE(layer->isVisible());
}

} // namespace
