#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "tests/framework/touch/PictureFixture.h"

namespace effects_test {

// A drawn 96 x 170 screen, the design area at 1/8: one design unit of 8 is one pixel. Effect
// sprites go at scale 8 with their bottom-left corner on a multiple of 8, so each texel of
// their picture covers one screen pixel.
class EffectDrawing : public touchtest::PictureFixture {
protected:
    static constexpr float kScale = 8.0f;

    [[nodiscard]] int stageWidth() const override { return 96; }
    [[nodiscard]] int stageHeight() const override { return 170; }
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }

    // Puts `node` with its bottom-left corner at texel column `column`, row `row` of the
    // screen (from the bottom left), texels the size of screen pixels.
    void place(engine::Node* node, int column, int row)
    {
        node->setAnchorPoint(engine::Vec2::ZERO);
        node->setScale(kScale);
        node->setPosition(engine::Vec2(column * kScale, row * kScale + kOriginY));
        m_scene->addChild(node);
    }

    // The screen pixel at column `column`, row `row` from the bottom left, as drawn by a new
    // frame.
    engine::Color4B pixel(int column, int row)
    {
        if (!m_drawn) {
            stage().stepFrame();
            m_drawn = true;
        }
        engine::Image* screen = stage().captureScreen();
        if (!screen) return engine::Color4B(1, 2, 3, 4);
        const int y = screen->getHeight() - 1 - row;
        const uint8_t* p =
            screen->getData() +
            (static_cast<size_t>(y) * screen->getWidth() + static_cast<size_t>(column)) * 4;
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
    // The next pixel() draws a new frame.
    void redraw() { m_drawn = false; }

    static ::testing::AssertionResult near(const engine::Color4B& actual,
                                           const engine::Color4B& expected, int tolerance = 3)
    {
        const int d[3] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b};
        for (int v : d) {
            if (std::abs(v) > tolerance)
                return ::testing::AssertionFailure()
                       << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                       << ") wanted (" << int(expected.r) << "," << int(expected.g) << ","
                       << int(expected.b) << ")";
        }
        return ::testing::AssertionSuccess();
    }

private:
    // The 170 rows show 1360 of the 1363 design units: the view starts 1.5 units up.
    static constexpr float kOriginY = 1.5f;
    bool m_drawn = false;
};

} // namespace effects_test
