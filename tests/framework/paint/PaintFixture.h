#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPen.h"
#include "tests/framework/touch/PictureFixture.h"

namespace painttest {

// Brushes of the tests: a 2 x 2 opaque white square (a stamp at (x, y) covers the pixels
// x-1..x, y-1..y) and an 8 x 8 white square of alpha 128 (one stamp leaves alpha 128, two
// at one place about 192).
inline constexpr const char* kBrush = "paint/brush2.png";
inline constexpr const char* kHalfBrush = "paint/brush8half.png";
inline constexpr const char* kSecondBrush = "paint/brush2red.png";

// A drawing stage (96 x 170, the design area at 1/8) with the brush pictures; render
// textures are read back to look at what was painted. Immediate mode is switched off again
// after every test.
class PaintFixture : public touchtest::PictureFixture {
protected:
    [[nodiscard]] int stageWidth() const override { return 96; }
    [[nodiscard]] int stageHeight() const override { return 170; }
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }
    void SetUp() override
    {
        touchtest::PictureFixture::SetUp();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        writePicture(kBrush, engine::Color4B(255, 255, 255, 255), 2, 2);
        writePicture(kHalfBrush, engine::Color4B(255, 255, 255, 128), 8, 8);
        writePicture(kSecondBrush, engine::Color4B(255, 0, 0, 255), 2, 2);
    }
    void TearDown() override
    {
        KTCanvas::setUseRenderQueueMode(true);
        touchtest::PictureFixture::TearDown();
    }

    // A canvas of the size with a pen of `brush` (step 1, size 1).
    static KTCanvas* canvasWithPen(int width, int height, const char* brush = kBrush)
    {
        KTCanvas* canvas = KTCanvas::create(static_cast<float>(width), static_cast<float>(height));
        if (canvas) canvas->setPen(KTPen::create(brush));
        return canvas;
    }

    // The canvas's picture, top row first (autoreleased).
    static engine::Image* picture(KTCanvas* canvas)
    {
        engine::Image* image = canvas->getCanvasImageNew();
        if (image) image->autorelease();
        return image;
    }

    // The pixel at x from the left, y from the bottom, of an image stored top row first.
    static engine::Color4B pixelUp(const engine::Image* image, int x, int y)
    {
        const uint8_t* p = image->getData() +
                           (static_cast<size_t>(image->getHeight() - 1 - y) * image->getWidth() +
                            static_cast<size_t>(x)) *
                               4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Columns of row y (from the bottom) with any paint.
    static std::set<int> paintedColumns(const engine::Image* image, int y)
    {
        std::set<int> columns;
        for (int x = 0; x < image->getWidth(); ++x) {
            if (pixelUp(image, x, y).a > 0) columns.insert(x);
        }
        return columns;
    }

    // The columns 2 x 2 stamps at `xs` cover in a canvas `width` wide.
    static std::set<int> stampColumns(std::initializer_list<int> xs, int width)
    {
        std::set<int> columns;
        for (int x : xs) {
            for (int c : {x - 1, x}) {
                if (c >= 0 && c < width) columns.insert(c);
            }
        }
        return columns;
    }

    static int paintedPixels(const engine::Image* image)
    {
        int count = 0;
        for (size_t i = 3; i < image->getDataLength(); i += 4) {
            if (image->getData()[i] > 0) ++count;
        }
        return count;
    }
};

} // namespace painttest
