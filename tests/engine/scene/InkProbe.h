#pragma once

#include <algorithm>
#include <functional>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "tests/engine/render/RenderTestStage.h"

namespace scene_test {

// What a drawing left on the black test screen: pixels brighter than a threshold ("ink").
struct Ink {
    int count = 0;
    int minX = 0, maxX = -1; // pixel columns, inclusive
    int minY = 0, maxY = -1; // pixel rows, GL order (0 at the bottom), inclusive
    double sumX = 0.0;
    double sumY = 0.0;

    [[nodiscard]] bool empty() const { return count == 0; }
    [[nodiscard]] float midX() const { return (minX + maxX + 1) * 0.5f; }
    [[nodiscard]] float centroidX() const
    {
        return count ? static_cast<float>(sumX / count) + 0.5f : 0.0f;
    }
    [[nodiscard]] float centroidY() const
    {
        return count ? static_cast<float>(sumY / count) + 0.5f : 0.0f;
    }
    [[nodiscard]] int width() const { return count ? maxX - minX + 1 : 0; }
    [[nodiscard]] int height() const { return count ? maxY - minY + 1 : 0; }
};

// Draws nodes on the shared 64 x 64 screen (one unit per pixel) and reads the ink back.
class InkFixture : public rendertest::RenderFixture {
protected:
    // Clears the screen, then visits and draws `node` as the root of a drawing.
    void drawAlone(engine::Node* node)
    {
        m_renderer->clearScreen(m_background);
        node->visit(m_renderer.get(), engine::Mat4::IDENTITY, 0);
        m_renderer->render();
    }

    // Ink of the whole screen for which `accept` holds (default: any channel above 40).
    Ink readInk(const std::function<bool(const engine::Color4B&)>& accept = nullptr,
                const engine::Rect* within = nullptr) const
    {
        m_view->bindDefaultFramebuffer();
        engine::Image* image = engine::FrameBuffer::readPixels(0, 0, rendertest::kFrameSide,
                                                               rendertest::kFrameSide, false);
        Ink ink;
        if (!image) return ink;
        for (int y = 0; y < rendertest::kFrameSide; ++y) {
            for (int x = 0; x < rendertest::kFrameSide; ++x) {
                if (within && !within->containsPoint(engine::Vec2(x + 0.5f, y + 0.5f))) continue;
                const engine::Color4B c = rendertest::pixelOf(image, x, y);
                const bool isInk = accept ? accept(c) : std::max({c.r, c.g, c.b}) > 40;
                if (!isInk) continue;
                if (ink.count == 0) {
                    ink.minX = ink.maxX = x;
                    ink.minY = ink.maxY = y;
                }
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
                ink.sumX += x;
                ink.sumY += y;
                ++ink.count;
            }
        }
        return ink;
    }

    // Ink outside `box` grown by `margin` pixels on every side.
    int inkOutside(const engine::Rect& box, float margin) const
    {
        const engine::Rect grown(box.getMinX() - margin, box.getMinY() - margin,
                                 box.size.width + 2 * margin, box.size.height + 2 * margin);
        const Ink all = readInk();
        const Ink inside = readInk(nullptr, &grown);
        return all.count - inside.count;
    }
};

} // namespace scene_test
