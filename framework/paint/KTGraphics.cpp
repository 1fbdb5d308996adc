/*
 * Reads, writes and compares single pixels, scales colour channels by alpha and back, and
 * flood-fills a region row by row. Pixel access goes through one bounds test and one offset
 * calculation, which the fill uses as well. The fill keeps a stack of seeds: it pops one, colours
 * the horizontal run around it, then scans the rows below and above that run for new seeds, until
 * the stack is empty. No state outlives a call; the image buffer itself records which pixels are
 * done.
 */
#include "framework/paint/KTGraphics.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/Image.h"

namespace {

// Guards each pixel access. Besides the coordinates it requires a buffer long enough for four
// bytes per pixel of the whole image, so an image with a shorter format fails for every point. The
// cast to size_t comes before the multiplication, so large dimensions are not multiplied as int.
bool inside(const engine::Image* image, int x, int y)
{
    return image && x >= 0 && y >= 0 && x < image->getWidth() && y < image->getHeight() &&
           image->getDataLength() >=
               static_cast<size_t>(image->getWidth()) * image->getHeight() * 4;
}

size_t offsetOf(const engine::Image* image, int x, int y)
{
    return (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth()) * 4;
}

} // namespace

void KTGraphics::getPointColor(const engine::Image* image, int x, int y, engine::Color4B& out)
{
    if (!inside(image, x, y)) {
        out = engine::Color4B(0, 0, 0, 0);
        return;
    }
    const uint8_t* p = image->getData() + offsetOf(image, x, y);
    out = engine::Color4B(p[0], p[1], p[2], p[3]);
}

void KTGraphics::setPointColor(engine::Image* image, int x, int y, const engine::Color4B& color)
{
    if (!inside(image, x, y)) return;
    uint8_t* p = image->getData() + offsetOf(image, x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

engine::Color4B KTGraphics::getImagePointColor(const engine::Image* image, int x, int y)
{
    engine::Color4B color;
    getPointColor(image, x, y, color);
    return color;
}

void KTGraphics::getImagePointColor(const engine::Image* image, int x, int y, engine::Color4B& out)
{
    getPointColor(image, x, y, out);
}

void KTGraphics::setImagePointColor(engine::Image* image, int x, int y,
                                    const engine::Color4B& color)
{
    setPointColor(image, x, y, color);
}

// The four differences share one budget: (10, 20, 30, 255) against (12, 19, 30, 250) gives 2 + 1 +
// 0 + 5 = 8, which matches at tolerance 8 but not at 7. An empty list matches nothing, and neither
// does a negative tolerance.
bool KTGraphics::ccc4BEqual(const engine::Color4B& color,
                            const std::vector<engine::Color4B>& colors, int tolerance)
{
    for (const engine::Color4B& c : colors) {
        const int difference = std::abs(color.r - c.r) + std::abs(color.g - c.g) +
                               std::abs(color.b - c.b) + std::abs(color.a - c.a);
        if (difference <= tolerance) return true;
    }
    return false;
}

void KTGraphics::blendAlpha(engine::Image* image)
{
    if (!image) return;
    uint8_t* p = image->getData();
    // Testing i + 3 leaves the bytes of an incomplete last pixel alone, and cannot wrap below zero
    // on a very short buffer as length - 3 could.
    for (size_t i = 0; i + 3 < image->getDataLength(); i += 4) {
        const unsigned a = p[i + 3];
        for (size_t c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>(p[i + c] * a / 255);
    }
}

void KTGraphics::unblendAlpha(engine::Image* image)
{
    if (!image) return;
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataLength(); i += 4) {
        const unsigned a = p[i + 3];
        // Truncation makes the round trip lossy: 100 at alpha 200 is premultiplied to 78, and 78 *
        // 255 / 200 comes back as 99.
        for (size_t c = 0; c < 3; ++c) {
            // Alpha 0 holds no colour; a channel above alpha (added light) stays at most 255.
            p[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, p[i + c] * 255u / a));
        }
    }
}

// ---------------------------------------------------------------------------------------------
bool KTGraphics::isFillable(const engine::Color4B& color, const engine::Color4B& fill,
                            const std::vector<engine::Color4B>& boundaries, int tolerance)
{
    // This test makes the fill end: a coloured pixel stops being fillable, so no pixel is coloured
    // twice.
    if (color == fill) return false;
    return !ccc4BEqual(color, boundaries, tolerance);
}

void KTGraphics::fillLine(engine::Image* image, int x, int y, const engine::Color4B& fill,
                          const std::vector<engine::Color4B>& boundaries, int tolerance,
                          int& rightCount, int& leftCount)
{
    rightCount = 0;
    leftCount = 0;
    const int width = image->getWidth();
    for (int i = x; i < width; ++i) {
        if (!isFillable(getImagePointColor(image, i, y), fill, boundaries, tolerance)) break;
        setPointColor(image, i, y, fill);
        ++rightCount;
    }
    // Pixel x belongs to the rightward pass, so this one starts beside it. It runs even when the
    // first pass coloured nothing, which searchNewSeed relies on for seeds placed just past a run.
    for (int i = x - 1; i >= 0; --i) {
        if (!isFillable(getImagePointColor(image, i, y), fill, boundaries, tolerance)) break;
        setPointColor(image, i, y, fill);
        ++leftCount;
    }
}

void KTGraphics::searchNewSeed(const engine::Image* image, int left, int right, int y,
                               const engine::Color4B& fill,
                               const std::vector<engine::Color4B>& boundaries, int tolerance,
                               std::vector<engine::Vec2>& seeds)
{
    if (y < 0 || y >= image->getHeight()) return;
    bool inRun = false;
    for (int x = left; x <= right; ++x) {
        const bool fillable =
            isFillable(getImagePointColor(image, x, y), fill, boundaries, tolerance);
        if (fillable) {
            inRun = true;
        } else if (inRun) {
            // The seed is the first unfillable pixel after the run. For fillable pixels 4 to 6 it
            // is x = 7: fillLine then counts 0 to the right and colours 6, 5, 4 and onwards to the
            // left.
            seeds.emplace_back(static_cast<float>(x), static_cast<float>(y));
            inRun = false;
        }
    }
    // A run still open at the end of the range is seeded on its own last pixel, so fillLine can
    // also follow it to the right beyond the range.
    if (inRun) seeds.emplace_back(static_cast<float>(right), static_cast<float>(y));
}

void KTGraphics::fillColor(engine::Image* image, const engine::Vec2& seed,
                           const engine::Color4B& fill,
                           const std::vector<engine::Color4B>& boundaries, int tolerance)
{
    // Testing pixel (0, 0) checks the buffer length for the whole image. fillLine and
    // searchNewSeed use the image without a null check, so this has to come first.
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || !inside(image, 0, 0)) return;
    const int width = image->getWidth();
    const int height = image->getHeight();
    std::vector<engine::Vec2> seeds;
    seeds.emplace_back(static_cast<float>(std::clamp(static_cast<int>(seed.x), 0, width - 1)),
                       static_cast<float>(std::clamp(static_cast<int>(seed.y), 0, height - 1)));
    while (!seeds.empty()) {
        const engine::Vec2 at = seeds.back();
        seeds.pop_back();
        const auto x = static_cast<int>(at.x);
        const auto y = static_cast<int>(at.y);
        int rightCount = 0;
        int leftCount = 0;
        fillLine(image, x, y, fill, boundaries, tolerance, rightCount, leftCount);
        // An earlier seed may already have coloured this run, as two spans can reach it from
        // different sides. Such a seed finds nothing and is dropped.
        if (rightCount == 0 && leftCount == 0) continue;
        // The span covers just the coloured pixels: x = 7 with 3 on the left and 0 on the right
        // gives 4 to 6. Searching exactly this range in the neighbouring rows spreads the fill
        // across shared edges, not diagonally.
        const int left = x - leftCount;
        const int right = std::min(width - 1, x + rightCount - 1);
        searchNewSeed(image, left, right, y + 1, fill, boundaries, tolerance, seeds);
        searchNewSeed(image, left, right, y - 1, fill, boundaries, tolerance, seeds);
    }
}

void KTGraphics::fillColor(engine::Image* image, const engine::Vec2& seed,
                           const engine::Color4B& fill, const engine::Color4B& boundary,
                           int tolerance)
{
    fillColor(image, seed, fill, std::vector<engine::Color4B>{boundary}, tolerance);
}
