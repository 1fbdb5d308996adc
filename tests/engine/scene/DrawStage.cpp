/*
 * Builds small textures from listed colours, steps a test stage by one frame and compares the
 * captured pixels with expected colours. Pictures are stored top row first while the checks count
 * y from the bottom, and pixelUp is where the two meet. regionIs walks a rectangle through pixelUp
 * and near, and stops at the first pixel that differs. drawFrame needs the stage that SetUp makes,
 * and the design size is set before the scene starts to run.
 */
#include "tests/engine/scene/DrawStage.h"

#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"

namespace drawtest {

using engine::Color4B;
using engine::Image;

engine::Texture2D* makeTexture(int width, int height, const std::vector<Color4B>& topFirst,
                               bool premultiplied)
{
    // Only the pointer to these bytes goes on to the image, so topFirst has to hold width * height
    // colours.
    std::vector<uint8_t> rgba;
    rgba.reserve(topFirst.size() * 4);
    for (const Color4B& c : topFirst) {
        rgba.push_back(c.r);
        rgba.push_back(c.g);
        rgba.push_back(c.b);
        rgba.push_back(c.a);
    }
    Image* image = Image::createWithRawData(width, height, rgba.data(), premultiplied);
    engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
    if (texture) texture->setAliasTexParameters();
    return texture;
}

engine::Texture2D* quadrantTexture()
{
    std::vector<Color4B> pixels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool top = y < 4;
            const bool left = x < 4;
            pixels.push_back(top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite));
        }
    }
    return makeTexture(8, 8, pixels);
}

Color4B pixelUp(const Image* image, int x, int y)
{
    if (!image) return kClear;
    // Row 0 is the top one: in an image 64 high, y = 0 reads row 63. getPixel gives red in the
    // highest byte and alpha in the lowest.
    const uint32_t p = image->getPixel(x, image->getHeight() - 1 - y);
    return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance)
{
    // The channels widen to int here, so one that is too dark gives a negative difference instead
    // of wrapping round.
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                      actual.a - expected.a};
    for (int v : d) {
        if (std::abs(v) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                   << "," << int(actual.a) << ") wanted (" << int(expected.r) << ","
                   << int(expected.g) << "," << int(expected.b) << "," << int(expected.a)
                   << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult regionIs(const Image* image, const engine::Rect& rect,
                                    const Color4B& expected, int tolerance)
{
    if (!image) return ::testing::AssertionFailure() << "no image";
    const int x0 = static_cast<int>(rect.getMinX());
    const int y0 = static_cast<int>(rect.getMinY());
    const int x1 = static_cast<int>(rect.getMaxX());
    const int y1 = static_cast<int>(rect.getMaxY());
    // The right and top edges are exclusive: Rect(0, 52, 64, 12) ends at x 64 and y 64 and still
    // fits a 64 x 64 image.
    if (x0 < 0 || y0 < 0 || x1 > image->getWidth() || y1 > image->getHeight())
        return ::testing::AssertionFailure() << "region outside the image";
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ::testing::AssertionResult result = near(pixelUp(image, x, y), expected, tolerance);
            if (!result) return result << " at (" << x << "," << y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

void DrawFixture::SetUp()
{
    m_stage = std::make_unique<test::TestStage>(m_width, m_height, test::TestStage::Drawing::On);
    engine::Director* director = engine::Director::getInstance();
    // The skip leaves SetUp with m_scene still null; the test body does not run then, but TearDown
    // does.
    if (!director->getOpenGLView()) GTEST_SKIP() << "no GL on this machine";
    director->setDesignResolutionSize(static_cast<float>(m_width), static_cast<float>(m_height),
                                      engine::ResolutionPolicy::NoBorder);
    m_scene = m_stage->runScene(engine::Scene::create());
}

void DrawFixture::TearDown()
{
    m_scene = nullptr;
    m_stage.reset();
}

Image* DrawFixture::drawFrame()
{
    m_stage->stepFrame();
    Image* frame = m_stage->captureScreen();
    if (!frame) return nullptr;
    // A screen shows no alpha; what blending left there is not part of the picture.
    uint8_t* data = frame->getData();
    // Byte 3 is the alpha of the first pixel, and each pixel takes four bytes.
    for (size_t i = 3; i < frame->getDataLength(); i += 4)
        data[i] = 255;
    return frame;
}

} // namespace drawtest
