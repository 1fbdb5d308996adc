/*
 * Opens font faces with FreeType, turns their glyphs into 8-bit coverage bitmaps and shapes text
 * with HarfBuzz. Fonts come from a registry shared by the whole program, which keeps one object
 * for each path, face and size. Requests by character or by glyph index meet in getGlyphByIndex,
 * which caches what the rasterising methods produce. Shaping cuts the text into runs of one
 * direction, puts the runs in display order and appends each run's glyphs, whose indices go back
 * to getGlyphByIndex. Drawing and shaping share one face, so its size must be set before the
 * metrics are read and the shaper is made. The registry and the glyph caches are used without a
 * lock.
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

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>

namespace engine {

namespace {

#ifdef KT_DEFAULT_FONT
constexpr const char* kDefaultFontFile = KT_DEFAULT_FONT;
#else
// Used unless the build defines KT_DEFAULT_FONT.
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
#ifdef KT_FALLBACK_FONT
constexpr const char* kFallbackFontFile = KT_FALLBACK_FONT;
#else
constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
#endif

// The FreeType library and the cached fonts (each retained). Kept for the whole run: a
// label freed late in the program's exit still closes its face on a live library.
struct Registry {
    FT_Library library = nullptr;
    // Set after one failed start, so later calls return null without trying or logging again.
    bool libraryFailed = false;
    // One flag serves all sizes, and purgeCache leaves it as it is.
    bool fallbackFailed = false; // tried once, and it did not open
    // Keyed by path, face index and size in 1/64 pixel; see getOrCreate.
    std::unordered_map<std::string, FontFreeType*> fonts;
};

Registry& registry()
{
    static Registry* s_registry = new Registry();
    return *s_registry;
}

// Starts FreeType on the first call. Null means it did not start, and that answer stays for the
// rest of the run.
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
    // Filled with zeros before the early return, so a glyph without pixels, such as a space, is
    // still a valid blank one.
    out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
    if (!bitmap.buffer || out.width == 0 || out.rows == 0) return;
    // The pitch is the number of bytes from one source row to the next and can exceed the width
    // because of padding. The source is therefore stepped by pitch, while the target rows are
    // packed by width.
    const int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < out.rows; ++y) {
        // A negative pitch stores the bottom row first.
        const int sourceRow = bitmap.pitch >= 0 ? y : out.rows - 1 - y;
        const unsigned char* row = bitmap.buffer + static_cast<size_t>(sourceRow) * pitch;
        uint8_t* target = out.coverage.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 reads byte 1
                // with mask 0x80 >> 2 = 0x20.
                target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                target[x] = row[x];
            }
        }
    }
}

// The bitmap grown by `radius` pixels on every side, each pixel the largest coverage within
// that distance: an outline for a font that has no outlines to stroke.
void dilate(const FontFreeType::Glyph& fill, int radius, FontFreeType::Glyph& out)
{
    // A fill 10 pixels wide with radius 2 becomes 14 wide. Its left edge moves 2 pixels left and
    // its top 2 up (top counts upwards from the baseline), so the outline stays centred on the
    // fill. The advance is unchanged, so both lay out alike.
    out.width = fill.width + 2 * radius;
    out.rows = fill.rows + 2 * radius;
    out.left = fill.left - radius;
    out.top = fill.top + radius;
    out.advance = fill.advance;
    out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
    for (int y = 0; y < fill.rows; ++y) {
        for (int x = 0; x < fill.width; ++x) {
            const uint8_t value = fill.coverage[static_cast<size_t>(y) * fill.width + x];
            if (value == 0) continue;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Keeps the brush round: with radius 2 the offset (2, 0) counts, as 4 <= 4,
                    // but (2, 1) gives 5 and is left out.
                    if (dx * dx + dy * dy > radius * radius) continue;
                    // No bounds check is needed: dy is at least -radius and at most radius, so the
                    // row runs from 0 to out.rows - 1, and the column likewise.
                    uint8_t& target =
                        out.coverage[static_cast<size_t>(y + radius + dy) * out.width +
                                     (x + radius + dx)];
                    // Brushes of neighbouring pixels overlap; taking the maximum makes the result
                    // independent of the order they are visited in.
                    target = std::max(target, value);
                }
            }
        }
    }
}

// ---- runs of one direction, for shaping ----

// How a character takes part in ordering: a letter of a left-to-right or right-to-left
// script, a number (always left to right), or neutral (spaces, punctuation, marks).
// A mark (an accent, a vowel sign) goes with the character before it.
enum class Strength { Left, Right, Number, Neutral, Mark };

// A half-open range [first, last) of indices into the whole text, not into the part being shaped.
struct Run {
    size_t first = 0;
    size_t last = 0;
    bool rightToLeft = false;
    int level = 0; // 0 left to right in a left-to-right paragraph; 1 right to left; 2 left
                   // to right inside a right-to-left paragraph
};

Strength strengthOf(char32_t code)
{
    // Digits are tested before the script, because 0 to 9 belong to the common script and would
    // otherwise come out as neutral.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    if (hb_unicode_general_category(unicode, code) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER)
        return Strength::Number;
    const hb_script_t script = hb_unicode_script(unicode, code);
    // Characters of inherited script take the script of the character they are attached to, so
    // they have no direction of their own.
    if (script == HB_SCRIPT_INHERITED) return Strength::Mark;
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_UNKNOWN) return Strength::Neutral;
    switch (hb_script_get_horizontal_direction(script)) {
    case HB_DIRECTION_LTR:
        return Strength::Left;
    case HB_DIRECTION_RTL:
        return Strength::Right;
    default:
        // Reached for scripts to which HarfBuzz gives no single horizontal direction.
        return Strength::Neutral;
    }
}

// Cuts text[first, last) into runs of one direction, in logical order. Neutrals between
// two runs of one direction take it; elsewhere they take the paragraph's.
std::vector<Run> directionRuns(const std::u32string& text, size_t first, size_t last,
                               bool& paragraphRightToLeft)
{
    std::vector<Strength> strengths(last - first);
    paragraphRightToLeft = false;
    bool foundLetter = false;
    for (size_t i = first; i < last; ++i) {
        strengths[i - first] = strengthOf(text[i]);
        // The previous entry is already resolved, so several marks in a row all take the strength
        // of their base character. A mark at the very start has no base and counts as neutral.
        if (strengths[i - first] == Strength::Mark)
            strengths[i - first] = i > first ? strengths[i - first - 1] : Strength::Neutral;
        // The first letter decides the paragraph's direction. Digits and neutrals do not, so "12"
        // followed by Hebrew is a right-to-left paragraph; text without letters stays left to
        // right.
        if (!foundLetter && strengths[i - first] != Strength::Neutral &&
            strengths[i - first] != Strength::Number) {
            paragraphRightToLeft = strengths[i - first] == Strength::Right;
            foundLetter = true;
        }
    }
    // Resolved direction of each character: true for right to left.
    std::vector<char> rtl(strengths.size(), paragraphRightToLeft);
    // Entries start with the paragraph's direction and only strong characters and numbers override
    // it. Numbers run left to right even in a right-to-left paragraph.
    for (size_t i = 0; i < strengths.size(); ++i) {
        if (strengths[i] == Strength::Left || strengths[i] == Strength::Number) rtl[i] = false;
        if (strengths[i] == Strength::Right) rtl[i] = true;
    }
    for (size_t i = 0; i < strengths.size();) {
        if (strengths[i] != Strength::Neutral) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < strengths.size() && strengths[end] == Strength::Neutral)
            ++end;
        // A stretch at either end of the text, or between differing directions, keeps the
        // paragraph's direction. In a right-to-left paragraph the space between two Latin words
        // has left to right on both sides, so the words stay one run and keep their order.
        if (i > 0 && end < strengths.size() && rtl[i - 1] == rtl[end]) {
            for (size_t k = i; k < end; ++k)
                rtl[k] = rtl[i - 1];
        }
        i = end;
    }
    // Neighbours of equal direction merge, so directions alternate from run to run. Two Hebrew
    // letters, a space and "12" give [0, 3) at level 1 and [3, 5) at level 2: the space lies
    // between differing directions and keeps the paragraph's.
    std::vector<Run> runs;
    for (size_t i = 0; i < rtl.size(); ++i) {
        if (runs.empty() || runs.back().rightToLeft != static_cast<bool>(rtl[i])) {
            Run run;
            run.first = first + i;
            run.rightToLeft = rtl[i];
            run.level = run.rightToLeft ? 1 : (paragraphRightToLeft ? 2 : 0);
            runs.push_back(run);
        }
        runs.back().last = first + i + 1;
    }
    return runs;
}

// Runs from logical to display order: from the highest level down to the lowest odd one,
// every stretch of runs at that level or above is reversed.
void orderForDisplay(std::vector<Run>& runs)
{
    int highest = 0;
    for (const Run& run : runs)
        highest = std::max(highest, run.level);
    // Levels 1, 2, 1 for runs A, B, C: the pass for 2 reverses B alone, which changes nothing, and
    // the pass for 1 reverses all three into C, B, A. Levels 0, 1, 0 keep their order. Only whole
    // runs move here; the characters inside a right-to-left run are put in visual order by
    // HarfBuzz.
    for (int level = highest; level >= 1; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && runs[end].level >= level)
                ++end;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
FontFreeType* FontFreeType::getOrCreate(const std::string& fullPath, float size, int faceIndex)
{
    // Written as a negation so that NaN is refused too.
    if (!(size > 0.0f)) {
        logDebug("FontFreeType::getOrCreate", "font size must be positive for " + fullPath);
        return nullptr;
    }
    if (faceIndex < 0) {
        logDebug("FontFreeType::getOrCreate", "no face of negative index in " + fullPath,
                 faceIndex);
        return nullptr;
    }
    // Rounded to FreeType's 1/64 pixel, as in setPixelSize, so sizes that would give the same face
    // size share one font: 12.0 and 12.005 both become 768.
    const auto size64 = static_cast<long>(std::lround(size * 64.0f));
    const std::string key =
        fullPath + "#" + std::to_string(faceIndex) + "@" + std::to_string(size64);
    Registry& r = registry();
    auto found = r.fonts.find(key);
    // The cache's own reference is not passed on: a caller that keeps the font past purgeCache
    // must retain it.
    if (found != r.fonts.end()) return found->second;

    auto* font = new (std::nothrow) FontFreeType();
    if (!font) return nullptr;
    if (!font->open(fullPath, size, faceIndex)) {
        // Drops the only reference, and the destructor closes whatever open() had already made.
        // The failure is not cached, so a later call tries the file again.
        font->release();
        return nullptr;
    }
    r.fonts.emplace(key, font); // the cache keeps the first reference
    return font;
}

void FontFreeType::purgeCache()
{
    auto fonts = std::move(registry().fonts);
    // A moved-from map is valid but its contents are unspecified; clearing it makes the registry
    // empty for certain.
    registry().fonts.clear();
    // A font someone else retains lives on, but the next getOrCreate for its key opens a new
    // object.
    for (auto& entry : fonts)
        entry.second->release();
}

std::string FontFreeType::getDefaultFontFile()
{
    return kDefaultFontFile;
}

FontFreeType* FontFreeType::getFallback(float size)
{
    Registry& r = registry();
    if (r.fallbackFailed) return nullptr;
    FontFreeType* font = getOrCreate(kFallbackFontFile, size);
    if (!font) r.fallbackFailed = true; // logged by the open
    return font;
}

FontFreeType::~FontFreeType()
{
    // The shaper holds its own reference to the face, so the face is closed only once both
    // references are dropped.
    if (m_shaper) hb_font_destroy(m_shaper);
    if (m_face) FT_Done_Face(m_face);
}

bool FontFreeType::open(const std::string& fullPath, float size, int faceIndex)
{
    FT_Library lib = library();
    if (!lib) return false;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(lib, fullPath.c_str(), faceIndex, &face);
    if (error || !face) {
        // Asking for face -1 only counts the faces.
        FT_Face probe = nullptr;
        // Stays 0 when the index is 0 or the file does not open at all, which selects the plainer
        // message below.
        long faces = 0;
        if (faceIndex > 0 && FT_New_Face(lib, fullPath.c_str(), -1, &probe) == 0 && probe) {
            faces = probe->num_faces;
            FT_Done_Face(probe);
        }
        if (faces > 0) {
            logDebug("FontFreeType::open",
                     "no face " + std::to_string(faceIndex) + " in " + fullPath + ", faces:",
                     static_cast<int>(faces));
        } else {
            logDebug("FontFreeType::open", "cannot open font " + fullPath);
        }
        return false;
    }
    // Stored before the next step that can fail, so the destructor closes the face if sizing
    // fails.
    m_face = face;
    m_fontFile = fullPath;
    m_faceIndex = faceIndex;
    // Must come before the metrics, which belong to the chosen size, and before the shaper, which
    // takes its scale from the face when it is created.
    if (!setPixelSize(size)) return false;
    // Metrics are in 1/64 pixel: 832 is 13 pixels. The descender is normally negative, so for a
    // font without a line height 12 - (-3) gives 15.
    m_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m_descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    m_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    if (m_lineHeight <= 0.0f) m_lineHeight = m_ascender - m_descender;
    // Shaping reads the same face with the same (hinted) advances the glyphs are drawn with.
    m_shaper = hb_ft_font_create_referenced(face);
    // HarfBuzz loads without hinting by default. Its advances could then differ from those of the
    // drawn glyphs, and getKerning would report the difference as kerning.
    if (m_shaper) hb_ft_font_set_load_flags(m_shaper, FT_LOAD_DEFAULT);
    return true;
}

bool FontFreeType::setPixelSize(float size)
{
    m_size = size;
    // Width 0 in the call below means the same as the height. A face with neither contours nor
    // strikes also comes here, so the strike search below has at least one entry.
    if (FT_IS_SCALABLE(m_face) || m_face->num_fixed_sizes <= 0) {
        // 72 dpi makes one point one pixel.
        const FT_Error error =
            FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
        if (error) {
            logDebug("FontFreeType::open", "cannot size font " + m_fontFile,
                     static_cast<int>(size));
            return false;
        }
        return true;
    }
    // Only bitmaps: the strike nearest the size asked for.
    int nearest = 0;
    for (int i = 1; i < m_face->num_fixed_sizes; ++i) {
        const float distance = std::fabs(m_face->available_sizes[i].y_ppem / 64.0f - size);
        // The strict comparison keeps the earlier strike on a tie: with strikes 12 and 16 and a
        // size of 14, 12 stays if it is listed first.
        if (distance < std::fabs(m_face->available_sizes[nearest].y_ppem / 64.0f - size))
            nearest = i;
    }
    if (FT_Select_Size(m_face, nearest)) {
        logDebug("FontFreeType::open", "cannot size font " + m_fontFile, static_cast<int>(size));
        return false;
    }
    const int strike =
        static_cast<int>(std::lround(m_face->available_sizes[nearest].y_ppem / 64.0f));
    // Only a notice: asked for 18 with 16 as the nearest strike, the font opens and draws at 16,
    // while m_size keeps 18.
    if (strike != static_cast<int>(std::lround(size))) {
        logDebug("FontFreeType::open",
                 "a font of bitmaps only, drawn at its nearest size: " + m_fontFile, strike);
    }
    return true;
}

std::string FontFreeType::getFamilyName() const
{
    return m_face && m_face->family_name ? m_face->family_name : "";
}

// ---------------------------------------------------------------------------------------
const FontFreeType::Glyph* FontFreeType::getGlyph(char32_t code)
{
    return getOutlineGlyph(code, 0);
}

const FontFreeType::Glyph* FontFreeType::getOutlineGlyph(char32_t code, int outlineSize)
{
    if (!m_face) return nullptr;
    // A character the font lacks has index 0, the font's missing-glyph picture, so the result is
    // not null for it. Ask hasGlyph to tell the two apart.
    return getGlyphByIndex(FT_Get_Char_Index(m_face, code), outlineSize);
}

const FontFreeType::Glyph* FontFreeType::getGlyphByIndex(uint32_t index, int outlineSize)
{
    if (outlineSize < 0) outlineSize = 0;
    // The outline size is in the high half and the glyph index in the low half: size 2 and index
    // 36 give 0x0000000200000024. Characters that map to one glyph share its entry.
    const uint64_t key = (static_cast<uint64_t>(outlineSize) << 32) | index;
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end()) return &found->second;
    Glyph glyph;
    // A failure is not stored, so the next request tries and logs again.
    if (!rasterise(index, outlineSize, glyph)) return nullptr;
    return &m_glyphs.emplace(key, std::move(glyph)).first->second;
}

bool FontFreeType::hasGlyph(char32_t code) const
{
    return m_face && FT_Get_Char_Index(m_face, code) != 0;
}

float FontFreeType::getKerning(char32_t left, char32_t right)
{
    // Kerning is measured rather than read from a table: the pair is shaped, and the first glyph's
    // advance is compared with its plain one. A shaped advance of 10 against a plain 11 gives -1.
    if (!m_shaper) return 0.0f;
    const uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
    auto found = m_kernings.find(key);
    if (found != m_kernings.end()) return found->second;
    const std::u32string pair{left, right};
    const ShapedText shaped = shape(pair, 0, 2);
    // Stays 0 for a right-to-left pair as well, because its first glyph in display order belongs
    // to the second character, cluster 1.
    float kerning = 0.0f;
    // Only a pair that stays two glyphs in order has a kerning; a ligature has none.
    if (shaped.glyphs.size() == 2 && shaped.glyphs[0].cluster == 0) {
        // Looked up by the shaped index, not by the character: shaping may substitute a glyph, and
        // both advances must be of the same one.
        const Glyph* plain = getGlyphByIndex(shaped.glyphs[0].index);
        if (plain) kerning = shaped.glyphs[0].advance - plain->advance;
    }
    // Zero is stored too, so pairs without kerning are shaped only once.
    m_kernings.emplace(key, kerning);
    return kerning;
}

// ---------------------------------------------------------------------------------------
FontFreeType::ShapedText FontFreeType::shape(const std::u32string& text, size_t first, size_t last)
{
    ShapedText shaped;
    // A `last` past the end means the end of the text. An empty range, or a font without a shaper,
    // gives no glyphs.
    last = std::min(last, text.size());
    if (!m_shaper || first >= last) return shaped;
    // The paragraph's direction is judged from [first, last) alone, so a wrapped line that starts
    // with a word of the other direction can differ from the line before it.
    std::vector<Run> runs = directionRuns(text, first, last, shaped.rightToLeft);
    orderForDisplay(runs);
    for (const Run& run : runs)
        shapeRun(text, run.first, run.last, run.rightToLeft, shaped.glyphs);
    return shaped;
}

void FontFreeType::shapeRun(const std::u32string& text, size_t first, size_t last, bool rightToLeft,
                            std::vector<ShapedGlyph>& out)
{
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is context, so joining and kerning see across the run's ends.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(first),
                        static_cast<int>(last - first));
    // Set before the guess, which fills in only what is still unset: here the script and the
    // language.
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // HarfBuzz returns a right-to-left run already in left-to-right display order, so appending as
    // it comes keeps the whole line in display order.
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph glyph;
        // After shaping this field holds a glyph index, no longer a character.
        glyph.index = infos[i].codepoint;
        // Counts from the start of the whole text, not from the run or from shape's `first`. A
        // ligature carries the index of its earliest character.
        glyph.cluster = infos[i].cluster;
        glyph.advance = static_cast<float>(positions[i].x_advance) / 64.0f;
        glyph.xOffset = static_cast<float>(positions[i].x_offset) / 64.0f;
        glyph.yOffset = static_cast<float>(positions[i].y_offset) / 64.0f;
        out.push_back(glyph);
    }
    hb_buffer_destroy(buffer);
}

// ---------------------------------------------------------------------------------------
bool FontFreeType::rasterise(uint32_t index, int outlineSize, Glyph& out)
{
    if (!m_face) return false;
    if (outlineSize > 0) return rasteriseOutline(index, outlineSize, out);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER)) {
        logDebug("FontFreeType::rasterise", "glyph fails in " + m_fontFile,
                 static_cast<int>(index));
        return false;
    }
    // The face has a single slot that the next load overwrites, including loads made by the
    // shaper, so everything needed is copied out here.
    const FT_GlyphSlot slot = m_face->glyph;
    copyBitmap(slot->bitmap, out);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    return true;
}

// The glyph's contours stroked on their outer side, then filled; a glyph that is only a
// bitmap is grown instead.
bool FontFreeType::rasteriseOutline(uint32_t index, int outlineSize, Glyph& out)
{
    // Embedded bitmaps are skipped so that a font holding both kinds yields its contours. A failed
    // load also takes the growing path, where the plain glyph may still load.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) ||
        m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        // Goes through the cache with outline 0, which leads to the plain branch of rasterise, so
        // this cannot recurse further.
        const Glyph* fill = getGlyphByIndex(index, 0);
        if (!fill) return false;
        dilate(*fill, outlineSize, out);
        return true;
    }
    // The plain advance is kept for the stroked glyph, so outline and fill step along the line
    // together.
    const float advance = static_cast<float>(m_face->glyph->advance.x) / 64.0f;
    FT_Glyph glyph = nullptr;
    // Makes a copy independent of the slot; from here on each way out must free it.
    if (FT_Get_Glyph(m_face->glyph, &glyph)) return false;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library(), &stroker)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    // The radius is in 1/64 pixel: an outline of 2 becomes 128, two pixels on the outer side.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlineSize) * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    // The order matters: each step runs only if the one before succeeded. The 0 picks the outside
    // border, and the final 1 in both calls frees the old glyph and puts the new one in its place.
    // The format test guards the cast below.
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
                 static_cast<int>(index));
    }
    // After replacement or failure, `glyph` still names exactly one live object, so this single
    // call serves both outcomes.
    FT_Done_Glyph(glyph);
    FT_Stroker_Done(stroker);
    return ok;
}

} // namespace engine
