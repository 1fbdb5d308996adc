#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A bitmap font read from a ".fnt" file in any of the three forms the font generators write,
// told apart by content:
//   text     lines of a tag and key=value pairs:
//              info face="Name" size=32 ...
//              common lineHeight=36 base=29 scaleW=256 scaleH=256 pages=1 ...
//              page id=0 file="name.png"
//              char id=65 x=2 y=4 width=20 height=24 xoffset=0 yoffset=5 xadvance=21 page=0
//              kerning first=65 second=86 amount=-2
//   XML      <font> with <info>, <common>, <pages><page>, <chars><char>, <kernings><kerning>
//            elements carrying the same attributes;
//   binary   "BMF" and version 3, then blocks 1 (info), 2 (common), 3 (pages), 4 (chars) and
//            5 (kerning pairs).
// Glyph rectangles are in pixels of their page picture, y down from its top row; offsets
// place the rectangle relative to the pen at the top of the line, y down. Page pictures sit
// beside the ".fnt" (their "file" is relative to that folder); a font may have up to
// kMaxPages pages, numbered from 0 without gaps.
//
// Fonts are cached by full path and shared until purgeCache() or the end of the program;
// main thread only.
class BitmapFont : public Ref {
public:
    struct Glyph {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int xOffset = 0;
        int yOffset = 0;
        int xAdvance = 0;
        int page = 0;
    };

    // The cached font of the file (relative names resolve through FileUtils), read on first
    // use; null (one diagnostic line) when the file is missing or is not a bitmap font.
    [[nodiscard]] static BitmapFont* getOrLoad(const std::string& fntFile);
    // A font from text in memory; `folder` (ending with "/" or empty) holds its page.
    // Autoreleased and not cached; null when the text is not a bitmap font.
    [[nodiscard]] static BitmapFont* createWithText(const std::string& text,
                                                    const std::string& folder);
    // Releases the cached fonts (labels that hold one keep it).
    static void purgeCache();

    // Null when the font has no glyph for the character.
    [[nodiscard]] const Glyph* getGlyph(char32_t code) const;
    [[nodiscard]] int getKerning(char32_t left, char32_t right) const;
    [[nodiscard]] int getLineHeight() const { return m_lineHeight; }
    [[nodiscard]] int getBase() const { return m_base; } // baseline, down from a line's top
    [[nodiscard]] int getFontSize() const { return m_fontSize; }
    // The page picture of page 0 as a path: the ".fnt"'s folder joined with its "file".
    [[nodiscard]] const std::string& getPagePath() const { return m_pagePaths.front(); }
    // Page `page`'s picture ("" past the last page).
    [[nodiscard]] std::string getPagePath(int page) const;
    [[nodiscard]] int getPageCount() const { return static_cast<int>(m_pagePaths.size()); }
    [[nodiscard]] size_t getGlyphCount() const { return m_glyphs.size(); }

protected:
    BitmapFont() = default;

public:
    static constexpr int kMaxPages = 64;

private:
    friend class BitmapFontReader;

    [[nodiscard]] bool parse(const std::string& text, const std::string& folder,
                             const std::string& nameForLog);

    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::unordered_map<uint64_t, int> m_kernings; // (first << 32 | second) -> amount
    int m_lineHeight = 0;
    int m_base = 0;
    int m_fontSize = 0;
    std::vector<std::string> m_pagePaths; // by page id; at least page 0 once parsed
};

} // namespace engine
