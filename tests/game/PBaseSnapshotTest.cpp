#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/CommonTemplate.h"
#include "engine/base/Color.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNPopupMenu.h"
#include "widgets/QNSnapshotLayer.h"

namespace pbase_test {
namespace {

class PBaseSnapshot : public PBaseFixture {
protected:
    // Shows page N, takes a plain snapshot of it and closes it with the close button.
    void plainSnapshotClosed(PBase* page)
    {
        page->showSnapshot(nullptr);
        m_stage->stepSeconds(1.0f); // flash and controls
        QNSnapshotLayer* layer = page->getSnapshotLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->isVisible());
        ASSERT_NE(layer->getCloseButton(), nullptr);
        layer->onButtonClick(layer->getCloseButton(), nullptr);
        m_stage->stepFrame();
    }

    // Takes the framed photo, waits for the frame, taps its close button.
    void framedPhotoClosed(PBase* page)
    {
        page->showSnapshot2(nullptr);
        KTLayerJson* frame = page->getPhotoFrame();
        ASSERT_NE(frame, nullptr);
        m_stage->stepSeconds(1.0f); // flash, then the frame
        ASSERT_TRUE(frame->isVisible());
        engine::Node* close = frame->getSubNode("close");
        ASSERT_NE(close, nullptr);
        m_stage->tap(centreOf(close));
        m_stage->stepSeconds(1.0f); // the frame goes
        EXPECT_EQ(page->getPhotoFrame(), nullptr);
    }

    // A page-filling colour under the page's controls, to be found again in the photo.
    static void paintPage(PBase* page, const engine::Color4B& colour)
    {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        auto* fill = engine::LayerColor::create(colour, window.width, window.height);
        ASSERT_NE(fill, nullptr);
        page->addChild(fill, -1);
    }
};

// Plain snapshots bring an advert at every close; the framed photo only the first time in
// the run on the mermaid and on the human dress-up page, and never elsewhere.
TEST_F(PBaseSnapshot, AdvertsFollowTheKindOfSnapshotClosed)
{
    {
        SCOPED_TRACE("plain snapshot closed twice on the spa page");
        auto* page = showPage<3>();
        ASSERT_NE(page, nullptr);
        const size_t before = advertRequests();
        plainSnapshotClosed(page);
        plainSnapshotClosed(page);
        EXPECT_EQ(advertRequests() - before, 2u);
    }
    {
        SCOPED_TRACE("framed photo closed twice on page 6, on two visits");
        const size_t before = advertRequests();
        framedPhotoClosed(showPage<6>());
        framedPhotoClosed(showPage<6>());
        EXPECT_EQ(advertRequests() - before, 1u);
    }
    {
        SCOPED_TRACE("page 8 has its own first time");
        const size_t before = advertRequests();
        auto* page = showPage<8>();
        framedPhotoClosed(page);
        framedPhotoClosed(page);
        EXPECT_EQ(advertRequests() - before, 1u);
    }
    {
        SCOPED_TRACE("framed photo on the makeup page");
        const size_t before = advertRequests();
        framedPhotoClosed(showPage<4>());
        EXPECT_EQ(advertRequests() - before, 0u);
    }
}

// Before the capture the controls go; after the close they come back. The watermark and the
// shown picture do not stay on the page (later captures would show them).
TEST_F(PBaseSnapshot, ControlsHideForTheCaptureAndReturnOnClose)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    const size_t children = page->getChildren().size();
    page->showSnapshot("appIcon.png");
    EXPECT_EQ(page->getChildren().size(), children);
    EXPECT_FALSE(page->getUiLayer()->isVisible());
    EXPECT_FALSE(page->getPopupMenu()->isVisible());
    EXPECT_FALSE(m_java->isBannerShown());

    QNSnapshotLayer* layer = page->getSnapshotLayer();
    // A given picture shows at once, without the flash.
    EXPECT_TRUE(layer->isVisible());
    ASSERT_NE(layer->getCloseButton(), nullptr);
    EXPECT_TRUE(layer->getCloseButton()->isVisible());

    layer->onButtonClick(layer->getCloseButton(), nullptr);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(page->getUiLayer()->isVisible());
    EXPECT_TRUE(page->getPopupMenu()->isVisible());
    EXPECT_TRUE(m_java->isBannerShown());
}

TEST_F(PBaseSnapshot, FramedPhotoFitsTheScreenShape)
{
    struct Case {
        const char* name;
        int width, height;
        bool tall;
        float areaHeight;
        const char* framePrefix;
    };
    const Case cases[] = {
        {"phone 1080x1920", 1080, 1920, true, 1363.0f, "json/bigPhotoFrame00"},
        {"tablet 1536x2048", 1536, 2048, false, 1024.0f, "json/photoFrame00"},
        // Past the tall-screen tolerance: the tablet's frame, on a screen narrower than it.
        {"phone 1080x2400", 1080, 2400, false, 1024.0f, "json/photoFrame00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStage(c.width, c.height);
        auto* page = showPage<6>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isTallScreen(), c.tall);
        const engine::Rect area = page->getFramedCaptureArea();
        const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
        EXPECT_FLOAT_EQ(area.size.height, c.areaHeight);
        EXPECT_FLOAT_EQ(area.size.width, 768.0f);
        EXPECT_NEAR(area.getMidY(), visible.getMidY(), 1.0f);

        // A picture of the page's size keeps the capture small on these big frames.
        page->showSnapshot2("appIcon.png");
        KTLayerJson* frame = page->getPhotoFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getJsonFileName().rfind(c.framePrefix, 0), 0u) << frame->getJsonFileName();
        EXPECT_FLOAT_EQ(frame->getScale(), c.tall ? TO_SCALE_HEIGHT : 1.0f);
        // With a picture the frame shows at once.
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->isEnabled());
        // Its buttons stand whole on the screen, and its close button takes a touch there.
        for (const char* name : {"close", "email", "photos", "share"}) {
            engine::Node* button = frame->getSubNode(name);
            ASSERT_NE(button, nullptr) << name;
            const engine::Rect box = KTUtils::calculateAABBInWorld(button);
            EXPECT_GE(box.getMinX(), visible.getMinX() - 0.01f) << name;
            EXPECT_LE(box.getMaxX(), visible.getMaxX() + 0.01f) << name;
            EXPECT_GE(box.getMinY(), visible.getMinY() - 0.01f) << name;
            EXPECT_LE(box.getMaxY(), visible.getMaxY() + 0.01f) << name;
        }
        m_stage->tap(centreOf(frame->getSubNode("close")));
        m_stage->stepSeconds(1.0f);
        EXPECT_EQ(page->getPhotoFrame(), nullptr) << "the close button was not reached";
    }
}

TEST_F(PBaseSnapshot, NoFrameTwiceInARow)
{
    auto* page = showPage<6>();
    ASSERT_NE(page, nullptr);
    std::vector<int> frames;
    for (int photo = 0; photo < 30; ++photo) {
        page->showSnapshot2("appIcon.png");
        KTLayerJson* frame = page->getPhotoFrame();
        ASSERT_NE(frame, nullptr);
        frames.push_back(page->getLastFrameIndex());
        const std::string expected =
            KTUtils::createFileName(page->isTallScreen() ? "json/bigPhotoFrame" : "json/photoFrame",
                                    frames.back(), 3, ".json");
        EXPECT_EQ(frame->getJsonFileName(), expected);
        click(frame->getSubNode("close"));
        m_stage->stepFrame();
    }
    const std::set<int> used(frames.begin(), frames.end());
    EXPECT_EQ(used, (std::set<int>{1, 2, 3}));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "photo " << i;
}

// The framed photo saved to the album is a real PNG that shows the page inside the frame.
// A second photo while the frame is open (the AR camera answers late) replaces the frame:
// one close leaves no frame on the page, which would otherwise take every touch for good.
TEST_F(PBaseSnapshot, PhotoWhileTheFrameIsOpenReplacesIt)
{
    auto* page = showPage<6>();
    ASSERT_NE(page, nullptr);
    page->showSnapshot2(nullptr);
    m_stage->stepSeconds(1.0f);
    KTLayerJson* first = page->getPhotoFrame();
    ASSERT_NE(first, nullptr);
    page->showSnapshot2("appIcon.png");
    m_stage->stepSeconds(1.0f);
    KTLayerJson* second = page->getPhotoFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    m_stage->tap(centreOf(second->getSubNode("close")));
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getPhotoFrame(), nullptr);
    for (engine::Node* child : page->getChildren()) {
        auto* layout = dynamic_cast<KTLayerJson*>(child);
        EXPECT_FALSE(layout && layout->getSubNode("close") && layout->isVisible())
            << "a photo frame is still open";
    }
    EXPECT_TRUE(page->getUiLayer()->isVisible());
}

TEST_F(PBaseSnapshot, AlbumPhotoShowsThePageInTheFrame)
{
    const engine::Color4B pageColour{40, 160, 220, 255};
    auto* page = showPage<6>();
    ASSERT_NE(page, nullptr);
    paintPage(page, pageColour);

    page->showSnapshot2(nullptr);
    KTLayerJson* frame = page->getPhotoFrame();
    ASSERT_NE(frame, nullptr);
    // The flash fades (0.25 s), the frame follows 0.3 s later.
    m_stage->stepSeconds(0.45f);
    EXPECT_FALSE(frame->isVisible());
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isEnabled());
    engine::Node* photoArea = frame->getSubNode("photoArea");
    ASSERT_NE(photoArea, nullptr);
    const engine::Vec2 areaCentre = centreOf(photoArea);
    m_stage->tap(centreOf(frame->getSubNode("photos")));
    m_stage->tap(centreOf(frame->getSubNode("share")));
    const JavaSideStandIn::Request* shared = m_java->findLastRequest(JavaAction::kUploadPhoto);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->text.find("screenshot.png"), std::string::npos) << shared->text;

    ASSERT_EQ(m_java->getAlbumPictures().size(), 1u);
    const std::string saved = m_java->getAlbumPictures().front();
    EXPECT_NE(saved.find(".png"), std::string::npos) << saved;
    engine::Image* image = engine::Image::createWithFile(saved);
    ASSERT_NE(image, nullptr) << saved;
    ASSERT_EQ(image->getWidth(), kPhoneWidth);
    ASSERT_EQ(image->getHeight(), kPhoneHeight);

    const engine::Vec2 pixel = engine::Director::getInstance()->convertDesignToScreen(areaCentre);
    const int cx = static_cast<int>(pixel.x);
    const int cy = static_cast<int>(pixel.y);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const uint8_t* p = image->getData() + ((cy + dy) * image->getWidth() + cx + dx) * 4;
            SCOPED_TRACE("pixel " + std::to_string(cx + dx) + "," + std::to_string(cy + dy));
            EXPECT_NEAR(p[0], pageColour.r, 12);
            EXPECT_NEAR(p[1], pageColour.g, 12);
            EXPECT_NEAR(p[2], pageColour.b, 12);
            EXPECT_EQ(p[3], 255);
        }
    }
}

// The share mail carries the saved picture; when nothing could be saved, the mail goes
// without it and nothing is shared (a path to no file would be announced otherwise).
TEST_F(PBaseSnapshot, MailAndShareUseOnlyAPictureThatWasSaved)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    page->showSnapshot("appIcon.png");
    QNSnapshotLayer* layer = page->getSnapshotLayer();
    KTButton* email = nullptr;
    KTButton* share = nullptr;
    for (KTButton* button : layer->getButtons()) {
        if (button->getTag() == PBase::kTagEmail) email = button;
        if (button->getTag() == PBase::kTagFacebook) share = button;
    }
    ASSERT_NE(email, nullptr);
    ASSERT_NE(share, nullptr);

    const CommonTemplate* body = CommonTemplate::Tem("Google:EMAIL_SHARE");
    ASSERT_NE(body, nullptr);
    layer->onButtonClick(email, nullptr);
    const JavaSideStandIn::Request* mail = m_java->findLastRequest(JavaAction::kSendEMail);
    ASSERT_NE(mail, nullptr);
    const std::string picture = m_java->getTemporaryFolder() + "screenshot.jpg";
    EXPECT_EQ(mail->text.find("%s"), std::string::npos) << mail->text;
    EXPECT_EQ(mail->text.substr(mail->text.size() - picture.size()), picture);
    layer->onButtonClick(share, nullptr);
    const JavaSideStandIn::Request* shared = m_java->findLastRequest(JavaAction::kUploadPhoto);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->text.find(picture), std::string::npos) << shared->text;

    // A folder that cannot be written.
    m_java->setAnswer(JavaAction::kTemporaryFolder, "/proc/kt-no-such-folder/");
    m_java->clearRequests();
    layer->onButtonClick(email, nullptr);
    mail = m_java->findLastRequest(JavaAction::kSendEMail);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text.find("screenshot"), std::string::npos) << mail->text;
    layer->onButtonClick(share, nullptr);
    EXPECT_EQ(m_java->countRequests(JavaAction::kUploadPhoto), 0u);
}

// Broken content must not strand the player: a frame without its photo area or an
// unreadable dialog layout leaves the page as it was, with its controls and its banner.
TEST_F(PBaseSnapshot, BrokenFrameOrDialogLayoutLeavesThePageUsable)
{
    std::error_code ignored;
    const std::filesystem::path folder =
        std::filesystem::path(m_stage->getDataFolder()) / "broken-content";
    std::filesystem::create_directories(folder / "json", ignored);
    const std::string frameWithoutPhotoArea =
        R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData","Name":"Scene",)"
        R"("Children":[{"ctype":"SpriteObjectData","Name":"close","Tag":3103,)"
        R"("Position":{"X":690,"Y":1140},"FileData":{"Path":"appIcon.png"}}]}}}})";
    for (const char* stem : {"json/photoFrame", "json/bigPhotoFrame"}) {
        for (int number = 1; number <= 3; ++number) {
            std::ofstream(folder / KTUtils::createFileName(stem, number, 3, ".json"))
                << frameWithoutPhotoArea;
        }
    }
    std::ofstream(folder / "json/infoDialog.json") << "{ not a layout";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(folder.string(), true);

    auto* page = showPage<6>();
    ASSERT_NE(page, nullptr);
    const size_t children = page->getChildren().size();
    const size_t adverts = advertRequests();
    page->showSnapshot2(nullptr);
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getPhotoFrame(), nullptr);
    EXPECT_EQ(page->getChildren().size(), children);
    EXPECT_TRUE(page->getUiLayer()->isVisible());
    EXPECT_TRUE(page->getPopupMenu()->isVisible());
    EXPECT_TRUE(m_java->isBannerShown());
    EXPECT_EQ(advertRequests(), adverts);

    page->showInfoDialog();
    m_stage->stepFrame();
    EXPECT_EQ(page->getChildren().size(), children);

    files->setSearchPaths(searchPaths);
}

} // namespace
} // namespace pbase_test
