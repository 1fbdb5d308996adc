#include "engine/scene/TextLayout.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace engine {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isSpace(char32_t code)
{
    return code == U' ' || code == U'\t';
}

// One character placed on the line being built.
struct LineGlyph {
    char32_t code;
    float x;
    float advance;
    size_t index; // in the text
};

// The advance of text[k] (false: left out) and the kerning between text[j] and text[k].
struct CharacterMetrics {
    std::function<bool(size_t k, float& advance)> advance;
    std::function<float(size_t j, size_t k)> kerning; // may be empty
};

// Builds the lines one character at a time.
class LineBuilder {
public:
    LineBuilder(const std::u32string& text, const CharacterMetrics& metrics, float wrapWidth)
        : m_text(text), m_metrics(metrics), m_wrapWidth(wrapWidth)
    {}

    // Lays out one paragraph (a run of text between hard breaks) as one or more lines.
    void addParagraph(size_t first, size_t last)
    {
        size_t i = first;
        while (i < last) {
            if (isSpace(m_text[i])) {
                place(i, false);
                ++i;
                continue;
            }
            size_t end = i;
            while (end < last && !isSpace(m_text[end]))
                ++end;
            if (m_wrapWidth > 0.0f && m_hasInk && m_penX + measure(i, end) > m_wrapWidth) {
                breakLine(true);
            }
            for (size_t k = i; k < end; ++k)
                place(k, true);
            i = end;
        }
        breakLine(false);
    }

    std::vector<std::vector<LineGlyph>> lines;
    std::vector<float> widths;

private:
    float kerning(size_t k) const
    {
        if (!m_hasPrevious || !m_metrics.kerning) return 0.0f;
        return m_metrics.kerning(m_previous, k);
    }

    // The width a word adds at the current pen (kerning with what precedes it included).
    float measure(size_t first, size_t last) const
    {
        float width = 0.0f;
        bool hasPrevious = m_hasPrevious;
        size_t previous = m_previous;
        for (size_t k = first; k < last; ++k) {
            float advance = 0.0f;
            if (!m_metrics.advance(k, advance)) continue;
            if (hasPrevious && m_metrics.kerning) width += m_metrics.kerning(previous, k);
            width += advance;
            previous = k;
            hasPrevious = true;
        }
        return width;
    }

    void place(size_t k, bool isInk)
    {
        float advance = 0.0f;
        if (!m_metrics.advance(k, advance)) return;
        float kern = kerning(k);
        // A word wider than the whole line is broken between its characters.
        if (isInk && m_wrapWidth > 0.0f && m_hasInk && m_penX + kern + advance > m_wrapWidth) {
            breakLine(true);
            kern = 0.0f;
        }
        m_current.push_back({m_text[k], m_penX + kern, advance, k});
        m_penX += kern + advance;
        m_previous = k;
        m_hasPrevious = true;
        if (isInk) m_hasInk = true;
    }

    // Ends the current line; a wrapped line loses the spaces it ends with.
    void breakLine(bool wrapped)
    {
        if (wrapped) {
            while (!m_current.empty() && isSpace(m_current.back().code))
                m_current.pop_back();
        }
        // Takes the furthest right edge, not the last one, since negative kerning can leave an
        // earlier character reaching further.
        float width = 0.0f;
        for (const LineGlyph& glyph : m_current) {
            if (!isSpace(glyph.code)) width = std::max(width, glyph.x + glyph.advance);
        }
        lines.push_back(std::move(m_current));
        widths.push_back(width);
        // A moved-from vector is only promised to be in some valid state, so it is cleared before
        // reuse.
        m_current.clear();
        m_penX = 0.0f;
        m_hasPrevious = false;
        m_hasInk = false;
    }

    const std::u32string& m_text;
    const CharacterMetrics& m_metrics;
    float m_wrapWidth;
    std::vector<LineGlyph> m_current;
    float m_penX = 0.0f;
    size_t m_previous = 0;
    bool m_hasPrevious = false;
    bool m_hasInk = false; // the current line holds a character other than a space
};

// The advance each character of text[first, last) takes in the shaped paragraph: a glyph's
// advance counts for the first character of its cluster.
std::vector<float> shapedAdvances(const TextLayout::Metrics& metrics, const std::u32string& text,
                                  size_t first, size_t last)
{
    std::vector<float> advances(last - first, 0.0f);
    if (first >= last) return advances;
    for (const TextLayout::ShapedGlyph& glyph : metrics.shape(text, first, last).glyphs) {
        if (glyph.cluster >= first && glyph.cluster < last)
            advances[glyph.cluster - first] += glyph.advance;
    }
    return advances;
}

// A line shaped again as a whole: its glyphs in display order from x = 0, and its width
// without the spaces at its end (on the left of a right-to-left line).
struct ShapedLine {
    std::vector<LineGlyph> glyphs; // `index` is the glyph's cluster
    std::vector<TextLayout::ShapedGlyph> shaped;
    float width = 0.0f;
};

ShapedLine shapeLine(const TextLayout::Metrics& metrics, const std::u32string& text,
                     const std::vector<LineGlyph>& characters)
{
    ShapedLine line;
    if (characters.empty()) return line;
    const size_t first = characters.front().index;
    const size_t last = characters.back().index + 1;
    std::vector<char> kept(last - first, 0);
    for (const LineGlyph& character : characters)
        kept[character.index - first] = 1;
    const TextLayout::Shaped shaped = metrics.shape(text, first, last);
    float pen = 0.0f, inkLeft = 0.0f, inkRight = 0.0f;
    bool anyInk = false;
    for (const TextLayout::ShapedGlyph& glyph : shaped.glyphs) {
        if (glyph.cluster < first || glyph.cluster >= last || !kept[glyph.cluster - first])
            continue;
        const char32_t code = text[glyph.cluster];
        line.glyphs.push_back({code, pen + glyph.xOffset, glyph.advance, glyph.cluster});
        line.shaped.push_back(glyph);
        if (!isSpace(code)) {
            inkLeft = anyInk ? std::min(inkLeft, pen) : pen;
            inkRight = std::max(inkRight, pen + glyph.advance);
            anyInk = true;
        }
        pen += glyph.advance;
    }
    if (!anyInk) return line;
    if (!shaped.rightToLeft) {
        line.width = inkRight;
        return line;
    }
    // Right to left: the line starts at its right end, and its end spaces lie on the left.
    for (LineGlyph& glyph : line.glyphs)
        glyph.x -= inkLeft;
    line.width = pen - inkLeft;
    return line;
}

// Where a line of `used` width starts in a box `room` wide.
float horizontalOffset(float room, float used, TextHAlignment align)
{
    switch (align) {
    case TextHAlignment::Left:
        return 0.0f;
    case TextHAlignment::Center:
        // A line of 120 in a box of 200 starts at 40, or at 80 when right-aligned. A line wider
        // than the box gets a negative offset and overhangs it.
        return (room - used) * 0.5f;
    case TextHAlignment::Right:
        return room - used;
    }
    return 0.0f;
}

// Where the first line's top sits, down from the top of a box `room` high.
float verticalOffset(float room, float used, TextVAlignment align)
{
    switch (align) {
    case TextVAlignment::Top:
        return 0.0f;
    case TextVAlignment::Center:
        return (room - used) * 0.5f;
    case TextVAlignment::Bottom:
        return room - used;
    }
    return 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------
TextLayout::Result TextLayout::layout(const std::u32string& text, const Metrics& metrics,
                                      const Options& options)
{
    Result result;
    if (text.empty() || !metrics.advance) {
        result.boxSize = options.box;
        return result;
    }
    const bool shaping = static_cast<bool>(metrics.shape);
    std::vector<float> advances; // shaping: the advance of every character of the text
    if (shaping) {
        advances.assign(text.size(), 0.0f);
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != U'\n') continue;
            const std::vector<float> paragraph = shapedAdvances(metrics, text, start, i);
            std::copy(paragraph.begin(), paragraph.end(),
                      advances.begin() + static_cast<std::ptrdiff_t>(start));
            start = i + 1;
        }
    }
    CharacterMetrics characters;
    characters.advance = [&](size_t k, float& advance) {
        if (!metrics.advance(text[k], advance)) return false;
        if (shaping) advance = advances[k];
        return true;
    };
    if (metrics.kerning && !shaping) {
        characters.kerning = [&](size_t j, size_t k) { return metrics.kerning(text[j], text[k]); };
    }
    LineBuilder builder(text, characters, options.wrapWidth);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            builder.addParagraph(start, i);
            start = i + 1;
        }
    }
    std::vector<ShapedLine> shapedLines;
    if (shaping) {
        for (size_t line = 0; line < builder.lines.size(); ++line) {
            shapedLines.push_back(shapeLine(metrics, text, builder.lines[line]));
            builder.widths[line] = shapedLines.back().width;
        }
    }
    float widest = 0.0f;
    for (float width : builder.widths)
        widest = std::max(widest, width);
    result.textSize = Size(widest, metrics.lineHeight * static_cast<float>(builder.lines.size()));
    result.lineWidths = builder.widths;

    result.boxSize = result.textSize;
    if (options.box.width > 0.0f) result.boxSize.width = options.box.width;
    if (options.box.height > 0.0f) result.boxSize.height = options.box.height;

    const float top = verticalOffset(result.boxSize.height, result.textSize.height, options.vAlign);
    for (size_t line = 0; line < builder.lines.size(); ++line) {
        const float left =
            horizontalOffset(result.boxSize.width, builder.widths[line], options.hAlign);
        const float lineTop = top + metrics.lineHeight * static_cast<float>(line);
        if (!shaping) {
            for (const LineGlyph& glyph : builder.lines[line])
                result.glyphs.push_back({glyph.code, line, left + glyph.x, lineTop, 0, 0.0f});
            continue;
        }
        const ShapedLine& shaped = shapedLines[line];
        for (size_t g = 0; g < shaped.glyphs.size(); ++g) {
            result.glyphs.push_back({shaped.glyphs[g].code, line, left + shaped.glyphs[g].x,
                                     lineTop, shaped.shaped[g].glyph, shaped.shaped[g].yOffset});
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
std::u32string TextLayout::decodeUtf8(const std::string& text, bool* malformed)
{
    std::u32string out;
    out.reserve(text.size());
    bool bad = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t code = 0;
        // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // A length of 0 means the byte cannot start a sequence. The size test comes before the
        // loop so that no byte past the end is read.
        bool ok = length != 0 && i + length <= size;
        for (size_t k = 1; ok && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                ok = false;
            } else {
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                code = (code << 6) | (bytes[i + k] & 0x3F);
            }
        }
        if (ok && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            ok = false;
        }
        if (!ok) {
            out.push_back(kReplacementCharacter);
            bad = true;
            // Only one byte is skipped, so a text cut off after E2 82 gives two replacement
            // characters.
            ++i;
            continue;
        }
        out.push_back(code);
        i += length;
    }
    if (malformed) *malformed = bad;
    return out;
}

} // namespace engine
