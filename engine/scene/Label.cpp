/*
 * Turns a string and its style settings into textured quads and queues them for drawing. Most
 * setters store a value and mark the content dirty; the size, bounds, transform and visit entry
 * points then rebuild it once, so a chain of setters costs one rebuild. A rebuild decodes the
 * UTF-8 text, lays it out and takes one of two paths. Outline fonts are rasterised with outline
 * and shadow into a single premultiplied picture on one quad, while bitmap fonts give one quad per
 * glyph, grouped into runs by page picture. Colouring comes last, and draw sends one command for
 * each run that has quads and a texture.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FontFreeType.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

constexpr float kDefaultFontSize = 12.0f;
// A rasterised text larger than this on either side is not drawn (GL's guaranteed minimum
// texture size on the phones we run on).
constexpr int kMaxTextureSide = 4096;

bool hasFontExtension(const std::string& name)
{
    // Without this check the subtraction below would wrap round for a name shorter than four
    // characters, and substr would throw.
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char holding a non-ASCII byte can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Characters that take no room and draw nothing.
bool isControl(char32_t code)
{
    // The newline is below 0x20, so it counts as control here; the tab is the one exception in
    // that range.
    return code < 0x20 && code != U'\t';
}

float channel(uint8_t value)
{
    return static_cast<float>(value) / 255.0f;
}

uint8_t toByte(float value)
{
    // Rounds to nearest after clamping, so 0.5 gives 127.5 and then 128, and a product slightly
    // above 1 cannot wrap round to a small byte.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Node y grows upwards while v grows downwards, so the top corners pair the largest y with v0.
// Colours are left alone; updateColor fills them in after the layout.
void setQuad(V3F_C4B_T2F_Quad& quad, const Rect& rect, float u0, float v0, float u1, float v1)
{
    const float x0 = rect.getMinX(), x1 = rect.getMaxX();
    const float y0 = rect.getMinY(), y1 = rect.getMaxY();
    // v grows with the picture's rows, top row first.
    quad.tl.vertices = {x0, y1, 0.0f};
    quad.tl.texCoords = {u0, v0};
    quad.bl.vertices = {x0, y0, 0.0f};
    quad.bl.texCoords = {u0, v1};
    quad.tr.vertices = {x1, y1, 0.0f};
    quad.tr.texCoords = {u1, v0};
    quad.br.vertices = {x1, y0, 0.0f};
    quad.br.texCoords = {u1, v1};
}

void setQuadColor(V3F_C4B_T2F_Quad& quad, const Color4B& color)
{
    quad.tl.colors = color;
    quad.bl.colors = color;
    quad.tr.colors = color;
    quad.br.colors = color;
}

// Coverage of the glyphs of one text, combined on one grid: rows top to bottom, the grid's
// top-left pixel at node position (minX, maxY).
struct CoverageGrid {
    int minX = 0;
    int maxY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;

    void reset(int left, int top, int w, int h)
    {
        minX = left;
        maxY = top;
        width = w;
        height = h;
        values.assign(static_cast<size_t>(w) * h, 0);
    }
    // Adds a glyph whose bitmap's top-left pixel is at node (x, yTop).
    void add(const FontFreeType::Glyph& glyph, int x, int yTop)
    {
        for (int row = 0; row < glyph.rows; ++row) {
            // Grid rows count down from maxY: with maxY 20 and a glyph top at 18, the glyph's
            // first row lands in grid row 2. Pixels that fall outside the grid are dropped.
            const int r = maxY - yTop + row;
            if (r < 0 || r >= height) continue;
            for (int col = 0; col < glyph.width; ++col) {
                const int c = x + col - minX;
                if (c < 0 || c >= width) continue;
                uint8_t& target = values[static_cast<size_t>(r) * width + c];
                // Overlapping glyphs keep the stronger coverage instead of adding up, so a joint
                // between two letters neither overflows the byte nor shows as a darker seam.
                target =
                    std::max(target, glyph.coverage[static_cast<size_t>(row) * glyph.width + col]);
            }
        }
    }
    // Reads outside the grid count as empty, which lets the shadow pass sample at a shifted
    // position without checking the edges itself.
    [[nodiscard]] uint8_t at(int c, int r) const
    {
        if (c < 0 || c >= width || r < 0 || r >= height) return 0;
        return values[static_cast<size_t>(r) * width + c];
    }
};

// A premultiplied pixel.
struct Premultiplied {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// One colour at every coverage, premultiplied, so drawing a text needs no per-pixel floats.
struct CoverageColors {
    Premultiplied at[256];

    explicit CoverageColors(const Color4B& color)
    {
        for (int coverage = 0; coverage < 256; ++coverage) {
            // Coverage scales the colour's own alpha: coverage 128 with alpha 128 gives about
            // 0.252, stored as 64, and a full red channel becomes 64 as well.
            const float a = channel(static_cast<uint8_t>(coverage)) * channel(color.a);
            at[coverage] = {toByte(channel(color.r) * a), toByte(channel(color.g) * a),
                            toByte(channel(color.b) * a), toByte(a)};
        }
    }
};

// x * y / 255, rounded, for bytes.
uint8_t scaled(uint8_t x, uint8_t y)
{
    // Integer form of the division: 255 * 128 + 128 is 32768, adding its upper part 128 gives
    // 32896, and the shift yields 128. Scaling by 255 returns the other byte unchanged.
    const unsigned t = static_cast<unsigned>(x) * y + 128u;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// `top` over `bottom`, both premultiplied.
Premultiplied over(const Premultiplied& top, const Premultiplied& bottom)
{
    // The sums below fit a byte as long as no channel exceeds its own alpha: the top adds at most
    // top.a and the bottom at most the rest. Alpha 128 over an opaque pixel gives 128 + 127 = 255.
    const auto rest = static_cast<uint8_t>(255 - top.a);
    return {static_cast<uint8_t>(top.r + scaled(bottom.r, rest)),
            static_cast<uint8_t>(top.g + scaled(bottom.g, rest)),
            static_cast<uint8_t>(top.b + scaled(bottom.b, rest)),
            static_cast<uint8_t>(top.a + scaled(bottom.a, rest))};
}

// Glyphs the label numbers for its layout: the font's glyph index, with this bit set for a
// glyph of the fallback font.
constexpr uint32_t kFallbackGlyph = 0x80000000u;

// Whether a character the font has no glyph for is drawn by the fallback font.
bool needsFallback(FontFreeType* font, FontFreeType* fallback, char32_t code)
{
    // Both fonts must be non-null; callers test the fallback first. A character neither font has
    // stays with the main font.
    return !isControl(code) && code != U' ' && !font->hasGlyph(code) && fallback->hasGlyph(code);
}

// The fallback font when the text has characters that only it can draw.
FontFreeType* fallbackFor(FontFreeType* font, const std::u32string& text)
{
    FontFreeType* fallback = nullptr;
    for (const char32_t code : text) {
        if (isControl(code) || code == U' ' || font->hasGlyph(code)) continue;
        // Asked for only at the first character the main font lacks, so a text it covers
        // completely never requests a fallback font. It is requested at the same size so both fit
        // on one line.
        if (!fallback) fallback = FontFreeType::getFallback(font->getSize());
        // If the fallback is the main font itself, it cannot supply what that font has just been
        // found to lack.
        if (!fallback || fallback == font) return nullptr;
        if (fallback->hasGlyph(code)) return fallback;
    }
    return nullptr;
}

// Shapes text[first, last) with the font, and the stretches only the fallback can draw
// with the fallback (in logical order, so right-to-left text does not mix with them).
TextLayout::Shaped shapeWithFallback(FontFreeType* font, FontFreeType* fallback,
                                     const std::u32string& text, size_t first, size_t last)
{
    TextLayout::Shaped out;
    bool firstRun = true;
    // Each pass takes the longest stretch that needs the same font and consumes at least one
    // character. With a and b in the font and X only in the fallback, "abXXa" becomes the runs
    // "ab", "XX" and "a".
    for (size_t start = first; start < last;) {
        const bool useFallback = fallback && needsFallback(font, fallback, text[start]);
        size_t end = start + 1;
        while (end < last && (fallback && needsFallback(font, fallback, text[end])) == useFallback)
            ++end;
        const FontFreeType::ShapedText shaped =
            (useFallback ? fallback : font)->shape(text, start, end);
        // The first run alone decides the direction reported for the whole stretch, whatever later
        // runs say.
        if (firstRun) out.rightToLeft = shaped.rightToLeft;
        firstRun = false;
        for (const FontFreeType::ShapedGlyph& glyph : shaped.glyphs) {
            // The top bit records which font the index belongs to, since the same number means
            // different glyphs in the two fonts. updateTTFContent strips it again before asking
            // for the bitmap.
            out.glyphs.push_back({glyph.index | (useFallback ? kFallbackGlyph : 0u), glyph.cluster,
                                  glyph.advance, glyph.xOffset, glyph.yOffset});
        }
        start = end;
    }
    return out;
}

// A glyph of the text at its pixel place: pen on the baseline at node (x, baseline).
struct PlacedBitmap {
    const FontFreeType::Glyph* fill = nullptr;
    const FontFreeType::Glyph* shape = nullptr; // the outline's shape, or the fill itself
    int x = 0;
    int baseline = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------
Label* Label::create()
{
    auto* label = new (std::nothrow) Label();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    // Only a label whose init failed gets here; it was not autoreleased, so its creation reference
    // is dropped by hand.
    if (label) label->release();
    return nullptr;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign)
{
    Label* label = create();
    if (!label) return nullptr;
    // While locked, ensureContent does nothing, so a getter reached during set-up cannot rasterise
    // a half-configured text. The other factories below use the same lock.
    label->m_contentLocked = true;
    // Returning null leaks nothing, because create() has already autoreleased the label.
    if (!label->setTTFConfig(TTFConfig(fontFile, fontSize))) return nullptr;
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
    label->setString(text);
    label->m_contentLocked = false;
    label->updateContent();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            float maxLineWidth)
{
    Label* label = create();
    if (!label) return nullptr;
    label->m_contentLocked = true;
    if (!label->setTTFConfig(config)) return nullptr;
    label->setMaxLineWidth(maxLineWidth);
    label->setHorizontalAlignment(hAlign);
    label->setString(text);
    label->m_contentLocked = false;
    label->updateContent();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign)
{
    Label* label = create();
    if (!label) return nullptr;
    label->m_contentLocked = true;
    // Has to come before setSystemFontName, which takes the size from this field.
    label->m_ttfConfig.fontSize = fontSize;
    label->setSystemFontName(fontName);
    // setSystemFontName returns nothing, so the font pointer shows whether it worked. A size that
    // is not positive also ends here, because useFontFile refuses it.
    if (!label->m_font) return nullptr; // no font at all: the font cache has logged
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
    label->setString(text);
    label->m_contentLocked = false;
    label->updateContent();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment hAlign, float maxLineWidth, const Vec2& imageOffset)
{
    Label* label = create();
    if (!label) return nullptr;
    label->m_contentLocked = true;
    if (!label->setBMFontFilePath(fntFile, imageOffset)) return nullptr;
    label->setMaxLineWidth(maxLineWidth);
    label->setHorizontalAlignment(hAlign);
    label->setString(text);
    label->m_contentLocked = false;
    label->updateContent();
    return label;
}

bool Label::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    m_kind = FontKind::System;
    // Only names the font; it is loaded by a later font or size setter or, failing that, by the
    // first rebuild.
    m_ttfConfig = TTFConfig(FontFreeType::getDefaultFontFile(), kDefaultFontSize);
    return true;
}

Label::~Label()
{
    if (m_texture) m_texture->release();
    // Entries can be null where a bitmap font's page picture did not load. For bitmap text
    // m_texture is page 0 again, but it holds a reference of its own, so releasing both is
    // balanced.
    for (Texture2D* page : m_pages)
        if (page) page->release();
    if (m_bitmapFont) m_bitmapFont->release();
    if (m_font) m_font->release();
}

void Label::setFont(FontFreeType* font)
{
    assignRetained(m_font, font);
}

// ---------------------------------------------------------------------------------------
bool Label::useFontFile(const std::string& fontFile, float fontSize, int faceIndex, bool quiet)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(fontSize > 0.0f)) {
        logDebug("Label::useFontFile", "font size must be positive for " + fontFile);
        return false;
    }
    std::string fullPath =
        fontFile.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(fontFile);
    FontFreeType* font =
        fullPath.empty() ? nullptr : FontFreeType::getOrCreate(fullPath, fontSize, faceIndex);
    if (!font) {
        if (!quiet) {
            logDebug("Label::useFontFile", "missing font " + fontFile + ", using the system font");
        }
        fullPath = FontFreeType::getDefaultFontFile();
        // The face index belonged to the file that was not found and means nothing in the default
        // font.
        faceIndex = 0;
        font = FontFreeType::getOrCreate(fullPath, fontSize);
        if (!font) return false;
    }
    // Font and configuration change only from here on, so a false return leaves the label as it
    // was. The configuration keeps the path actually used, which is the default font's after a
    // fallback.
    setFont(font);
    m_ttfConfig.fontFilePath = fullPath;
    m_ttfConfig.fontSize = fontSize;
    m_ttfConfig.faceIndex = faceIndex;
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config)
{
    if (!useFontFile(config.fontFilePath, config.fontSize, config.faceIndex, false)) return false;
    m_kind = FontKind::TTF;
    m_ttfConfig.outlineSize = std::max(0, config.outlineSize);
    if (m_bitmapFont) m_bitmapFont->release();
    m_bitmapFont = nullptr;
    m_bmFontFile.clear();
    setPages({});
    // Drops the old picture at once. With no texture, setTexture also picks the premultiplied
    // blend function, unless one was set explicitly, which suits the pixels updateTTFContent
    // makes.
    setTexture(nullptr);
    updateContent();
    return true;
}

void Label::setSystemFontName(const std::string& fontName)
{
    const float size = m_ttfConfig.fontSize;
    // A name ending in a font extension is loaded as a file. Other names get the default font and
    // are merely remembered, and the quiet flag keeps that from being logged as a missing font.
    const bool isFile = hasFontExtension(fontName);
    if (!useFontFile(isFile ? fontName : FontFreeType::getDefaultFontFile(), size, 0, !isFile))
        return;
    m_systemFontName = fontName;
    m_kind = FontKind::System;
    if (m_bitmapFont) m_bitmapFont->release();
    m_bitmapFont = nullptr;
    m_bmFontFile.clear();
    setPages({});
    setTexture(nullptr);
    updateContent();
}

// Works for TTF labels too, since it reloads whatever file the configuration names and leaves the
// kind alone. Bitmap fonts have a fixed size and ignore it.
void Label::setSystemFontSize(float fontSize)
{
    if (m_kind == FontKind::Bitmap || fontSize == m_ttfConfig.fontSize) return;
    if (!useFontFile(m_ttfConfig.fontFilePath, fontSize, m_ttfConfig.faceIndex, true)) return;
    updateContent();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset)
{
    BitmapFont* font = BitmapFont::getOrLoad(fntFile);
    if (!font) return false; // logged
    std::vector<Texture2D*> pages;
    // Everything is loaded before any member changes, so a failure leaves the previous font in
    // use. Page 0 is required; a later missing page stays as a null entry so that indexes still
    // match page ids.
    for (int id = 0; id < font->getPageCount(); ++id) {
        pages.push_back(TextureCache::getInstance()->addImage(font->getPagePath(id)));
        if (pages.back()) continue;
        if (id == 0) {
            logDebug("Label::setBMFontFilePath", "missing page picture of " + fntFile);
            return false;
        }
        logDebug("Label::setBMFontFilePath", "its glyphs are not drawn: missing page of " + fntFile,
                 id);
    }
    Texture2D* page = pages.front();
    // Retained before the old font is released, so setting the same font again cannot destroy it
    // in between.
    font->retain();
    if (m_bitmapFont) m_bitmapFont->release();
    m_bitmapFont = font;
    m_bmFontFile = fntFile;
    m_imageOffset = imageOffset;
    m_kind = FontKind::Bitmap;
    setFont(nullptr);
    setPages(pages);
    // Page 0 stands for all pages: its premultiplied flag selects the blend function and the form
    // of the vertex colours for the whole label.
    setTexture(page);
    updateContent();
    return true;
}

// ---------------------------------------------------------------------------------------
void Label::setString(const std::string& text)
{
    if (text == m_text) return;
    m_text = text;
    // This decoding only detects bad input for the log; its result is discarded and the rebuild
    // decodes the text again. Malformed text is still accepted.
    bool malformed = false;
    (void)TextLayout::decodeUtf8(m_text, &malformed);
    if (malformed) logDebug("Label::setString", "text is not valid UTF-8: " + m_text);
    updateContent();
}

void Label::setDimensions(float width, float height)
{
    // Zero means the side is measured from the text. Clamping comes before the comparison, so
    // passing -5 to a label whose side is 0 changes nothing.
    const Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    updateContent();
}

// Used for wrapping only while the dimensions have no width; a set width takes precedence in both
// rebuild paths.
void Label::setMaxLineWidth(float maxLineWidth)
{
    maxLineWidth = std::max(0.0f, maxLineWidth);
    if (maxLineWidth == m_maxLineWidth) return;
    m_maxLineWidth = maxLineWidth;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment hAlign)
{
    if (hAlign == m_hAlign) return;
    m_hAlign = hAlign;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment vAlign)
{
    if (vAlign == m_vAlign) return;
    m_vAlign = vAlign;
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign)
{
    if (hAlign == m_hAlign && vAlign == m_vAlign) return;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    updateContent();
}

// Does not trigger a rebuild, so a label fresh from create() answers 0 until a font has been set
// or the content first built.
float Label::getLineHeight() const
{
    if (m_bitmapFont) return static_cast<float>(m_bitmapFont->getLineHeight());
    return m_font ? m_font->getLineHeight() : 0.0f;
}

// ---------------------------------------------------------------------------------------
void Label::setTextColor(const Color4B& color)
{
    if (color == m_textColor) return;
    m_textColor = color;
    // A bitmap font takes the text colour as a tint; a TTF text has it in its pixels.
    if (m_kind == FontKind::Bitmap) {
        updateColor();
    } else {
        updateContent();
    }
}

void Label::enableOutline(const Color4B& color, int outlineSize)
{
    if (m_kind == FontKind::Bitmap) {
        logDebug("Label::enableOutline", "a bitmap font draws no outline: " + m_bmFontFile);
        return;
    }
    // A size of zero or less means "keep the current one": 0 on a label with outline 3 stays 3,
    // and on a label without an outline becomes 1.
    if (outlineSize <= 0) outlineSize = m_ttfConfig.outlineSize > 0 ? m_ttfConfig.outlineSize : 1;
    m_outlineColor = color;
    m_ttfConfig.outlineSize = outlineSize;
    updateContent();
}

// The shadow leaves the content size alone: it is baked into the picture for outline fonts and
// added as extra quads for bitmap fonts.
void Label::enableShadow(const Color4B& color, const Size& offset, int /*blurRadius*/)
{
    m_shadowEnabled = true;
    m_shadowColor = color;
    m_shadowOffset = Vec2(offset.width, offset.height);
    updateContent();
}

void Label::disableEffect()
{
    if (m_ttfConfig.outlineSize == 0 && !m_shadowEnabled) return;
    m_ttfConfig.outlineSize = 0;
    m_shadowEnabled = false;
    updateContent();
}

// ---------------------------------------------------------------------------------------
void Label::setPages(const std::vector<Texture2D*>& pages)
{
    // New pages are retained before the old ones are released, so a picture present in both lists
    // survives the exchange.
    for (Texture2D* page : pages)
        if (page) page->retain();
    for (Texture2D* page : m_pages)
        if (page) page->release();
    m_pages = pages;
}

void Label::setTexture(Texture2D* texture)
{
    assignRetained(m_texture, texture);
    // Follows the picture's alpha form only until a blend function has been chosen explicitly.
    if (!m_blendFuncSet) {
        const bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
        m_blendFunc =
            premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// Bitmap fonts multiply the text colour in here; for outline fonts it is already in the pixels and
// would count twice. White at opacity 128 gives (128, 128, 128, 128) for a premultiplied texture
// and (255, 255, 255, 128) otherwise.
Color4B Label::vertexColor() const
{
    const Color3B& color = getDisplayedColor();
    float r = channel(color.r), g = channel(color.g), b = channel(color.b);
    float a = channel(getDisplayedOpacity());
    if (m_kind == FontKind::Bitmap) {
        r *= channel(m_textColor.r);
        g *= channel(m_textColor.g);
        b *= channel(m_textColor.b);
        a *= channel(m_textColor.a);
    }
    if (!m_texture || m_texture->hasPremultipliedAlpha()) {
        r *= a;
        g *= a;
        b *= a;
    }
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

void Label::updateColor()
{
    if (m_quads.empty()) return;
    const Color4B color = vertexColor();
    // A rasterised text has its shadow in the same quad, so one colour covers it all, and the
    // node's tint affects the shadow as well.
    if (m_kind != FontKind::Bitmap || !m_shadowEnabled) {
        for (V3F_C4B_T2F_Quad& quad : m_quads)
            setQuadColor(quad, color);
        return;
    }
    // Bitmap text with a shadow: the first half of the quads are the shadow's.
    const size_t shadows = m_quads.size() / 2;
    // The shadow of bitmap text fades with the node's opacity but takes neither its colour nor the
    // text colour.
    const float alpha = channel(getDisplayedOpacity()) * channel(m_shadowColor.a);
    const bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    const float k = premultiplied ? alpha : 1.0f;
    const Color4B shadow(toByte(channel(m_shadowColor.r) * k), toByte(channel(m_shadowColor.g) * k),
                         toByte(channel(m_shadowColor.b) * k), toByte(alpha));
    for (size_t i = 0; i < m_quads.size(); ++i)
        setQuadColor(m_quads[i], i < shadows ? shadow : color);
}

// Can be costly: the first call after a change lays out the text again and, for outline fonts,
// rasterises it. The same holds for the bounding box and the transform.
const Size& Label::getContentSize() const
{
    ensureContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    ensureContent();
    return Node::getBoundingBox();
}

const Mat4& Label::getNodeToParentTransform() const
{
    // A rebuild sets the content size, so it has to finish before Node answers from the node's
    // state.
    ensureContent();
    return Node::getNodeToParentTransform();
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // draw uses the quads and runs as they stand, so they must be brought up to date before
    // Node::visit leads to it.
    ensureContent();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || m_quads.empty()) return;
    // Commands are kept from frame to frame and the list only grows; entries beyond the current
    // runs are simply not queued.
    if (m_commands.size() < m_runs.size()) m_commands.resize(m_runs.size());
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const QuadRun& run = m_runs[i];
        // A page index past the list selects m_texture, which is how the single run of a
        // rasterised text finds its picture.
        Texture2D* texture = run.page < m_pages.size() ? m_pages[run.page] : m_texture;
        if (!texture || run.count == 0) continue;
        m_commands[i].init(getGlobalZOrder(), texture, getProgramState(), m_blendFunc,
                           m_quads.data() + run.first, run.count, transform, flags);
        renderer->addCommand(m_commands[i]);
    }
}

// ---------------------------------------------------------------------------------------
void Label::updateContent()
{
    m_contentDirty = true;
}

void Label::ensureContent() const
{
    // The drawn text is a cache of the label's settings, so bringing it up to date is no
    // change a const caller could see; labels are never made const.
    if (m_contentDirty && !m_contentLocked) const_cast<Label*>(this)->rebuildContent();
}

void Label::rebuildContent()
{
    // Cleared before the work starts, so a getter reached during the rebuild, for instance through
    // setContentSize, does not start another one.
    m_contentDirty = false;
    const std::u32string text = TextLayout::decodeUtf8(m_text);
    m_runs.clear();
    if (m_kind == FontKind::Bitmap && m_bitmapFont) {
        updateBitmapContent(text);
    } else {
        updateTTFContent(text);
        // The page index is deliberately one past the end of m_pages, which makes draw use
        // m_texture.
        if (!m_quads.empty()) m_runs.push_back({0, m_quads.size(), m_pages.size()});
    }
    // Has to come last: the new quads have positions and texture coordinates but no colours yet.
    updateColor();
}

void Label::updateTTFContent(const std::u32string& text)
{
    m_quads.clear();
    if (!m_font) setFont(FontFreeType::getOrCreate(m_ttfConfig.fontFilePath, m_ttfConfig.fontSize));
    FontFreeType* font = m_font;
    if (!font) {
        setTexture(nullptr);
        m_lineCount = 0;
        setContentSize(m_dimensions);
        return;
    }

    // The outline needs room on every side: the text is laid out inside that margin.
    const int pad = m_ttfConfig.outlineSize;
    const auto padding = static_cast<float>(pad);
    // Shaped by the font: its substitutions, kerning and marks, right-to-left scripts.
    TextLayout::Metrics metrics;
    // Gives a zero advance and only turns control characters away; the real advances come with the
    // shaped glyphs.
    metrics.advance = [](char32_t code, float& advance) {
        advance = 0.0f;
        return !isControl(code);
    };
    FontFreeType* fallback = fallbackFor(font, text);
    metrics.shape = [font, fallback](const std::u32string& all, size_t first, size_t last) {
        return shapeWithFallback(font, fallback, all, first, last);
    };
    // Lines with fallback glyphs keep the main font's height, and the baseline below uses its
    // ascender as well, so both fonts share one baseline.
    metrics.lineHeight = font->getLineHeight();
    TextLayout::Options options;
    // A width of 200 with outline 2 leaves 196 for the text. The minimum of 1 matters because 0
    // would read as "no width set" below and switch wrapping to m_maxLineWidth.
    if (m_dimensions.width > 0.0f)
        options.box.width = std::max(1.0f, m_dimensions.width - 2.0f * padding);
    if (m_dimensions.height > 0.0f)
        options.box.height = std::max(1.0f, m_dimensions.height - 2.0f * padding);
    options.wrapWidth = options.box.width > 0.0f ? options.box.width : m_maxLineWidth;
    options.hAlign = m_hAlign;
    options.vAlign = m_vAlign;
    const TextLayout::Result layout = TextLayout::layout(text, metrics, options);
    m_lineCount = layout.lineWidths.size();

    const bool hasText = !layout.lineWidths.empty();
    // A set side is used as given; a measured one gets the outline margin on both ends. Empty text
    // measures 0 rather than the bare margins.
    const Size content(
        m_dimensions.width > 0.0f ? m_dimensions.width
                                  : (hasText ? layout.boxSize.width + 2.0f * padding : 0.0f),
        m_dimensions.height > 0.0f ? m_dimensions.height
                                   : (hasText ? layout.boxSize.height + 2.0f * padding : 0.0f));
    setContentSize(content);

    // Each glyph at whole pixels: pen on the baseline.
    std::vector<PlacedBitmap> placed;
    placed.reserve(layout.glyphs.size());
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    // Whole pixels let the shadow reuse the text's coverage by shifting the sample position. With
    // offset (2, -2), the pixel at column 10, row 10 reads column 8, row 8, so the shadow falls
    // right and down.
    const int shadowX = m_shadowEnabled ? static_cast<int>(std::lround(m_shadowOffset.x)) : 0;
    const int shadowY = m_shadowEnabled ? static_cast<int>(std::lround(m_shadowOffset.y)) : 0;
    auto include = [&](int x0, int y0, int x1, int y1) {
        // The first box replaces the zeros instead of being merged with them; otherwise the node's
        // origin would be forced into the picture and enlarge it.
        if (!any) {
            minX = x0, maxX = x1, minY = y0, maxY = y1;
            any = true;
            return;
        }
        minX = std::min(minX, x0), maxX = std::max(maxX, x1);
        minY = std::min(minY, y0), maxY = std::max(maxY, y1);
    };
    for (const TextLayout::PlacedGlyph& glyph : layout.glyphs) {
        PlacedBitmap bitmap;
        // The bit is set only by shapeWithFallback when it had a fallback font, so the pointer is
        // not null in that case.
        FontFreeType* source = (glyph.glyph & kFallbackGlyph) ? fallback : font;
        const uint32_t index = glyph.glyph & ~kFallbackGlyph;
        bitmap.fill = source->getGlyphByIndex(index);
        bitmap.shape = pad > 0 ? source->getGlyphByIndex(index, pad) : bitmap.fill;
        if (!bitmap.fill || !bitmap.shape) continue;
        // Blank glyphs such as spaces have moved the pen in the layout already and must not
        // stretch the picture.
        if (bitmap.shape->width == 0 || bitmap.shape->rows == 0) continue;
        bitmap.x = static_cast<int>(std::lround(padding + glyph.penX));
        // The layout measures down from the top and the node up from the bottom. With content
        // height 40, padding 2, line top 0, ascender 20 and no raise, the baseline is at 18.
        bitmap.baseline = static_cast<int>(std::lround(content.height - padding - glyph.lineTop -
                                                       font->getAscender() + glyph.raise));
        const int x0 = bitmap.x + bitmap.shape->left;
        const int yTop = bitmap.baseline + bitmap.shape->top;
        include(x0, yTop - bitmap.shape->rows, x0 + bitmap.shape->width, yTop);
        if (m_shadowEnabled) {
            include(x0 + shadowX, yTop - bitmap.shape->rows + shadowY,
                    x0 + bitmap.shape->width + shadowX, yTop + shadowY);
        }
        placed.push_back(bitmap);
    }
    const int width = maxX - minX;
    const int height = maxY - minY;
    // The quads were cleared at the start, so leaving here draws nothing while the content size
    // set above stays valid. The later early returns rely on this too.
    if (!any || width <= 0 || height <= 0) {
        setTexture(nullptr);
        return;
    }
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        logDebug("Label::updateContent", "text too large to draw: " + m_text,
                 std::max(width, height));
        setTexture(nullptr);
        return;
    }

    CoverageGrid fill, shape;
    fill.reset(minX, maxY, width, height);
    // A shadow without an outline needs the shape grid as well; it then holds the same coverage as
    // the fill. Both grids share origin and size, so one index means the same pixel in each.
    const bool needsShape = pad > 0 || m_shadowEnabled;
    if (needsShape) shape.reset(minX, maxY, width, height);
    for (const PlacedBitmap& bitmap : placed) {
        fill.add(*bitmap.fill, bitmap.x + bitmap.fill->left, bitmap.baseline + bitmap.fill->top);
        if (needsShape) {
            shape.add(*bitmap.shape, bitmap.x + bitmap.shape->left,
                      bitmap.baseline + bitmap.shape->top);
        }
    }

    // Premultiplied pixels: shadow, then outline over it, then the fill over both.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const CoverageColors fillColors(m_textColor);
    const CoverageColors outlineColors(m_outlineColor);
    const CoverageColors shadowColors(m_shadowColor);
    const bool hasOutline = pad > 0;
    for (int r = 0; r < height; ++r) {
        const uint8_t* fillRow = fill.values.data() + static_cast<size_t>(r) * width;
        uint8_t* out = rgba.data() + static_cast<size_t>(r) * width * 4;
        for (int c = 0; c < width; ++c, out += 4) {
            // Composed from the front backwards: each lower layer is put under what is already
            // there. That gives the layering described above without a separate pass over the
            // picture per layer.
            Premultiplied pixel = fillColors.at[fillRow[c]];
            if (hasOutline) pixel = over(pixel, outlineColors.at[shape.at(c, r)]);
            // Rows grow downwards, so a shadow moved up by y samples y rows lower.
            if (m_shadowEnabled)
                pixel = over(pixel, shadowColors.at[shape.at(c - shadowX, r + shadowY)]);
            out[0] = pixel.r;
            out[1] = pixel.g;
            out[2] = pixel.b;
            out[3] = pixel.a;
        }
    }
    Texture2D* texture = Texture2D::createWithData(rgba.data(), width, height);
    if (!texture) {
        setTexture(nullptr);
        return;
    }
    // Must come before setTexture, which reads this flag to choose the blend function.
    texture->setPremultipliedAlpha(true);
    setTexture(texture);
    // One quad shows the whole picture at its own bounds, which may reach beyond the content box,
    // for example where the shadow sticks out.
    m_quads.resize(1);
    setQuad(m_quads[0],
            Rect(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(width),
                 static_cast<float>(height)),
            0.0f, 0.0f, 1.0f, 1.0f);
}

void Label::updateBitmapContent(const std::u32string& text)
{
    m_quads.clear();
    BitmapFont* font = m_bitmapFont;
    // Missing characters are gathered so that a rebuild logs one line, not one per character. Only
    // "more than none" is used, because the layout may ask for the same character repeatedly.
    size_t missing = 0;
    char32_t firstMissing = 0;
    TextLayout::Metrics metrics;
    metrics.advance = [&](char32_t code, float& advance) {
        if (isControl(code)) return false;
        const BitmapFont::Glyph* glyph = font->getGlyph(code);
        if (!glyph) {
            if (missing++ == 0) firstMissing = code;
            return false;
        }
        advance = static_cast<float>(glyph->xAdvance);
        return true;
    };
    metrics.kerning = [font](char32_t left, char32_t right) {
        return static_cast<float>(font->getKerning(left, right));
    };
    metrics.lineHeight = static_cast<float>(font->getLineHeight());
    TextLayout::Options options;
    options.box = m_dimensions;
    options.wrapWidth = m_dimensions.width > 0.0f ? m_dimensions.width : m_maxLineWidth;
    options.hAlign = m_hAlign;
    options.vAlign = m_vAlign;
    const TextLayout::Result layout = TextLayout::layout(text, metrics, options);
    if (missing > 0) {
        logDebug("Label::updateContent", "no glyph in " + m_bmFontFile + " for character",
                 static_cast<int>(firstMissing));
    }
    m_lineCount = layout.lineWidths.size();
    // Set before the texture check, so the label has its proper size even when there is no picture
    // to draw from.
    setContentSize(layout.boxSize);
    if (!m_texture) return;

    // Glyphs by page, in text order within a page: one draw command a page.
    struct PageQuad {
        size_t page;
        V3F_C4B_T2F_Quad quad;
    };
    std::vector<PageQuad> glyphs;
    glyphs.reserve(layout.glyphs.size());
    for (const TextLayout::PlacedGlyph& placed : layout.glyphs) {
        // The layout passes back character codes, so the glyph is looked up again. Spaces and
        // other glyphs without an area have already advanced the pen and need no quad.
        const BitmapFont::Glyph* glyph = font->getGlyph(placed.code);
        if (!glyph || glyph->width == 0 || glyph->height == 0) continue;
        const auto page = static_cast<size_t>(glyph->page);
        if (page >= m_pages.size() || !m_pages[page]) continue; // its picture did not load
        const float pageWidth = static_cast<float>(m_pages[page]->getPixelsWide());
        const float pageHeight = static_cast<float>(m_pages[page]->getPixelsHigh());
        const float w = static_cast<float>(glyph->width);
        const float h = static_cast<float>(glyph->height);
        // Pen and line top are rounded before the font's whole offsets are added. With box height
        // 32, line top 0, y offset 5 and glyph height 20, the quad spans y 7 to 27.
        const float x = std::round(placed.penX) + static_cast<float>(glyph->xOffset);
        const float top =
            layout.boxSize.height - std::round(placed.lineTop) - static_cast<float>(glyph->yOffset);
        // The image offset shifts the glyph's place within the picture: x 64 with offset 100 on a
        // page 512 wide gives 164 / 512, about 0.32.
        const float u0 = (static_cast<float>(glyph->x) + m_imageOffset.x) / pageWidth;
        const float v0 = (static_cast<float>(glyph->y) + m_imageOffset.y) / pageHeight;
        V3F_C4B_T2F_Quad quad;
        setQuad(quad, Rect(x, top - h, w, h), u0, v0, u0 + w / pageWidth, v0 + h / pageHeight);
        glyphs.push_back({page, quad});
    }
    // Stable, so glyphs on the same page keep their text order and overlap in the same way on
    // every rebuild.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const PageQuad& a, const PageQuad& b) { return a.page < b.page; });
    // Call it before the quad is appended: it extends the last run only if that run has the same
    // page and ends exactly at the current end of m_quads.
    auto addRun = [this](size_t page) {
        if (!m_runs.empty() && m_runs.back().page == page &&
            m_runs.back().first + m_runs.back().count == m_quads.size()) {
            ++m_runs.back().count;
        } else {
            m_runs.push_back({m_quads.size(), 1, page});
        }
    };
    if (m_shadowEnabled) {
        // The shadow copies go first so the text draws over them.
        for (PageQuad shadow : glyphs) {
            // The loop variable is a copy, so moving its corners leaves the text's own quads in
            // place.
            for (V3F_C4B_T2F* corner :
                 {&shadow.quad.tl, &shadow.quad.bl, &shadow.quad.tr, &shadow.quad.br}) {
                corner->vertices.x += m_shadowOffset.x;
                corner->vertices.y += m_shadowOffset.y;
            }
            addRun(shadow.page);
            m_quads.push_back(shadow.quad);
        }
        // This empty run keeps the text from extending the shadow's run. Five glyphs on page 0
        // give {0, 5, 0} and then {5, 5, 0}, the empty run having grown into the second; if the
        // text starts on another page it stays empty and draw skips it.
        if (!m_runs.empty()) m_runs.push_back({m_quads.size(), 0, 0}); // shadows end here
    }
    // Adds exactly as many quads as the shadow pass did, which is what lets updateColor treat the
    // first half as shadow.
    for (const PageQuad& glyph : glyphs) {
        addRun(glyph.page);
        m_quads.push_back(glyph.quad);
    }
}

} // namespace engine
