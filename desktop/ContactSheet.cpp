/*
 * Composes a sheet of labelled picture tiles on the CPU. The file path decodes each picture and
 * hands the list to compose, which sizes the sheet from the shot count, paints the background and
 * then draws one tile after another at the places the box functions give. All drawing goes through
 * a small canvas that writes into the caller's buffer. Pictures are passed by pointer, so they
 * have to outlive the composing.
 */
#include "desktop/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/render/FontFreeType.h"

using engine::Image;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kBackground{40, 40, 48};
constexpr Rgb kUnreadable{110, 20, 20};
constexpr Rgb kText{240, 240, 240};

// Draws into a buffer it does not own. Each pixel passes through blend, so boxes that reach over
// the edge need no clipping of their own there.
class Canvas {
public:
    Canvas(Image::Buffer& buffer, int width, int height) : m_buffer(buffer)
    {
        m_buffer.width = width;
        m_buffer.height = height;
        m_buffer.premultiplied = false;
        // The product is taken in size_t so that a large sheet does not overflow int. Filling with
        // 255 makes the sheet opaque from the start.
        m_buffer.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    }

    void fill(const ContactSheet::Box& box, Rgb colour)
    {
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) blend(x, y, colour, 255);
    }

    // Covers `x, y` with `colour` at `alpha` (0..255); outside the canvas nothing happens.
    void blend(int x, int y, Rgb colour, int alpha)
    {
        if (x < 0 || y < 0 || x >= m_buffer.width || y >= m_buffer.height) return;
        uint8_t* p = &m_buffer.rgba[(static_cast<size_t>(y) * m_buffer.width + x) * 4];
        // Adding 127 rounds to the nearest value: 240 at alpha 130 over 40 gives 36327 / 255 =
        // 142, where plain division would give 141.
        p[0] = static_cast<uint8_t>((colour.r * alpha + p[0] * (255 - alpha) + 127) / 255);
        p[1] = static_cast<uint8_t>((colour.g * alpha + p[1] * (255 - alpha) + 127) / 255);
        p[2] = static_cast<uint8_t>((colour.b * alpha + p[2] * (255 - alpha) + 127) / 255);
        p[3] = 255;
    }

    // The picture scaled to fit `box` (its shape kept, centred), each pixel the average of
    // the source pixels it covers.
    void drawFitted(const Image::Buffer& picture, const ContactSheet::Box& box)
    {
        if (picture.width <= 0 || picture.height <= 0) return;
        // The smaller ratio makes both sides fit. A 1920x1080 picture in a 180x320 box gets
        // 0.09375, so it becomes 180x101 and starts 109 pixels below the box's top.
        const double scale = std::min(static_cast<double>(box.width) / picture.width,
                                      static_cast<double>(box.height) / picture.height);
        // A very thin picture would round down to nothing, so at least one pixel is kept each way.
        const int width = std::max(1, static_cast<int>(picture.width * scale));
        const int height = std::max(1, static_cast<int>(picture.height * scale));
        const int left = box.x + (box.width - width) / 2;
        const int top = box.y + (box.height - height) / 2;
        for (int y = 0; y < height; ++y) {
            const int sy0 = static_cast<int>(y / scale);
            // The source rows under this row, at least one and none past the bottom. At scale
            // 0.09375 row 0 averages source rows 0 to 10 and row 1 begins at 10 again, so
            // neighbours share a partly covered row. When enlarging, the same source row serves
            // several rows.
            const int sy1 = std::clamp(static_cast<int>(std::ceil((y + 1) / scale)), sy0 + 1, picture.height);
            for (int x = 0; x < width; ++x) {
                const int sx0 = static_cast<int>(x / scale);
                const int sx1 = std::clamp(static_cast<int>(std::ceil((x + 1) / scale)), sx0 + 1, picture.width);
                drawAverage(picture, sx0, sy0, sx1, sy1, left + x, top + y);
            }
        }
    }

    // `text` in the strip, from its left edge, clipped to it.
    void drawText(engine::FontFreeType* font, const std::string& text, const ContactSheet::Box& box)
    {
        // With a descender below zero, this centres the text in the strip: for height 24, ascender
        // 14 and descender -4 the baseline is 17 down and the letters span 3 to 21.
        const float baseline = box.y + (box.height + font->getAscender() + font->getDescender()) * 0.5f;
        float pen = static_cast<float>(box.x + 4);
        char32_t previous = 0;
        // The loop goes byte by byte, so a letter that takes two bytes in UTF-8 shows as two
        // question marks.
        for (const char c : text) {
            // Names are plain file names; anything outside ASCII shows as '?'.
            const char32_t code = static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c) : U'?';
            // Zero stands for "no character yet": the first one has nothing to be kerned against.
            if (previous) pen += font->getKerning(previous, code);
            previous = code;
            const engine::FontFreeType::Glyph* glyph = font->getGlyph(code);
            if (!glyph) continue;
            const int originX = static_cast<int>(std::lround(pen)) + glyph->left;
            const int originY = static_cast<int>(std::lround(baseline)) - glyph->top;
            for (int gy = 0; gy < glyph->rows; ++gy) {
                for (int gx = 0; gx < glyph->width; ++gx) {
                    const int x = originX + gx;
                    const int y = originY + gy;
                    // blend clips to the whole sheet only; without this test a long name would run
                    // on into the next tile.
                    if (x >= box.x + box.width || y < box.y || y >= box.y + box.height) continue;
                    blend(x, y, kText, glyph->coverage[static_cast<size_t>(gy) * glyph->width + gx]);
                }
            }
            pen += glyph->advance;
            if (pen >= box.x + box.width) return;
        }
    }

private:
    // Expects straight alpha and a source block of at least one pixel, which drawFitted's clamping
    // provides.
    void drawAverage(const Image::Buffer& picture, int sx0, int sy0, int sx1, int sy1, int x, int y)
    {
        unsigned sum[4] = {0, 0, 0, 0};
        for (int sy = sy0; sy < sy1; ++sy) {
            for (int sx = sx0; sx < sx1; ++sx) {
                const uint8_t* s = &picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4];
                // Weighted by alpha, so transparent pixels lend no colour.
                for (int c = 0; c < 3; ++c) sum[c] += s[c] * s[3];
                sum[3] += s[3];
            }
        }
        const unsigned count = static_cast<unsigned>((sx1 - sx0) * (sy1 - sy0));
        // A fully transparent block leaves the background as it is, and the divisions by the alpha
        // sum below stay away from zero.
        if (sum[3] == 0) return;
        // Colour is divided by the alpha sum, cover by the pixel count: one opaque red and one
        // clear pixel give pure red at alpha 127, not a darkened red.
        const Rgb colour{static_cast<uint8_t>(sum[0] / sum[3]), static_cast<uint8_t>(sum[1] / sum[3]),
                         static_cast<uint8_t>(sum[2] / sum[3])};
        blend(x, y, colour, static_cast<int>(sum[3] / count));
    }

    Image::Buffer& m_buffer;
};

std::string shotName(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

} // namespace

// ---------------------------------------------------------------------------------------
ContactSheet::Box ContactSheet::pictureBox(int index)
{
    const int column = index % kColumns;
    const int row = index / kColumns;
    // Tile 5 is in column 1 of row 1, so its box starts at x = 10 + 190 = 200 and y = 10 + 354 =
    // 364.
    return {kGap + column * (kPictureWidth + kGap), kGap + row * (kPictureHeight + kLabelHeight + kGap),
            kPictureWidth, kPictureHeight};
}

ContactSheet::Box ContactSheet::labelBox(int index)
{
    const Box picture = pictureBox(index);
    return {picture.x, picture.y + kPictureHeight, kPictureWidth, kLabelHeight};
}

int ContactSheet::sheetWidth(int shotCount)
{
    // A short round gets a narrower sheet: three shots need 580 pixels, four or more 770.
    const int columns = std::clamp(shotCount, 1, kColumns);
    return kGap + columns * (kPictureWidth + kGap);
}

int ContactSheet::sheetHeight(int shotCount)
{
    // Rounds up to whole rows: five shots make (5 + 3) / 4 = 2 rows, 718 pixels high.
    const int rows = std::max(1, (shotCount + kColumns - 1) / kColumns);
    return kGap + rows * (kPictureHeight + kLabelHeight + kGap);
}

bool ContactSheet::compose(const std::vector<Shot>& shots, Image::Buffer& out)
{
    // Cleared before the check, so a failed call does not leave an older sheet behind.
    out = Image::Buffer();
    if (shots.empty()) return false;
    const int count = static_cast<int>(shots.size());
    Canvas canvas(out, sheetWidth(count), sheetHeight(count));
    canvas.fill({0, 0, out.width, out.height}, kBackground);

    engine::FontFreeType* font = engine::FontFreeType::getOrCreate(engine::FontFreeType::getDefaultFontFile(), kFontSize);
    if (!font) engine::logDebug("ContactSheet::compose", "no font; the tiles go without names");
    for (int i = 0; i < count; ++i) {
        const Shot& shot = shots[static_cast<size_t>(i)];
        if (shot.picture) {
            canvas.drawFitted(*shot.picture, pictureBox(i));
        } else {
            canvas.fill(pictureBox(i), kUnreadable);
        }
        if (font) canvas.drawText(font, shot.name, labelBox(i));
    }
    return true;
}

bool ContactSheet::writeFromFiles(const std::vector<std::string>& paths, const std::string& outPath)
{
    if (paths.empty()) return false;
    // Sized once, up front: the shots point into this vector, and growing it later would move the
    // pictures away from under them.
    std::vector<Image::Buffer> pictures(paths.size());
    std::vector<Shot> shots;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::error_code ec;
        const std::string full = std::filesystem::absolute(paths[i], ec).string();
        std::string error;
        const bool read = !ec && Image::decodeFile(full, false, pictures[i], error);
        if (!read) engine::logDebug("ContactSheet::writeFromFiles", "cannot read " + paths[i] + " " + error);
        // An unreadable file is still added, so tile numbers keep in step with the order of the
        // paths.
        shots.push_back({shotName(paths[i]), read ? &pictures[i] : nullptr});
    }
    Image::Buffer sheet;
    if (!compose(shots, sheet)) return false;
    Image* image = Image::createWithRawData(sheet.width, sheet.height, sheet.rgba.data(), false);
    return image && image->saveToFile(outPath);
}
