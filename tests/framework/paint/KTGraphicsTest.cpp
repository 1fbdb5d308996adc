#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "framework/paint/KTGraphics.h"

namespace {

using engine::Color4B;
using engine::Image;
using engine::Vec2;

// The images of a test are autoreleased; the pool is emptied after each.
class KTGraphicsPixels : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

Image* imageOf(int width, int height, const Color4B& color)
{
    Image* image = Image::createWithRawData(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            KTGraphics::setPointColor(image, x, y, color);
    return image;
}

TEST_F(KTGraphicsPixels, PixelAccessOutsideTheImageReadsClearAndWritesNothing)
{
    Image* image = imageOf(4, 3, Color4B(1, 2, 3, 4));
    KTGraphics::setPointColor(image, 3, 2, Color4B(9, 8, 7, 6));
    EXPECT_EQ(KTGraphics::getImagePointColor(image, 3, 2), Color4B(9, 8, 7, 6));
    EXPECT_EQ(image->getData()[(3 + 2 * 4) * 4], 9);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {100000, 5}}) {
        EXPECT_EQ(KTGraphics::getImagePointColor(image, x, y), Color4B(0, 0, 0, 0));
        KTGraphics::setImagePointColor(image, x, y, Color4B(255, 255, 255, 255));
    }
    for (size_t i = 0; i < image->getDataLength(); ++i)
        EXPECT_NE(image->getData()[i], 255);
    EXPECT_EQ(KTGraphics::getImagePointColor(nullptr, 0, 0), Color4B(0, 0, 0, 0));
}

TEST_F(KTGraphicsPixels, ColourCompareSumsTheChannelDifferences)
{
    const std::vector<Color4B> list = {Color4B(10, 10, 10, 255), Color4B(200, 0, 0, 255)};
    EXPECT_TRUE(KTGraphics::ccc4BEqual(Color4B(12, 9, 10, 255), list, 3));
    EXPECT_FALSE(KTGraphics::ccc4BEqual(Color4B(12, 8, 10, 255), list, 3));
    EXPECT_TRUE(KTGraphics::ccc4BEqual(Color4B(200, 0, 0, 250), list, 5));
    EXPECT_FALSE(KTGraphics::ccc4BEqual(Color4B(200, 0, 0, 250), {}, 1000));
}

TEST_F(KTGraphicsPixels, BlendAndUnblendAlpha)
{
    struct Case {
        Color4B straight, premultiplied, back;
    };
    const std::vector<Case> cases = {
        {{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {{200, 100, 50, 128}, {100, 50, 25, 128}, {199, 99, 49, 128}},
        {{90, 90, 90, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, // no alpha: transparent black
    };
    for (const Case& c : cases) {
        Image* image = imageOf(1, 1, c.straight);
        KTGraphics::blendAlpha(image);
        EXPECT_EQ(KTGraphics::getImagePointColor(image, 0, 0), c.premultiplied);
        KTGraphics::unblendAlpha(image);
        EXPECT_EQ(KTGraphics::getImagePointColor(image, 0, 0), c.back);
    }
    // Alpha 0 with colour (added light) and channels above alpha stay in range.
    Image* image = imageOf(2, 1, Color4B(80, 40, 20, 0));
    KTGraphics::setPointColor(image, 1, 0, Color4B(255, 100, 60, 64));
    KTGraphics::unblendAlpha(image);
    EXPECT_EQ(KTGraphics::getImagePointColor(image, 0, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(KTGraphics::getImagePointColor(image, 1, 0), Color4B(255, 255, 239, 64));
}

// A ring of boundary colour (within the tolerance) keeps the fill inside; the outside is
// untouched. A pixel off the boundary by more than the tolerance lets the fill through.
TEST_F(KTGraphicsPixels, FloodFillStopsAtTheBoundaryWithinTheTolerance)
{
    const Color4B white(255, 255, 255, 255);
    const Color4B black(0, 0, 0, 255);
    const Color4B nearBlack(3, 2, 0, 255);
    const Color4B fill(255, 0, 0, 255);
    Image* image = imageOf(12, 10, white);
    // Ring: x 2..9, y 2..7, in two shades of (almost) black.
    for (int x = 2; x <= 9; ++x) {
        KTGraphics::setPointColor(image, x, 2, black);
        KTGraphics::setPointColor(image, x, 7, nearBlack);
    }
    for (int y = 2; y <= 7; ++y) {
        KTGraphics::setPointColor(image, 2, y, nearBlack);
        KTGraphics::setPointColor(image, 9, y, black);
    }
    KTGraphics::setPointColor(image, 5, 5, black); // an island inside stays
    KTGraphics::fillColor(image, Vec2(4, 4), fill, black, 5);
    int filled = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const Color4B c = KTGraphics::getImagePointColor(image, x, y);
            const bool inside = x > 2 && x < 9 && y > 2 && y < 7 && !(x == 5 && y == 5);
            if (inside) {
                EXPECT_EQ(c, fill) << x << ", " << y;
                ++filled;
            } else {
                EXPECT_NE(c, fill) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(filled, 6 * 4 - 1);

    // With a tolerance of 4 the near-black side (difference 5) is no boundary.
    Image* leaky = imageOf(12, 10, white);
    for (int y = 0; y < 10; ++y)
        KTGraphics::setPointColor(leaky, 6, y, nearBlack);
    KTGraphics::fillColor(leaky, Vec2(1, 1), fill, {black}, 4);
    EXPECT_EQ(KTGraphics::getImagePointColor(leaky, 11, 9), fill);
    // A seed outside the image is clamped into it.
    Image* clamped = imageOf(4, 4, white);
    KTGraphics::fillColor(clamped, Vec2(-20, 50), fill, black, 0);
    EXPECT_EQ(KTGraphics::getImagePointColor(clamped, 3, 3), fill);
}

} // namespace
