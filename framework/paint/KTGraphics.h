#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Image;
}

// Pixel tools on RGBA images (4 bytes a pixel, rows one after the other, pixel (x, y) at
// byte (x + y * width) * 4): pixel access, colour comparison, premultiplying and its
// inverse, and a scan-line flood fill. Points outside the image read as transparent black
// and are never written.
class KTGraphics {
public:
    KTGraphics() = delete;

    static void getPointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static void setPointColor(engine::Image* image, int x, int y, const engine::Color4B& color);
    [[nodiscard]] static engine::Color4B getImagePointColor(const engine::Image* image, int x,
                                                            int y);
    static void getImagePointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static void setImagePointColor(engine::Image* image, int x, int y,
                                   const engine::Color4B& color);

    // True when some colour of the list differs from `color` by at most `tolerance`, summed
    // over the absolute differences of R, G, B and A.
    [[nodiscard]] static bool ccc4BEqual(const engine::Color4B& color,
                                         const std::vector<engine::Color4B>& colors, int tolerance);

    // R, G, B times A / 255 (truncated).
    static void blendAlpha(engine::Image* image);
    // R, G, B divided by A / 255 (truncated, at most 255); alpha 0 gives transparent black.
    static void unblendAlpha(engine::Image* image);

    // Fills the region around `seed` (clamped into the image) with `fill`, up to pixels
    // within `tolerance` of a boundary colour. Pixels already of the fill colour stop it too.
    static void fillColor(engine::Image* image, const engine::Vec2& seed,
                          const engine::Color4B& fill,
                          const std::vector<engine::Color4B>& boundaries, int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed,
                          const engine::Color4B& fill, const engine::Color4B& boundary,
                          int tolerance);

    // The steps of the fill. fillLine fills row y from x rightwards and from x - 1 leftwards
    // up to the first unfillable pixel, giving the count filled on each side.
    static void fillLine(engine::Image* image, int x, int y, const engine::Color4B& fill,
                         const std::vector<engine::Color4B>& boundaries, int tolerance,
                         int& rightCount, int& leftCount);
    // Pushes one seed for every run of fillable pixels of row y within [left, right].
    static void searchNewSeed(const engine::Image* image, int left, int right, int y,
                              const engine::Color4B& fill,
                              const std::vector<engine::Color4B>& boundaries, int tolerance,
                              std::vector<engine::Vec2>& seeds);

    // Fillable: not the fill colour and not within the tolerance of a boundary colour.
    [[nodiscard]] static bool isFillable(const engine::Color4B& color, const engine::Color4B& fill,
                                         const std::vector<engine::Color4B>& boundaries,
                                         int tolerance);
};
