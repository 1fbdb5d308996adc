/*
 * Rasterises placeholder pictures and atlas pages into RGBA canvases in memory. Each entry point
 * first gets a cleared, size-checked canvas from startCanvas(), then fills shapes pixel by pixel
 * through blend(), and writes the label last. That order matters, because text is only put on
 * pixels that already have some alpha. paintAtlasPage() first reads the regions of one page from
 * the atlas text, paints each as a small canvas of its own and blends it into place.
 */
#include "content/generator/PicturePainter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/render/FontFreeType.h"

namespace {

constexpr int kMaxSide = 4096;
// Range of font sizes tried for a label. A box asks for 0.3 of its height, so one 23 pixels high
// asks for 6.9 and stays without text, while 24 pixels give 7.2.
constexpr float kMinLabelSize = 7.0f;
constexpr float kMaxLabelSize = 48.0f;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// The casts keep the low eight bits of each shift: 0x1A2B3C becomes 0x1A, 0x2B, 0x3C, and bits
// above the 24th are dropped.
Rgb toRgb(uint32_t colour)
{
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
}

Rgb darker(Rgb c)
{
    return {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2), static_cast<uint8_t>(c.b / 2)};
}

// Black or white, whichever reads better on the colour.
Rgb inkFor(Rgb c)
{
    // The weights add up to 1000, so the result stays within 0..255. Full yellow gives 225 and
    // gets dark ink, full blue gives 29 and gets light ink.
    const int luma = (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
    return luma > 140 ? Rgb{20, 20, 20} : Rgb{250, 250, 250};
}

// ---------------------------------------------------------------------------------------------
// Straight-alpha "over": the source pixel with coverage `alpha` (0..1) onto the canvas.
void blend(PicturePainter::Canvas& canvas, int x, int y, Rgb c, float alpha)
{
    // Clipping here lets callers blend shapes that hang over the canvas edge.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0.0f) return;
    uint8_t* p = canvas.rgba.data() + (static_cast<size_t>(y) * canvas.width + x) * 4;
    if (alpha >= 1.0f) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
        return;
    }
    const float a = alpha;
    const float below = p[3] / 255.0f;
    // Colours are stored unmultiplied, so each is weighted by its alpha and the sum divided by the
    // resulting alpha. Half coverage over an empty pixel keeps the full source colour with alpha
    // 0.5; over an opaque pixel it gives an even mix with alpha 1.
    const float outA = a + below * (1.0f - a);
    if (outA <= 0.0f) return;
    auto mix = [&](uint8_t src, uint8_t dst) {
        const float value = (src * a + dst * below * (1.0f - a)) / outA;
        return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(outA * 255.0f));
}

// A zero or negative width or height draws nothing. The Frame shape relies on this: at a height of
// 3 its border is 2 and its side bars get a height of -1.
void fillRect(PicturePainter::Canvas& canvas, int x0, int y0, int w, int h, Rgb c, float alpha)
{
    for (int y = std::max(0, y0); y < std::min(canvas.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(canvas.width, x0 + w); ++x) {
            blend(canvas, x, y, c, alpha);
        }
    }
}

// A panel with rounded corners and a border in the darker tone.
void fillPanel(PicturePainter::Canvas& canvas, int x0, int y0, int w, int h, Rgb c)
{
    // Both scale with the shorter side: a 96 x 96 panel has corners of radius 16 and a border of
    // 4. The border never falls below one pixel.
    const int radius = std::max(0, std::min(w, h) / 6);
    const int border = std::max(1, std::min(w, h) / 24);
    const Rgb edge = darker(c);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle's inner core.
            const float dx = std::max({static_cast<float>(radius - x), 0.0f,
                                       static_cast<float>(x - (w - 1 - radius))});
            const float dy = std::max({static_cast<float>(radius - y), 0.0f,
                                       static_cast<float>(y - (h - 1 - radius))});
            // Signed distance to the rounded outline in pixels, negative inside. On a 96 x 96
            // panel the corner pixel (0, 0) gives about 6.6 and is skipped, (0, 48) gives 0 and
            // half coverage, and (1, 48) gives -1 and full coverage.
            const float outside = std::hypot(dx, dy) - static_cast<float>(radius);
            if (outside > 0.5f) continue;
            const float coverage = std::clamp(0.5f - outside, 0.0f, 1.0f);
            const float inside = -outside;
            const int edgeDistance = std::min({x, y, w - 1 - x, h - 1 - y});
            // The first test carries the border around the corners. On a 96 x 96 panel, pixel (5,
            // 5) is 5 away from both sides, but only about 0.4 inside the curve, so it still
            // belongs to the 4 pixel border.
            const bool onBorder = inside < border || edgeDistance < border;
            blend(canvas, x0 + x, y0 + y, onBorder ? edge : c, coverage);
        }
    }
}

void fillDisc(PicturePainter::Canvas& canvas, Rgb c, bool soft)
{
    const float cx = canvas.width * 0.5f;
    const float cy = canvas.height * 0.5f;
    // The shorter side decides, so the disc stays round on an oblong canvas. Sides are at least 1,
    // which keeps the division by the radius below valid.
    const float radius = std::min(canvas.width, canvas.height) * 0.5f;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Distance from the centre to the middle of the pixel, scaled so that 1 is the disc's
            // edge.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            float alpha = 0.0f;
            if (soft) {
                // Opaque to half the radius, then a smooth fall to nothing at the edge.
                alpha = d <= 0.5f ? 1.0f : std::clamp((1.0f - d) / 0.5f, 0.0f, 1.0f);
            } else {
                // Back in pixels, this is a ramp one pixel wide across the edge: opaque from half
                // a pixel inside, 0.5 on the edge, nothing from half a pixel outside.
                alpha = std::clamp((1.0f - d) * radius + 0.5f, 0.0f, 1.0f);
            }
            blend(canvas, x, y, c, alpha);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writes `text` centred on (cx, baseline-centre cy) so that it fits `maxWidth`; shrinks the
// size down to a floor, below which nothing is written.
bool writeText(PicturePainter::Canvas& canvas, const std::string& text, float cx, float cy,
               float maxWidth, float maxSize, Rgb ink)
{
    // Empty text counts as written, so writeLabel() does not go on to its fallback.
    if (text.empty()) return true;
    const std::string fontFile = engine::FontFreeType::getDefaultFontFile();
    float size = std::min(maxSize, kMaxLabelSize);
    // Measures the text at each size and draws only once it fits, so a false result leaves the
    // canvas unchanged and the caller can try a shorter text.
    while (size >= kMinLabelSize) {
        engine::FontFreeType* font = engine::FontFreeType::getOrCreate(fontFile, size);
        if (!font) return false;
        float width = 0.0f;
        for (char ch : text) {
            const auto* glyph = font->getGlyph(static_cast<unsigned char>(ch));
            // Characters without a glyph add no width here and are skipped when drawing; both
            // loops must agree or the text is no longer centred.
            if (glyph) width += glyph->advance;
        }
        if (width > maxWidth) {
            // Shrinks in proportion to the overflow, but to no less than half and by at least a
            // tenth, so the loop always ends. A 96 x 96 box starts at 28.8 with 81.6 pixels of
            // room; text 200 wide there is next tried at floor(28.8 * 0.5) = 14.
            size = std::floor(size * std::max(0.5f, std::min(0.9f, maxWidth / width)));
            continue;
        }
        const float ascender = font->getAscender();
        const float descender = font->getDescender();
        float penX = cx - width * 0.5f;
        // Rows run downwards, so the baseline lies below the centre by half the sum. With ascender
        // 10 and descender -4 it is cy + 3, and the text spans cy - 7 to cy + 7.
        const float baseline = cy + (ascender + descender) * 0.5f;
        for (char ch : text) {
            const auto* glyph = font->getGlyph(static_cast<unsigned char>(ch));
            if (!glyph) continue;
            // Only the drawing position is rounded; penX keeps its fraction so that rounding
            // errors do not add up along the text.
            const int left = static_cast<int>(std::lround(penX)) + glyph->left;
            const int top = static_cast<int>(std::lround(baseline)) - glyph->top;
            for (int gy = 0; gy < glyph->rows; ++gy) {
                for (int gx = 0; gx < glyph->width; ++gx) {
                    const uint8_t cover = glyph->coverage[static_cast<size_t>(gy) * glyph->width + gx];
                    if (cover == 0) continue;
                    // Only onto drawn pixels, so a label never widens a disc or a frame.
                    const int x = left + gx;
                    const int y = top + gy;
                    // blend() clips as well, but the alpha read on the next line needs valid
                    // coordinates first.
                    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
                    if (canvas.rgba[(static_cast<size_t>(y) * canvas.width + x) * 4 + 3] == 0) continue;
                    blend(canvas, x, y, ink, cover / 255.0f);
                }
            }
            penX += glyph->advance;
        }
        return true;
    }
    return false;
}

// The label, or when it cannot fit, its number: the digits at its end ("mascaraBox02Sign03"
// -> "03", "mgwater01_1" -> "01_1").
void writeLabel(PicturePainter::Canvas& canvas, const std::string& label, float cx, float cy,
                float maxWidth, float maxSize, Rgb ink)
{
    if (writeText(canvas, label, cx, cy, maxWidth, maxSize, ink)) return;
    size_t start = label.size();
    // Walks back over digits, accepting '_' only after at least one digit, so a label ending in
    // '_' yields no number. For "page_12" the walk stops at "_12", and the loop after it drops the
    // leading '_'.
    while (start > 0) {
        const char c = label[start - 1];
        if ((c >= '0' && c <= '9') || (c == '_' && start < label.size())) {
            --start;
            continue;
        }
        break;
    }
    while (start < label.size() && label[start] == '_') ++start;
    // A label without digits at its end leaves the picture unlabelled.
    if (start < label.size()) (void)writeText(canvas, label.substr(start), cx, cy, maxWidth, maxSize, ink);
}

// The folder is cut off first, so a dot in a folder name does no harm: "a.b/tiara01.png" gives
// "tiara01".
std::string stemOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool startCanvas(PicturePainter::Canvas& canvas, int width, int height)
{
    // Checked before anything is allocated or changed; at the limit, a canvas takes 4096 * 4096 *
    // 4 bytes, or 64 MiB.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    canvas.width = width;
    canvas.height = height;
    // Also wipes a canvas that is being reused. Alpha 0 everywhere is what the Clear shape returns
    // and what writeText() takes to mean undrawn.
    canvas.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return true;
}

// "a, b" -> the two integers.
bool readPair(const std::string& text, int& a, int& b)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // from_chars does not skip blanks, so each part is trimmed first. The outputs may be partly
    // set on failure: "10, x" stores 10 in the first and returns false.
    auto readOne = [](std::string part, int& value) {
        const size_t first = part.find_first_not_of(" \t");
        const size_t last = part.find_last_not_of(" \t");
        if (first == std::string::npos) return false;
        part = part.substr(first, last - first + 1);
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc() && end == part.data() + part.size();
    };
    return readOne(text.substr(0, comma), a) && readOne(text.substr(comma + 1), b);
}

} // namespace

// ---------------------------------------------------------------------------------------------
uint32_t PicturePainter::colourFor(const std::string& text)
{
    // FNV-1a, then a hue from the hash at a fixed, bright saturation.
    uint32_t hash = 2166136261u;
    for (char c : text) {
        // The cast gives the same hash whether char is signed or not; the multiplication wraps at
        // 32 bits on purpose.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    const float hue = static_cast<float>(hash % 360u);
    const float s = 0.55f;
    const float v = 0.9f;
    const float chroma = v * s;
    // Ranges from 0 to just under 6, one sixth of the colour circle per unit. Hue 30 gives h = 0.5
    // and x = half the chroma, so with m added red is 0.9, green about 0.65 and blue about 0.41.
    const float h = hue / 60.0f;
    const float x = chroma * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    if (h < 1.0f) { r = chroma; g = x; }
    else if (h < 2.0f) { r = x; g = chroma; }
    else if (h < 3.0f) { g = chroma; b = x; }
    else if (h < 4.0f) { g = x; b = chroma; }
    else if (h < 5.0f) { r = x; b = chroma; }
    else { r = chroma; b = x; }
    const float m = v - chroma;
    auto byte = [m](float value) { return static_cast<uint32_t>(std::lround((value + m) * 255.0f)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// ---------------------------------------------------------------------------------------------
bool PicturePainter::paint(const PictureSpec& spec, Canvas& out)
{
    if (!startCanvas(out, spec.width, spec.height)) return false;
    // The colour depends on the whole path, while the default label uses only the file name, so
    // equal names in different folders can still differ in colour.
    const Rgb colour = toRgb(spec.hasColour ? spec.colour : colourFor(spec.path));
    const std::string label = spec.label.empty() ? stemOf(spec.path) : spec.label;
    const float w = static_cast<float>(spec.width);
    const float h = static_cast<float>(spec.height);
    switch (spec.shape) {
    case PictureSpec::Shape::Clear:
        return true;
    case PictureSpec::Shape::Disc:
        fillDisc(out, colour, false);
        return true;
    case PictureSpec::Shape::Soft:
        fillDisc(out, colour, true);
        return true;
    case PictureSpec::Shape::Solid:
        fillRect(out, 0, 0, spec.width, spec.height, colour, 1.0f);
        writeLabel(out, label, w * 0.5f, h * 0.5f, w * 0.9f, h * 0.25f, inkFor(colour));
        return true;
    case PictureSpec::Shape::Box:
        fillPanel(out, 0, 0, spec.width, spec.height, colour);
        writeLabel(out, label, w * 0.5f, h * 0.5f, w * 0.85f, h * 0.3f, inkFor(colour));
        return true;
    case PictureSpec::Shape::Frame: {
        // The label has to fit inside the top bar at 0.8 of its height. Size 7 therefore needs a
        // border of at least 9, which means a shorter side of at least 144.
        const int border = std::max(2, std::min(spec.width, spec.height) / 16);
        fillRect(out, 0, 0, spec.width, border, colour, 1.0f);
        fillRect(out, 0, spec.height - border, spec.width, border, colour, 1.0f);
        fillRect(out, 0, border, border, spec.height - 2 * border, colour, 1.0f);
        fillRect(out, spec.width - border, border, border, spec.height - 2 * border, colour, 1.0f);
        writeLabel(out, label, w * 0.5f, border * 0.5f, w * 0.8f, border * 0.8f, inkFor(colour));
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
bool PicturePainter::paintAtlasPage(const std::string& atlasText, const std::string& pageName,
                                    Canvas& out)
{
    // Width and height are kept as the atlas gives them; rotation swaps them only when painting.
    struct Region {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
        bool rotated = false;
    };
    std::istringstream lines(atlasText);
    std::string line;
    // Starts true so that the first line of the text can be a page name without an empty line
    // before it.
    bool afterEmpty = true;
    bool inPage = false;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<Region> regions;
    Region* current = nullptr;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            afterEmpty = true;
            continue;
        }
        const std::string text = line.substr(first);
        // A line without a colon is a name: a page after an empty line, otherwise a region. A line
        // with one belongs to the latest name. So "hero.png", "size: 256,128", "face", "xy: 2, 4",
        // "rotate: true", "size: 30, 40" give a 256 x 128 page and a panel 40 wide and 30 high at
        // (2, 4).
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            if (afterEmpty) {
                inPage = text == pageName;
                // Without a current region, the next "size" is read as the page's own.
                current = nullptr;
            } else if (inPage) {
                regions.push_back(Region{text});
                // push_back may move the regions, so the pointer is taken anew after each one and
                // never kept across the next.
                current = &regions.back();
            }
            afterEmpty = false;
            continue;
        }
        afterEmpty = false;
        if (!inPage) continue;
        const std::string key = text.substr(0, colon);
        const std::string value = text.substr(colon + 1);
        if (!current) {
            if (key == "size") (void)readPair(value, pageWidth, pageHeight);
            continue;
        }
        if (key == "xy") (void)readPair(value, current->x, current->y);
        if (key == "size") (void)readPair(value, current->w, current->h);
        if (key == "rotate") current->rotated = value.find("true") != std::string::npos;
    }
    // If the page was not found or has no readable size, the sides are still 0 and this fails.
    if (!startCanvas(out, pageWidth, pageHeight)) return false;
    for (const Region& region : regions) {
        const int w = region.rotated ? region.h : region.w;
        const int h = region.rotated ? region.w : region.h;
        // A region without a usable size is left out; the rest of the page is still painted.
        if (w < 1 || h < 1) continue;
        // With a canvas of its own, the label is clipped to this panel and cannot run onto
        // neighbouring regions that are already drawn.
        Canvas panel;
        if (!startCanvas(panel, w, h)) continue;
        const Rgb colour = toRgb(colourFor(pageName + "/" + region.name));
        fillPanel(panel, 0, 0, w, h, colour);
        writeLabel(panel, region.name, w * 0.5f, h * 0.5f, w * 0.85f, h * 0.3f, inkFor(colour));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = panel.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
                blend(out, region.x + x, region.y + y, Rgb{p[0], p[1], p[2]}, p[3] / 255.0f);
            }
        }
    }
    return true;
}
