#pragma once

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
// share one set of rules.
//
// Wrapping breaks at spaces; a word wider than the whole width is broken between
// characters. Spaces where a line is broken are dropped, and spaces at the end of a line
// do not count towards its width, so right and centred lines align on their ink.
//
// Distances are in the font's units (design units); y is measured down from the top of the
// box, so the caller turns it into its own y-up space.
class TextLayout {
public:
    struct Metrics {
        // The advance of a character; false when the font has no glyph for it (the
        // character is then left out).
        std::function<bool(char32_t code, float& advance)> advance;
        // Extra distance between two neighbours (usually negative); may be empty.
        std::function<float(char32_t left, char32_t right)> kerning;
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
