#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// One face of a TrueType or OpenType font file (or of a ".ttc" collection, by face index)
// at one pixel size, read through FreeType and shaped through HarfBuzz, with its rasterised
// glyphs kept for reuse. Instances live in a process-wide cache keyed by file, face and
// size, so every label of the same font and size shares one face; a label retains the font
// it uses, so purging the cache never pulls a face from under it. Sizes are in design
// units: one unit is one pixel of the glyph bitmaps. Main thread only.
//
// Shaping applies the font's own rules (GSUB substitutions such as Arabic joining forms and
// ligatures, GPOS kerning and mark placement, or the older "kern" table) to runs of one
// script and direction; runs are put in display order by their direction, the paragraph
// taking the direction of its first letter (a simple form of bidirectional ordering:
// numbers and Latin words inside right-to-left text stay left to right).
//
// A font that has only bitmaps (no outlines) is drawn at its nearest bitmap size; its
// outline glyphs are the bitmaps grown by the outline width.
class FontFreeType : public Ref {
public:
    // An 8-bit coverage bitmap, rows top to bottom, placed relative to the pen on the
    // baseline: its top-left pixel is `left` to the right of the pen and `top` above the
    // baseline.
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> coverage; // width * rows
        float advance = 0.0f;
    };

    // A glyph of a shaped text: the font's glyph index, the index in the text of the first
    // character it comes from, and where it goes relative to the pen (pixels, y up).
    struct ShapedGlyph {
        uint32_t index = 0;
        size_t cluster = 0;
        float advance = 0.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
    };
    struct ShapedText {
        std::vector<ShapedGlyph> glyphs; // display order, left to right
        bool rightToLeft = false;        // the paragraph's direction
    };

    // The cached font for the file (a full path) at `size`, opened on first use; null (one
    // diagnostic line) when FreeType cannot open the file or the size is not positive.
    // The cache holds it until purgeCache(); retain it to keep it longer.
    // `faceIndex` picks a face of a collection; a face the file does not have is refused.
    [[nodiscard]] static FontFreeType* getOrCreate(const std::string& fullPath, float size,
                                                   int faceIndex = 0);
    // Releases the cached fonts; those nobody else retains are closed.
    static void purgeCache();
    // The system font (DejaVu Sans) every unknown font name falls back to.
    [[nodiscard]] static std::string getDefaultFontFile();
    // The font that draws the characters a label's font has no glyph for (WenQuanYi Micro
    // Hei: Chinese, Japanese and Korean among them), at `size`; null when it is not there
    // (said once).
    [[nodiscard]] static FontFreeType* getFallback(float size);

    // The glyph of a character (the font's missing-glyph box when it has none), or null
    // when FreeType fails on it.
    [[nodiscard]] const Glyph* getGlyph(char32_t code);
    // The glyph grown by `outlineSize` pixels on every side: the outline's shape, filled.
    [[nodiscard]] const Glyph* getOutlineGlyph(char32_t code, int outlineSize);
    // The same by the font's glyph index, as shape() gives it.
    [[nodiscard]] const Glyph* getGlyphByIndex(uint32_t index, int outlineSize = 0);
    [[nodiscard]] bool hasGlyph(char32_t code) const;
    // Horizontal kerning between two neighbours, pixels (0 when the font has none): what
    // shaping the pair changes in the first one's advance, GPOS kerning included.
    [[nodiscard]] float getKerning(char32_t left, char32_t right);
    // Shapes text[first, last), one line or paragraph without breaks.
    [[nodiscard]] ShapedText shape(const std::u32string& text, size_t first, size_t last);

    [[nodiscard]] float getLineHeight() const { return m_lineHeight; }
    [[nodiscard]] float getAscender() const { return m_ascender; }   // above the baseline
    [[nodiscard]] float getDescender() const { return m_descender; } // below it, negative
    [[nodiscard]] float getSize() const { return m_size; }
    [[nodiscard]] const std::string& getFontFile() const { return m_fontFile; }
    [[nodiscard]] int getFaceIndex() const { return m_faceIndex; }
    [[nodiscard]] std::string getFamilyName() const;

    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

protected:
    FontFreeType() = default;
    ~FontFreeType() override;

private:
    [[nodiscard]] bool open(const std::string& fullPath, float size, int faceIndex);
    [[nodiscard]] bool setPixelSize(float size);
    [[nodiscard]] bool rasterise(uint32_t index, int outlineSize, Glyph& out);
    [[nodiscard]] bool rasteriseOutline(uint32_t index, int outlineSize, Glyph& out);
    void shapeRun(const std::u32string& text, size_t first, size_t last, bool rightToLeft,
                  std::vector<ShapedGlyph>& out);

    FT_FaceRec_* m_face = nullptr; // owned
    hb_font_t* m_shaper = nullptr; // owned; reads m_face
    std::string m_fontFile;
    int m_faceIndex = 0;
    float m_size = 0.0f;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;
    float m_descender = 0.0f;
    // Key: glyph index in the low 32 bits, outline size above (0 for the plain glyph).
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    std::unordered_map<uint64_t, float> m_kernings; // (left << 32 | right) -> pixels
};

} // namespace engine
