// The last screenshot: capturing into it, saving it, and the album save through the bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Clock.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "tests/bridge/BridgeTestFixture.h"

namespace {

using bridgetest::BridgeTest;
using engine::Image;
using engine::Vec2;

namespace fs = std::filesystem;

// Red sits in the highest byte and alpha in the lowest, so masking a pixel with 0xff leaves its
// alpha.
constexpr uint32_t kRed = 0xff0000ffu;   // RGBA as Image::getPixel packs it
constexpr uint32_t kBlue = 0x0000ffffu;

// Remembers what the capture flags said while it was drawn.
class FlagProbe : public engine::Node {
public:
    // The caller doesn't own the result: it is autoreleased and lives on only once something such
    // as addChild() retains it. It is null when the allocation fails.
    static FlagProbe* create()
    {
        auto* probe = new (std::nothrow) FlagProbe();
        if (probe) probe->autorelease();
        return probe;
    }
    void visit(engine::Renderer* renderer, const engine::Mat4& parent, uint32_t flags) override
    {
        // The capture flags are static and hold only during the capture, so they are copied while
        // the node is visited. The base visit then goes on as for any node.
        ++visits;
        capturing = KTUtils::s_isCaptureScreen;
        frameSize = KTUtils::s_isCaptureScreenFrameSize;
        offset = KTUtils::s_isCaptureScreenOffset;
        engine::Node::visit(renderer, parent, flags);
    }
    // Tells a probe that was never drawn from one that was drawn with the flags off.
    int visits = 0;
    bool capturing = false;
    bool frameSize = false;
    Vec2 offset;
};

std::vector<char> bytesOf(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty vector, so
    // callers check the size before indexing.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CaptureTest : public BridgeTest {
protected:
    void SetUp() override
    {
        // The base set-up creates the stage and resets the bridge, so it has to come before
        // start() and the scene.
        BridgeTest::SetUp();
        KTUtils::start();
        engine::Scene* scene = m_stage->runScene();
        // A picture holder: red in the lower left 40 x 40 units, blue to the right of it.
        m_picture = engine::Node::create();
        m_picture->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 40, 40));
        auto* blue = engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 40, 40);
        // Blue covers x from 40 to 80, so an area that starts at x = 40 holds nothing but blue.
        blue->setPosition(40, 0);
        m_picture->addChild(blue);
        scene->addChild(m_picture);
    }
    // A capture of the holder's lower left 10 x 10 units, red all over.
    engine::Texture2D* captureRed(bool frameSize = false)
    {
        // Without frameSize a unit becomes one pixel and the picture is 10 x 10; with it the
        // stage's factor of 2 makes it 20 x 20.
        return KTUtils::captureScreen(m_picture, engine::Rect(0, 0, 10, 10), frameSize);
    }
    // Not owned here: the scene holds the node as its child.
    engine::Node* m_picture = nullptr;
};

TEST_F(CaptureTest, CaptureBecomesTheLastScreenshotUnderItsKey)
{
    engine::Texture2D* texture = captureRed();
    ASSERT_NE(texture, nullptr);
    // The texture also sits in the shared cache under a fixed key, which is how code without the
    // returned pointer can find it.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_KT_SC"), texture);
    EXPECT_EQ(KTUtils::getLastScreenShotTexture(), texture);
    Image* image = KTUtils::getLastScreenShotImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 10);
    EXPECT_EQ(image->getPixel(5, 5), kRed);

    // At screen resolution the picture has twice the size; an area further right is blue.
    ASSERT_NE(KTUtils::captureScreen(m_picture, engine::Rect(40, 0, 10, 10), true), nullptr);
    // Fetched anew, because the second capture has replaced the first picture.
    image = KTUtils::getLastScreenShotImage();
    EXPECT_EQ(image->getWidth(), 20);
    EXPECT_EQ(image->getHeight(), 20);
    EXPECT_EQ(image->getPixel(10, 10), kBlue);

    // Releasing clears all three places together: the image, the texture and the cache entry.
    KTUtils::releaseLastScreenShot();
    EXPECT_EQ(KTUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(KTUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_KT_SC"), nullptr);
}

TEST_F(CaptureTest, FlagsAreSetWhileTheNodeIsDrawnAndTheNodeIsPutBack)
{
    FlagProbe* probe = FlagProbe::create();
    m_picture->addChild(probe);
    // Position, scale and anchor all differ from their defaults, so a capture that changed them
    // and didn't restore them would show.
    m_picture->setPosition(7, 8);
    m_picture->setScale(1.5f);
    m_picture->setAnchorPoint({0.5f, 0.5f});
    probe->visits = 0;
    ASSERT_NE(KTUtils::captureScreen(m_picture, engine::Rect(5, 6, 10, 10), true), nullptr);
    // The capture draws the node exactly once, and no frame of the stage runs in between to add a
    // visit.
    EXPECT_EQ(probe->visits, 1);
    EXPECT_TRUE(probe->capturing);
    EXPECT_TRUE(probe->frameSize);
    // The offset is the area's origin, negated and in pixels: (5, 6) at 2 pixels a unit gives
    // (-10, -12).
    EXPECT_EQ(probe->offset, Vec2(-10, -12));
    EXPECT_FALSE(KTUtils::s_isCaptureScreen);
    EXPECT_EQ(m_picture->getPosition(), Vec2(7, 8));
    EXPECT_EQ(m_picture->getScaleX(), 1.5f);
    EXPECT_EQ(m_picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(CaptureTest, EmptyAreaCapturesNothingAndKeepsTheLastScreenshot)
{
    ASSERT_NE(captureRed(), nullptr);
    Image* before = KTUtils::getLastScreenShotImage();
    // An area without height and a null node are both turned down before the last screenshot is
    // touched, so the earlier picture and texture remain.
    EXPECT_EQ(KTUtils::captureScreen(m_picture, engine::Rect(0, 0, 10, 0), false), nullptr);
    EXPECT_EQ(KTUtils::captureScreen(nullptr, false), nullptr);
    EXPECT_EQ(KTUtils::getLastScreenShotImage(), before);
    EXPECT_NE(KTUtils::getLastScreenShotTexture(), nullptr);
}

TEST_F(CaptureTest, WholeVisibleScreenWhenTheAreaHasNoWidth)
{
    // This overload takes no area and captures the visible screen in design units: 1536 / 2 = 768
    // wide and 2726 / 2 = 1363 high.
    ASSERT_NE(KTUtils::captureScreen(m_picture, false), nullptr);
    EXPECT_EQ(KTUtils::getLastScreenShotImage()->getWidth(), 768);
    EXPECT_EQ(KTUtils::getLastScreenShotImage()->getHeight(), 1363);
}

TEST_F(CaptureTest, RenderTexturePictureBecomesTheLastScreenshot)
{
    engine::RenderTexture* target = engine::RenderTexture::create(4, 3);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0.0f, 0.0f, 1.0f, 1.0f);
    target->end();
    // No frame is stepped between end() and the capture, so the test renders by hand to get the
    // clear colour into the target.
    engine::Director::getInstance()->getRenderer()->render();
    ASSERT_NE(KTUtils::captureScreenFromRender(target), nullptr);
    Image* image = KTUtils::getLastScreenShotImage();
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getPixel(0, 0), kBlue);
    EXPECT_EQ(KTUtils::captureScreenFromRender(nullptr), nullptr);
}

TEST_F(CaptureTest, SavedScreenshotGoesToTheTemporaryFolder)
{
    ASSERT_NE(captureRed(), nullptr);
    // The first argument picks the format and with it the file name: false gives screenshot.png,
    // true screenshot.jpg. The returned path is the folder from the Java side plus that name.
    const std::string png = KTUtils::saveLastScreenShot(false, false);
    EXPECT_EQ(png, m_java->getTemporaryFolder() + "screenshot.png");
    Image* back = Image::createWithFile(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWidth(), 10);
    EXPECT_EQ(back->getPixel(3, 3), kRed);

    const std::string jpg = KTUtils::saveLastScreenShot(true, true);
    EXPECT_EQ(jpg, m_java->getTemporaryFolder() + "screenshot.jpg");
    const std::vector<char> bytes = bytesOf(jpg);
    ASSERT_GE(bytes.size(), 2u);
    // A JPEG file starts with the bytes ff d8. The cast is needed because char may be signed, and
    // 0xff would then compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xffu);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xd8u);
}

TEST_F(CaptureTest, JpegRequestForAPngPathDropsTheAlpha)
{
    // A half transparent picture.
    const uint8_t rgba[] = {100, 50, 0, 128, 0, 0, 0, 0};
    // Two pixels of four bytes each, matching the eight bytes copied into the image below.
    engine::RenderTexture* target = engine::RenderTexture::create(2, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(KTUtils::captureScreenFromRender(target), nullptr);
    Image* image = KTUtils::getLastScreenShotImage();
    // Writes the pixels straight into the stored screenshot, so the save below works on known
    // alpha values.
    std::copy(std::begin(rgba), std::end(rgba), image->getData());
    const std::string path = m_java->getTemporaryFolder() + "opaque.png";
    // The path decides that a PNG is written; the JPEG argument still makes the picture opaque.
    ASSERT_TRUE(KTUtils::saveLastScreenShot(path.c_str(), true, false));
    engine::Image* back = engine::Image::createWithFile(path);
    ASSERT_NE(back, nullptr);
    // The alphas were 128 and 0, and both have to read back as 255.
    EXPECT_EQ(back->getPixel(0, 0) & 0xffu, 0xffu);
    EXPECT_EQ(back->getPixel(1, 0) & 0xffu, 0xffu);
}

// Saving reported success whatever happened; the album was told about missing files.
TEST_F(CaptureTest, SaveThatWritesNothingReportsFailure)
{
    EXPECT_FALSE(KTUtils::saveLastScreenShot((m_java->getTemporaryFolder() + "x.png").c_str(), false, false))
        << "no screenshot";
    // From here on a screenshot exists, so each failure below has a cause of its own: a folder
    // that saving doesn't create, an extension it doesn't write, a null path.
    ASSERT_NE(captureRed(), nullptr);
    const std::string missingFolder = m_java->getTemporaryFolder() + "no/such/folder/x.png";
    EXPECT_FALSE(KTUtils::saveLastScreenShot(missingFolder.c_str(), false, false));
    EXPECT_FALSE(KTUtils::saveLastScreenShot((m_java->getTemporaryFolder() + "x.bmp").c_str(), false, false));
    EXPECT_FALSE(KTUtils::saveLastScreenShot(nullptr, false, false));

    // The overload that builds its own path reports failure with an empty string instead of the
    // path.
    m_java->setAnswer(JavaAction::kTemporaryFolder, m_java->getTemporaryFolder() + "missing/");
    EXPECT_EQ(KTUtils::saveLastScreenShot(true, false), "");
    // An empty folder also counts as a failure; the bare file name is not used as a relative path.
    m_java->setAnswer(JavaAction::kTemporaryFolder, "");
    EXPECT_EQ(KTUtils::saveLastScreenShot(true, false), "");
}

TEST_F(CaptureTest, ScreenshotFromAFileIsCopiedOrReEncoded)
{
    const std::string source = m_java->getTemporaryFolder() + "photo.png";
    const uint8_t rgba[] = {0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(Image::createWithRawData(2, 1, rgba)->saveToFile(source));
    engine::Texture2D* texture = KTUtils::captureScreenFromFile(source.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(KTUtils::getLastScreenShotTexture(), texture);
    // A picture taken from a file leaves only a texture and no image, so saving has to go back to
    // the source file.
    EXPECT_EQ(KTUtils::getLastScreenShotImage(), nullptr);

    const std::string copy = m_java->getTemporaryFolder() + "copy.png";
    ASSERT_TRUE(KTUtils::saveLastScreenShot(copy.c_str(), false, false));
    // Equal bytes show that the file was copied and not decoded and encoded again.
    EXPECT_EQ(bytesOf(copy), bytesOf(source));

    const std::string jpeg = m_java->getTemporaryFolder() + "photo.jpg";
    // Asking for a JPEG rules out the plain copy. The leading ff below shows that the PNG source
    // was re-encoded.
    ASSERT_TRUE(KTUtils::saveLastScreenShot(jpeg.c_str(), true, false));
    const std::vector<char> bytes = bytesOf(jpeg);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xffu);

    EXPECT_FALSE(KTUtils::saveLastScreenShot((m_java->getTemporaryFolder() + "no/x.png").c_str(), false, false));

    KTUtils::releaseLastScreenShot();
    // This texture is cached under the path of its file, not under the fixed capture key, and
    // releasing has to remove that entry too.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(source), nullptr);
    EXPECT_EQ(KTUtils::captureScreenFromFile("no/such/picture.png"), nullptr);
    EXPECT_EQ(KTUtils::getLastScreenShotTexture(), nullptr);
}

// ---------------------------------------------------------------------------------------
class AlbumTest : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        // The time zone belongs to the whole process, so the old value is kept for TearDown(). It
        // is copied before setenv(), which may invalidate the pointer from getenv().
        const char* zone = std::getenv("TZ");
        // Keeps a variable that was not set apart from one set to an empty text; they are restored
        // differently.
        m_hadZone = zone != nullptr;
        if (zone) m_zone = zone;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ.
        tzset();
        engine::Clock::setMilliseconds(1714979289000); // 2024-05-06 07:08:09 UTC
    }
    void TearDown() override
    {
        if (m_hadZone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        CaptureTest::TearDown();
    }
    bool m_hadZone = false;
    std::string m_zone;
};

TEST_F(AlbumTest, PictureIsNamedByAlbumAndTimeThenAnnounced)
{
    ASSERT_NE(captureRed(), nullptr);
    // The answer has blanks before it, a line break after it and no closing slash. The expected
    // path shows that the bridge trims it and adds the slash.
    m_java->setAnswer(JavaAction::kAlbumFolder, "  " + m_java->getAlbumFolder() + "Mermaid\n");
    fs::create_directories(m_java->getAlbumFolder() + "Mermaid");
    // The requests are checked by index below, so those made so far must not count.
    m_java->clearRequests();

    // The slash is dropped from the file name, giving "Mermaid", while the request for the folder
    // passes the name on unchanged.
    KTUtils::saveLastScreenShotToSystemAlbum("Mer/maid", true, false);
    const std::string expected = m_java->getAlbumFolder() + "Mermaid/Mermaid20240506070809.jpg";
    EXPECT_TRUE(fs::exists(expected));
    // The order matters: ask for the folder (5), write the file, hand over its path (17), then
    // report the save (34).
    ASSERT_EQ(m_java->getRequests().size(), 3u);
    EXPECT_EQ(m_java->getRequests()[0].code, 5);
    EXPECT_EQ(m_java->getRequests()[0].text, "Mer/maid");
    EXPECT_EQ(m_java->getRequests()[1].code, 17);
    EXPECT_EQ(m_java->getRequests()[1].text, expected);
    EXPECT_EQ(m_java->getRequests()[2].code, 34);
    EXPECT_EQ(m_java->getAlbumPictures(), (std::vector<std::string>{expected}));
    EXPECT_EQ(KTUtils::getSystemYMD(), "20240506");

    // The clock stands still, so the second file has the same time in its name and differs only in
    // its extension.
    KTUtils::saveLastScreenShotToSystemAlbum("Mermaid", false, false);
    EXPECT_TRUE(fs::exists(m_java->getAlbumFolder() + "Mermaid/Mermaid20240506070809.png"));
}

TEST_F(AlbumTest, NothingIsAnnouncedWhenNothingWasWritten)
{
    struct Case {
        const char* name;
        std::string folder;
        bool capture;
    };
    const Case cases[] = {
        {"no album folder", "", true},
        {"folder missing", m_java->getAlbumFolder() + "not/there", true},
        {"no screenshot", m_java->getAlbumFolder(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A screenshot left over from the row before would spoil the row that needs none.
        KTUtils::releaseLastScreenShot();
        if (c.capture) {
            ASSERT_NE(captureRed(), nullptr);
        }
        m_java->setAnswer(JavaAction::kAlbumFolder, c.folder);
        // Comes after the preparations, so the counts below cover only this one save.
        m_java->clearRequests();
        KTUtils::saveLastScreenShotToSystemAlbum("Mermaid", true, false);
        EXPECT_EQ(m_java->countRequests(JavaAction::kAlbumPicture), 0u);
        EXPECT_EQ(m_java->countRequests(JavaAction::kAlbumSaved), 0u);
    }
    EXPECT_TRUE(m_java->getAlbumPictures().empty());
}

} // namespace
