#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "tests/support/TestStage.h"

namespace engine {
class Image;
class Scene;
class Texture2D;
} // namespace engine

namespace drawtest {

// Colours of the test pictures.
inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kGreen{0, 255, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
inline constexpr engine::Color4B kBlack{0, 0, 0, 255};
inline constexpr engine::Color4B kClear{0, 0, 0, 0};

// A texture from pixels listed top row first (as a decoded picture), nearest filtering, with
// the premultiplied flag as given (the bytes are taken as they are). Autoreleased.
engine::Texture2D* makeTexture(int width, int height, const std::vector<engine::Color4B>& topFirst,
                               bool premultiplied = false);
// 8 x 8: top-left red, top-right green, bottom-left blue, bottom-right white (4 x 4 each).
engine::Texture2D* quadrantTexture();

// The pixel at x from the left, y from the bottom, of an image stored top row first.
engine::Color4B pixelUp(const engine::Image* image, int x, int y);
// Every pixel of `rect` (x from the left, y from the bottom) within `tolerance` of `expected`.
::testing::AssertionResult regionIs(const engine::Image* image, const engine::Rect& rect,
                                    const engine::Color4B& expected, int tolerance = 3);
::testing::AssertionResult near(const engine::Color4B& actual, const engine::Color4B& expected,
                                int tolerance = 3);

// A drawing test stage: frames of `width` x `height` pixels drawn onto the screen, the design
// size equal to the frame (one unit, one pixel), a running scene to add nodes to, cleared to
// black. Skips the test when the machine has no GL.
class DrawFixture : public ::testing::Test {
protected:
    explicit DrawFixture(int width = 64, int height = 64) : m_width(width), m_height(height) {}
    void SetUp() override;
    void TearDown() override;

    // Steps one frame and returns it (autoreleased, top row first, alpha 255 as on a screen).
    engine::Image* drawFrame();

    int m_width;
    int m_height;
    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr; // running; owned by the director
};

} // namespace drawtest
