/*
 * Gives renderer tests a screen to draw on and ways to judge the result. RenderFixture::SetUp
 * takes the shared headless view, aims a new Renderer at its framebuffer and clears it; tests then
 * queue quads through addQuad, render, and read pixels back through screenPixel or regionIs. The
 * view outlives the single tests, so its size, current context and cached GL state are set up
 * again before each one.
 */
#include "tests/engine/render/RenderTestStage.h"

#include <cstdlib>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Image.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Texture2D.h"

namespace rendertest {

using namespace engine;

GLViewHeadless* sharedView()
{
    // The lambda runs on the first call alone; if no view can be made then, null is kept and later
    // calls do not try again.
    static GLViewHeadless* s_view = [] {
        GLViewHeadless* view = GLViewHeadless::create(kFrameSide, kFrameSide);
        if (view) view->retain(); // kept for the whole test program
        return view;
    }();
    // A test may have resized the view, while the fixture's viewport and read-back count on 64 x
    // 64.
    if (s_view && s_view->getFrameSize() != Size(kFrameSide, kFrameSide))
        (void)s_view->setFrameSize(kFrameSide, kFrameSide);
    if (s_view) (void)s_view->makeCurrent();
    return s_view;
}

LogCapture::LogCapture()
{
    setLogHook([this](const std::string& text) { m_lines.push_back(text); });
    setLogToStandardError(false);
}

LogCapture::~LogCapture()
{
    // The hook holds this object's address, so it must go before m_lines does. An empty hook is
    // set, not the previous one, so a capture that ends inside another also ends the outer one's
    // collecting.
    setLogHook({});
    setLogToStandardError(true);
}

size_t LogCapture::countContaining(const std::string& text) const
{
    size_t count = 0;
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

V3F_C4B_T2F_Quad makeQuad(const Rect& rect, const Color4B& color)
{
    V3F_C4B_T2F_Quad quad;
    const float x0 = rect.getMinX(), x1 = rect.getMaxX();
    const float y0 = rect.getMinY(), y1 = rect.getMaxY();
    quad.tl = {{x0, y1, 0.0f}, color, {0.0f, 1.0f}};
    quad.bl = {{x0, y0, 0.0f}, color, {0.0f, 0.0f}};
    quad.tr = {{x1, y1, 0.0f}, color, {1.0f, 1.0f}};
    quad.br = {{x1, y0, 0.0f}, color, {1.0f, 0.0f}};
    return quad;
}

Texture2D* solidTexture(const Color4B& color, int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r;
        rgba[i + 1] = color.g;
        rgba[i + 2] = color.b;
        rgba[i + 3] = color.a;
    }
    return Texture2D::createWithData(rgba.data(), width, height);
}

Color4B pixelOf(const Image* image, int x, int y)
{
    const uint32_t p = image->getPixel(x, y);
    // Red sits in the top byte: 0xFF000080 becomes (255, 0, 0, 128).
    return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected, int tolerance)
{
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

void RenderFixture::SetUp()
{
    m_view = sharedView();
    ASSERT_NE(m_view, nullptr) << "no headless GL context";
    // Earlier tests may have changed GL directly, and a cache with stale values would skip calls
    // that are needed.
    GLStateCache::getInstance()->invalidate();
    m_renderer = std::make_unique<Renderer>();
    RenderTarget screen;
    screen.framebuffer = m_view->getDefaultFramebuffer();
    screen.viewport = Rect(0.0f, 0.0f, kFrameSide, kFrameSide);
    screen.projection = Renderer::makeProjection(Size(kFrameSide, kFrameSide));
    m_renderer->setScreenTarget(screen);
    m_renderer->clearScreen(m_background);
}

void RenderFixture::TearDown()
{
    // The renderer goes first, since commands still queued in it may name textures and states that
    // the pool releases next.
    m_renderer.reset();
    AutoreleasePool::getInstance()->clear();
}

void RenderFixture::addQuad(const Rect& rect, Texture2D* texture, float globalZ,
                            const BlendFunc& blend, ProgramState* state, const Color4B& color)
{
    // Both locals are gone by the time render() runs, so the tests rely on addCommand keeping no
    // pointer to them.
    const V3F_C4B_T2F_Quad quad = makeQuad(rect, color);
    QuadCommand command;
    command.init(globalZ, texture, state, blend, &quad, 1, Mat4::IDENTITY, 0);
    m_renderer->addCommand(command);
}

Color4B RenderFixture::screenPixel(int x, int y) const
{
    m_view->bindDefaultFramebuffer();
    Image* image = FrameBuffer::readPixels(x, y, 1, 1, false);
    // A failed read looks like a transparent pixel, so compare with an opaque colour to notice it.
    return image ? pixelOf(image, 0, 0) : Color4B::TRANSPARENT;
}

::testing::AssertionResult RenderFixture::regionIs(const Rect& rect, const Color4B& expected,
                                                   int tolerance) const
{
    const int x0 = static_cast<int>(rect.getMinX());
    const int y0 = static_cast<int>(rect.getMinY());
    const int w = static_cast<int>(rect.size.width);
    const int h = static_cast<int>(rect.size.height);
    m_view->bindDefaultFramebuffer();
    Image* image = FrameBuffer::readPixels(x0, y0, w, h, false);
    if (!image) return ::testing::AssertionFailure() << "no pixels read";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ::testing::AssertionResult near = colorNear(pixelOf(image, x, y), expected, tolerance);
            // Row 0 of the image is the lowest row, y0, so adding the loop counters gives GL
            // screen coordinates.
            if (!near) return near << " at (" << x0 + x << "," << y0 + y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace rendertest
