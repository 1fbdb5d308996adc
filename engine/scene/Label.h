#pragma once

#include <string>
#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextLayout.h"

namespace engine {

class BitmapFont;
class FontFreeType;
class Texture2D;

// A TrueType font file at a size; `outlineSize` > 0 draws an outline that many units wide.
// `faceIndex` picks the face of a collection (".ttc"); 0 for a single font.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    int outlineSize = 0;
    int faceIndex = 0;

    TTFConfig() = default;
    TTFConfig(std::string file, float size, int outline = 0, int face = 0)
        : fontFilePath(std::move(file)), fontSize(size), outlineSize(outline), faceIndex(face)
    {}
};

// A text node. Three kinds of font:
//   TTF          a TrueType or OpenType file (or a face of a collection) and size, shaped
//                with HarfBuzz and rasterised with FreeType into one texture per text;
//   system font  a font name and size; every name draws with the system font (DejaVu Sans);
//   bitmap font  a ".fnt" file with its page picture, one quad per character.
// A TTF file that cannot be opened falls back to the system font (one diagnostic line).
// Characters the font has no glyph for are drawn with the fallback font when it has them
// (FontFreeType::getFallback: Chinese, Japanese and Korean text in the system font).
//
// The text is UTF-8; "\n" breaks a line and a dimensions width (or a max line width) wraps
// words. The content size is the dimensions where set, the measured text elsewhere (a TTF
// outline widens it by the outline on each side). Lines align left, centred or right within
// the content width; with a dimensions height the block aligns top, centred or bottom.
//
// Colours: the text colour (TTF and system fonts: the fill; bitmap fonts: a tint), the
// outline and shadow colours, and the node's colour and opacity, which tint it all.
// A shadow is drawn at its offset without blur, and may reach outside the content box.
//
// The text is drawn (rasterised, or its quads built) once per change of what it shows:
// setters only note the change, and the label lays out and draws its text again when it is
// next measured (content size, bounding box, transform, line count, texture) or visited.
//
// A bitmap font's glyphs on other pages than 0 draw with those pages' pictures, one draw
// command per run of glyphs of one page.
//
// Anchor (0.5, 0.5), like a sprite.
class Label : public Node {
public:
    // An empty label with the system font at 12; set the text and font later.
    static Label* create();
    // Null only when neither the file nor the system font can be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::Left,
                                float maxLineWidth = 0.0f);
    // `fontName` is a family name ("Arial", "sans-serif"): all draw with the system font. A
    // name ending with ".ttf" or ".otf" is used as a font file when it exists.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    // Null when the ".fnt" file is missing or broken, or its page picture does not load.
    // `imageOffset` shifts every glyph rectangle in the page picture (pixels).
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::Left,
                                   float maxLineWidth = 0.0f, const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;

    // ---- font ----
    // Switches to the TTF font (falling back to the system font when the file does not
    // open); false only when no font opens at all, and the label keeps its font then.
    bool setTTFConfig(const TTFConfig& config);
    [[nodiscard]] const TTFConfig& getTTFConfig() const { return m_ttfConfig; }
    void setSystemFontName(const std::string& fontName);
    [[nodiscard]] const std::string& getSystemFontName() const { return m_systemFontName; }
    void setSystemFontSize(float fontSize);
    [[nodiscard]] float getSystemFontSize() const { return m_ttfConfig.fontSize; }
    // Switches to the bitmap font; false (label unchanged) when the file or its page fails.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    [[nodiscard]] const std::string& getBMFontFilePath() const { return m_bmFontFile; }
    [[nodiscard]] bool isBitmapFont() const { return m_bitmapFont != nullptr; }

    // ---- text and box ----
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return m_text; }
    [[nodiscard]] size_t getStringNumLines() const
    {
        ensureContent();
        return m_lineCount;
    }
    // A side of 0 takes the text's measured size; the width also wraps words.
    void setDimensions(float width, float height);
    [[nodiscard]] Size getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHeight(float height) { setDimensions(m_dimensions.width, height); }
    // Wraps words without fixing the content width (0: no wrapping unless dimensions say so).
    void setMaxLineWidth(float maxLineWidth);
    [[nodiscard]] float getMaxLineWidth() const { return m_maxLineWidth; }
    void setHorizontalAlignment(TextHAlignment hAlign);
    [[nodiscard]] TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment vAlign);
    [[nodiscard]] TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    void setAlignment(TextHAlignment hAlign) { setHorizontalAlignment(hAlign); }
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    // The font's line height, units.
    [[nodiscard]] float getLineHeight() const;

    // ---- colours and effects ----
    void setTextColor(const Color4B& color);
    [[nodiscard]] const Color4B& getTextColor() const { return m_textColor; }
    // TTF and system fonts; `outlineSize` (units) <= 0 keeps the config's size, or 1 if none.
    void enableOutline(const Color4B& color, int outlineSize = -1);
    // Offset in units, y up; `blurRadius` is accepted and ignored (no blur is drawn).
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.0f, -2.0f),
                      int blurRadius = 0);
    // Removes outline and shadow.
    void disableEffect();
    [[nodiscard]] bool isOutlineEnabled() const { return m_ttfConfig.outlineSize > 0; }
    [[nodiscard]] bool isShadowEnabled() const { return m_shadowEnabled; }

    void setBlendFunc(const BlendFunc& blend)
    {
        m_blendFunc = blend;
        m_blendFuncSet = true;
    }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // The texture drawn: the rasterised text (TTF) or the font page; null when there is no ink.
    [[nodiscard]] Texture2D* getTexture() const
    {
        ensureContent();
        return m_texture;
    }

    // ---- node ----
    // Each brings the text up to date first.
    [[nodiscard]] const Size& getContentSize() const override;
    [[nodiscard]] Rect getBoundingBox() const override;
    [[nodiscard]] const Mat4& getNodeToParentTransform() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateColor() override;

protected:
    Label() = default;
    ~Label() override;

private:
    enum class FontKind { TTF, System, Bitmap };

    // Quads [first, first + count) of m_quads drawn with m_pages[page], or with m_texture
    // when `page` is past the end of m_pages (a TTF text).
    struct QuadRun {
        size_t first = 0;
        size_t count = 0;
        size_t page = 0;
    };

    [[nodiscard]] bool useFontFile(const std::string& fontFile, float fontSize, int faceIndex,
                                   bool quiet);
    void setFont(FontFreeType* font);
    void setPages(const std::vector<Texture2D*>& pages);
    [[nodiscard]] TextLayout::Options layoutOptions() const;
    // Notes that the text must be laid out and drawn again before it is next used.
    void updateContent();
    void ensureContent() const;
    // Lays the text out again and rebuilds the texture or the quads.
    void rebuildContent();
    void updateTTFContent(const std::u32string& text);
    void updateBitmapContent(const std::u32string& text);
    void setTexture(Texture2D* texture);
    [[nodiscard]] Color4B vertexColor() const;

    FontKind m_kind = FontKind::System;
    TTFConfig m_ttfConfig; // the file actually opened, after any fall-back
    std::string m_systemFontName;
    FontFreeType* m_font = nullptr;     // retained
    BitmapFont* m_bitmapFont = nullptr; // retained
    std::string m_bmFontFile;
    Vec2 m_imageOffset;

    std::string m_text;
    Size m_dimensions;
    float m_maxLineWidth = 0.0f;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    size_t m_lineCount = 0;

    Color4B m_textColor = Color4B::WHITE;
    Color4B m_outlineColor = Color4B::BLACK;
    bool m_shadowEnabled = false;
    Color4B m_shadowColor = Color4B::BLACK;
    Vec2 m_shadowOffset; // units, y up

    Texture2D* m_texture = nullptr;        // retained; page 0 of a bitmap font
    std::vector<Texture2D*> m_pages;       // retained; every page of a bitmap font
    std::vector<V3F_C4B_T2F_Quad> m_quads; // node space
    std::vector<QuadRun> m_runs;           // m_quads cut by page, in drawing order
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_blendFuncSet = false;         // chosen by the caller, not from the texture
    bool m_contentLocked = false;        // a create…() is still setting things up
    bool m_contentDirty = false;         // the text changed since it was last drawn
    std::vector<QuadCommand> m_commands; // one a run
};

} // namespace engine
