#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Places the characters of a text on lines: hard breaks at "\n", word wrap within a width,
// and horizontal and vertical alignment inside a box. It knows nothing of fonts: the caller
// gives each character's advance and the kerning of pairs, so TTF and bitmap-font labels
// share one set of rules. A caller that shapes text (glyphs chosen by context, ligatures,
// right-to-left scripts) gives a shaping function instead: each paragraph is shaped once to
// measure its characters for wrapping, and each line again to place its glyphs.
//
// Wrapping breaks at spaces; a word wider than the whole width is broken between
// characters. Spaces where a line is broken are dropped, and spaces at the end of a line
// do not count towards its width, so right and centred lines align on their ink.
//
// Distances are in the font's units (design units); y is measured down from the top of the
// box, so the caller turns it into its own y-up space.
class TextLayout {
public:
    // A glyph of shaped text: the font's glyph, the index in the text of the first character
    // it stands for, and where it goes relative to the pen (y up).
    struct ShapedGlyph {
        uint32_t glyph = 0;
        size_t cluster = 0;
        float advance = 0.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
    };
    struct Shaped {
        std::vector<ShapedGlyph> glyphs; // display order, left to right
        bool rightToLeft = false;        // the paragraph reads right to left
    };

    struct Metrics {
        // The advance of a character; false when the font has no glyph for it (the
        // character is then left out). With a shaping function only the answer counts.
        std::function<bool(char32_t code, float& advance)> advance;
        // Extra distance between two neighbours (usually negative); may be empty.
        std::function<float(char32_t left, char32_t right)> kerning;
        // Shapes text[first, last); when set, it gives the advances and kerning is unused.
        std::function<Shaped(const std::u32string& text, size_t first, size_t last)> shape;
        float lineHeight = 0.0f;
    };

    struct Options {
        float wrapWidth = 0.0f; // 0: lines break only at "\n"
        Size box;               // a side of 0 takes the measured text's size
        TextHAlignment hAlign = TextHAlignment::Left;
        TextVAlignment vAlign = TextVAlignment::Top;
    };

    struct PlacedGlyph {
        char32_t code = 0;
        size_t line = 0;
        float penX = 0.0f;    // from the left edge of the box, alignment included
        float lineTop = 0.0f; // the line's top, down from the top of the box
        uint32_t glyph = 0;   // shaped text only: the font's glyph
        float raise = 0.0f;   // shaped text only: above the baseline
    };

    struct Result {
        std::vector<PlacedGlyph> glyphs; // spaces included (they may have ink in some fonts)
        std::vector<float> lineWidths;   // advance widths, trailing spaces left out
        Size textSize;                   // widest line x (lines x line height)
        Size boxSize;                    // the box: textSize where the options gave 0
    };

    // An empty text has no lines and a zero text size.
    [[nodiscard]] static Result layout(const std::u32string& text, const Metrics& metrics,
                                       const Options& options);

    // UTF-8 to code points. A malformed sequence (stray continuation byte, truncated or
    // overlong form, surrogate, value past U+10FFFF) becomes U+FFFD and decoding goes on
    // after its first byte; `malformed` (when given) says whether that happened.
    [[nodiscard]] static std::u32string decodeUtf8(const std::string& text,
                                                   bool* malformed = nullptr);
};

} // namespace engine
