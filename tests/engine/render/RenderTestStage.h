#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"

namespace engine {
class GLViewHeadless;
class Image;
class ProgramState;
class Texture2D;
} // namespace engine

namespace rendertest {

constexpr int kFrameSide = 64; // the test screen: 64 x 64 pixels, one unit per pixel

// The one headless view of the test program, made on first use and kept; null without GL.
engine::GLViewHeadless* sharedView();

// Collects the diagnostic lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] size_t countContaining(const std::string& text) const;

private:
    std::vector<std::string> m_lines;
};

// A quad covering `rect` (units = pixels) with the whole texture and one vertex colour.
engine::V3F_C4B_T2F_Quad makeQuad(const engine::Rect& rect,
                                  const engine::Color4B& color = engine::Color4B::WHITE);

// A texture of one colour, stored as given; autoreleased.
engine::Texture2D* solidTexture(const engine::Color4B& color, int width = 4, int height = 4);

// Pixel of an image, x from the left, y from the first row.
engine::Color4B pixelOf(const engine::Image* image, int x, int y);

// Each channel within `tolerance`.
::testing::AssertionResult colorNear(const engine::Color4B& actual, const engine::Color4B& expected,
                                     int tolerance);

// A renderer drawing on the shared 64 x 64 screen, cleared to `background` at the start.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void addQuad(const engine::Rect& rect, engine::Texture2D* texture, float globalZ = 0.0f,
                 const engine::BlendFunc& blend = engine::BlendFunc::ALPHA_PREMULTIPLIED,
                 engine::ProgramState* state = nullptr,
                 const engine::Color4B& color = engine::Color4B::WHITE);
    // The screen pixel at (x, y), GL order: y = 0 is the bottom row.
    [[nodiscard]] engine::Color4B screenPixel(int x, int y) const;
    // Every screen pixel of the rectangle (GL order) near `expected`.
    [[nodiscard]] ::testing::AssertionResult
    regionIs(const engine::Rect& rect, const engine::Color4B& expected, int tolerance = 2) const;

    engine::Color4F m_background = engine::Color4F::BLACK;
    engine::GLViewHeadless* m_view = nullptr;
    std::unique_ptr<engine::Renderer> m_renderer;
};

} // namespace rendertest
