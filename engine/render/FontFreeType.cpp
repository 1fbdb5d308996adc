/*
 * Opens font files through FreeType and turns characters into coverage bitmaps, plain or grown by
 * an outline. getOrCreate() finds or opens a font in a process-wide registry, which also holds the
 * one FreeType library, started on first use. Each font then fills its own glyph map on demand: a
 * lookup that misses goes to rasterise(), which loads the glyph into the face's single slot and
 * copies the pixels out. FreeType measures in 1/64 pixel, so sizes are multiplied by 64 on the way
 * in and metrics divided by 64 on the way out.
 */
#include "engine/render/FontFreeType.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/base/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace engine {

namespace {

#ifdef KT_DEFAULT_FONT
constexpr const char* kDefaultFontFile = KT_DEFAULT_FONT;
#else
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

// The FreeType library and the cached fonts (each retained). Kept for the whole run: a
// label freed late in the program's exit still closes its face on a live library.
struct Registry {
    FT_Library library = nullptr;
    // Remembers a failed start, so that library() tries and logs it only once.
    bool libraryFailed = false;
    std::unordered_map<std::string, FontFreeType*> fonts;
};

Registry& registry()
{
    static Registry* s_registry = new Registry();
    return *s_registry;
}

// Starts FreeType on the first call; after a failure it returns null each time.
FT_Library library()
{
    Registry& r = registry();
    if (!r.library && !r.libraryFailed) {
        const FT_Error error = FT_Init_FreeType(&r.library);
        if (error) {
            r.library = nullptr;
            r.libraryFailed = true;
            logDebug("FontFreeType", "FreeType does not start, error", error);
        }
    }
    return r.library;
}

// Copies a FreeType bitmap (grey or one bit a pixel, either row order) into top-down
// 8-bit coverage.
void copyBitmap(const FT_Bitmap& bitmap, FontFreeType::Glyph& out)
{
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
    if (!bitmap.buffer || out.width == 0 || out.rows == 0) return;
    // Bytes from one row to the next, which can be more than the pixels need because of padding.
    const int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < out.rows; ++y) {
        // A negative pitch stores the bottom row first.
        const int sourceRow = bitmap.pitch >= 0 ? y : out.rows - 1 - y;
        const unsigned char* row = bitmap.buffer + static_cast<size_t>(sourceRow) * pitch;
        uint8_t* target = out.coverage.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One-bit pixels are packed from the high bit down: x = 10 is byte 1, mask 0x80 >>
                // 2 = 0x20.
                target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                target[x] = row[x];
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
FontFreeType* FontFreeType::getOrCreate(const std::string& fullPath, float size)
{
    // Written this way round so that NaN is refused too.
    if (!(size > 0.0f)) {
        logDebug("FontFreeType::getOrCreate", "font size must be positive for " + fullPath);
        return nullptr;
    }
    // The key uses the same rounding as open(): sizes 12 and 12.005 both become 768 and share one
    // font, whose getSize() reports whichever was asked for first.
    const auto size64 = static_cast<long>(std::lround(size * 64.0f));
    const std::string key = fullPath + "@" + std::to_string(size64);
    Registry& r = registry();
    auto found = r.fonts.find(key);
    if (found != r.fonts.end()) return found->second;

    auto* font = new (std::nothrow) FontFreeType();
    if (!font) return nullptr;
    if (!font->open(fullPath, size)) {
        // Drops the only reference; the destructor closes the face if open() got that far.
        font->release();
        return nullptr;
    }
    r.fonts.emplace(key, font); // the cache keeps the first reference
    return font;
}

void FontFreeType::purgeCache()
{
    // The map is taken out first, so the releases work on a list nobody else can reach. A font
    // still retained elsewhere lives on, but the next getOrCreate() for its key opens a new
    // instance.
    auto fonts = std::move(registry().fonts);
    registry().fonts.clear();
    for (auto& entry : fonts)
        entry.second->release();
}

std::string FontFreeType::getDefaultFontFile()
{
    return kDefaultFontFile;
}

FontFreeType::~FontFreeType()
{
    if (m_face) FT_Done_Face(m_face);
}

bool FontFreeType::open(const std::string& fullPath, float size)
{
    FT_Library lib = library();
    if (!lib) return false;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(lib, fullPath.c_str(), 0, &face);
    if (error || !face) {
        logDebug("FontFreeType::open", "cannot open font " + fullPath);
        return false;
    }
    // Stored before the sizing call can fail, so the destructor closes the face in that case as
    // well.
    m_face = face;
    // 72 dpi makes one point one pixel.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
    if (error) {
        logDebug("FontFreeType::open", "cannot size font " + fullPath, static_cast<int>(size));
        return false;
    }
    m_fontFile = fullPath;
    m_size = size;
    m_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m_descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    m_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    // The descender is negative, so this adds the two: 19 - (-5) = 24.
    if (m_lineHeight <= 0.0f) m_lineHeight = m_ascender - m_descender;
    return true;
}

// ---------------------------------------------------------------------------------------
const FontFreeType::Glyph* FontFreeType::getGlyph(char32_t code)
{
    return getOutlineGlyph(code, 0);
}

const FontFreeType::Glyph* FontFreeType::getOutlineGlyph(char32_t code, int outlineSize)
{
    if (outlineSize < 0) outlineSize = 0;
    // Outline 2 of "A" (65) gets the key 2 * 2^32 + 65 = 8589934657, apart from the plain "A" at
    // 65.
    const uint64_t key = (static_cast<uint64_t>(outlineSize) << 32) | code;
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end()) return &found->second;
    Glyph glyph;
    if (!rasterise(code, outlineSize, glyph)) return nullptr;
    // Map elements don't move when the map grows, so the pointer stays good for as long as the
    // font lives. Failures are not stored: the next request tries again.
    return &m_glyphs.emplace(key, std::move(glyph)).first->second;
}

bool FontFreeType::hasGlyph(char32_t code) const
{
    // Index 0 is the font's missing-glyph box.
    return m_face && FT_Get_Char_Index(m_face, code) != 0;
}

float FontFreeType::getKerning(char32_t left, char32_t right) const
{
    if (!m_face || !FT_HAS_KERNING(m_face)) return 0.0f;
    FT_Vector delta{};
    const FT_Error error =
        FT_Get_Kerning(m_face, FT_Get_Char_Index(m_face, left), FT_Get_Char_Index(m_face, right),
                       FT_KERNING_DEFAULT, &delta);
    if (error) return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

bool FontFreeType::rasterise(char32_t code, int outlineSize, Glyph& out)
{
    if (!m_face) return false;
    const FT_UInt index = FT_Get_Char_Index(m_face, code);
    if (outlineSize <= 0) {
        // Rendering fills the face's slot, which the next load overwrites; that is why the bitmap
        // is copied.
        if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER)) {
            logDebug("FontFreeType::rasterise", "glyph fails in " + m_fontFile,
                     static_cast<int>(code));
            return false;
        }
        const FT_GlyphSlot slot = m_face->glyph;
        copyBitmap(slot->bitmap, out);
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.advance = static_cast<float>(slot->advance.x) / 64.0f;
        return true;
    }

    // The outline: the glyph's contours stroked on their outer side, then filled.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) ||
        m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        logDebug("FontFreeType::rasterise", "no outline for glyph in " + m_fontFile,
                 static_cast<int>(code));
        return false;
    }
    // Taken from the slot in 1/64 pixel, since a separate FT_Glyph stores its advance in another
    // fixed-point format. It stays the plain glyph's advance, so outline and plain text line up
    // pen by pen.
    const float advance = static_cast<float>(m_face->glyph->advance.x) / 64.0f;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(m_face->glyph, &glyph)) return false;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library(), &stroker)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    // The radius is in 1/64 pixel: an outline of 2 becomes 128.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlineSize) * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    // Each step replaces `glyph` and frees the old one only on success, so the single
    // FT_Done_Glyph() below is right whichever step failed.
    bool ok = FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
              FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0 &&
              glyph->format == FT_GLYPH_FORMAT_BITMAP;
    if (ok) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        copyBitmap(bitmapGlyph->bitmap, out);
        out.left = bitmapGlyph->left;
        out.top = bitmapGlyph->top;
        out.advance = advance;
    } else {
        logDebug("FontFreeType::rasterise", "outline fails in " + m_fontFile,
                 static_cast<int>(code));
    }
    FT_Done_Glyph(glyph);
    FT_Stroker_Done(stroker);
    return ok;
}

} // namespace engine
