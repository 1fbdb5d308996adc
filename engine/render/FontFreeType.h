#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

struct FT_FaceRec_;

namespace engine {

// One TrueType font file at one pixel size, read through FreeType, with its rasterised
// glyphs kept for reuse. Instances live in a process-wide cache keyed by file and size, so
// every label of the same font and size shares one face; a label retains the font it uses,
// so purging the cache never pulls a face from under it. Sizes are in design units: one
// unit is one pixel of the glyph bitmaps. Main thread only.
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

    // The cached font for the file (a full path) at `size`, opened on first use; null (one
    // diagnostic line) when FreeType cannot open the file or the size is not positive.
    // The cache holds it until purgeCache(); retain it to keep it longer.
    [[nodiscard]] static FontFreeType* getOrCreate(const std::string& fullPath, float size);
    // Releases the cached fonts; those nobody else retains are closed.
    static void purgeCache();
    // The system font (DejaVu Sans) every unknown font name falls back to.
    [[nodiscard]] static std::string getDefaultFontFile();

    // The glyph of a character (the font's missing-glyph box when it has none), or null
    // when FreeType fails on it.
    [[nodiscard]] const Glyph* getGlyph(char32_t code);
    // The glyph grown by `outlineSize` pixels on every side: the outline's shape, filled.
    [[nodiscard]] const Glyph* getOutlineGlyph(char32_t code, int outlineSize);
    [[nodiscard]] bool hasGlyph(char32_t code) const;
    // Horizontal kerning between two neighbours, pixels (0 when the font has none).
    [[nodiscard]] float getKerning(char32_t left, char32_t right) const;

    [[nodiscard]] float getLineHeight() const { return m_lineHeight; }
    [[nodiscard]] float getAscender() const { return m_ascender; }   // above the baseline
    [[nodiscard]] float getDescender() const { return m_descender; } // below it, negative
    [[nodiscard]] float getSize() const { return m_size; }
    [[nodiscard]] const std::string& getFontFile() const { return m_fontFile; }

    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

protected:
    FontFreeType() = default;
    ~FontFreeType() override;

private:
    [[nodiscard]] bool open(const std::string& fullPath, float size);
    [[nodiscard]] bool rasterise(char32_t code, int outlineSize, Glyph& out);

    FT_FaceRec_* m_face = nullptr; // owned
    std::string m_fontFile;
    float m_size = 0.0f;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;
    float m_descender = 0.0f;
    // Key: code point in the low 32 bits, outline size above (0 for the plain glyph).
    std::unordered_map<uint64_t, Glyph> m_glyphs;
};

} // namespace engine
