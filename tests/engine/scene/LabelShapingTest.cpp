#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontFreeType.h"
#include "engine/scene/Label.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/scene/InkProbe.h"

// Text as current fonts and scripts need it: kerning kept only in GPOS, faces of a
// collection, shaped scripts (Arabic joins and reads right to left), outlines on a font
// that has only bitmaps, and a label that draws its text once per change.

namespace {

using namespace engine;
using scene_test::Ink;

const std::string kSans = FontFreeType::getDefaultFontFile();
// A collection of two faces (proportional, then monospaced) whose kerning is in GPOS only.
const std::string kCollection = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool hasCollection()
{
    return FileUtils::getInstance()->isFileExist(kCollection);
}

// The advance of text[first, last) as shaped.
float shapedWidth(FontFreeType* font, const std::u32string& text)
{
    float width = 0.0f;
    for (const FontFreeType::ShapedGlyph& glyph : font->shape(text, 0, text.size()).glyphs)
        width += glyph.advance;
    return width;
}

class FontShaping : public ::testing::Test {
protected:
    void TearDown() override
    {
        AutoreleasePool::getInstance()->clear(); // the labels made here
        FontFreeType::purgeCache();
    }
};

TEST_F(FontShaping, KerningKeptOnlyInGposShrinksThePair)
{
    if (!hasCollection()) GTEST_SKIP() << "no WenQuanYi Micro Hei";
    FontFreeType* font = FontFreeType::getOrCreate(kCollection, 40.0f);
    ASSERT_NE(font, nullptr);
    const float a = font->getGlyph(U'A')->advance;
    const float v = font->getGlyph(U'V')->advance;
    // The font has no "kern" table: FreeType alone gives these pairs nothing.
    EXPECT_LT(font->getKerning(U'A', U'V'), -1.0f);
    EXPECT_LT(shapedWidth(font, U"AV"), a + v - 1.0f);
    EXPECT_FLOAT_EQ(font->getKerning(U'A', U'A'), 0.0f);

    // A label of the pair is narrower than its two letters side by side.
    Label* pair = Label::createWithTTF("AV", kCollection, 40.0f);
    ASSERT_NE(pair, nullptr);
    EXPECT_LT(pair->getContentSize().width, a + v - 1.0f);
}

TEST_F(FontShaping, FacesOfACollection)
{
    if (!hasCollection()) GTEST_SKIP() << "no WenQuanYi Micro Hei";
    struct Case {
        const char* name;
        int face;
        const char* family; // nullptr: refused
        const char* logged;
    };
    const Case cases[] = {
        {"first face", 0, "WenQuanYi Micro Hei", nullptr},
        {"second face", 1, "WenQuanYi Micro Hei Mono", nullptr},
        {"past the last face", 2, nullptr, "no face 2 in"},
        {"negative face", -1, nullptr, "no face of negative index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        FontFreeType* font = FontFreeType::getOrCreate(kCollection, 24.0f, c.face);
        if (!c.family) {
            EXPECT_EQ(font, nullptr);
            EXPECT_EQ(log.countContaining(c.logged), 1u);
            continue;
        }
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getFamilyName(), c.family);
        EXPECT_TRUE(log.lines().empty());
    }
    // The monospaced face gives every letter one advance, and no kerning.
    FontFreeType* mono = FontFreeType::getOrCreate(kCollection, 24.0f, 1);
    ASSERT_NE(mono, nullptr);
    EXPECT_FLOAT_EQ(mono->getGlyph(U'i')->advance, mono->getGlyph(U'W')->advance);
    EXPECT_FLOAT_EQ(mono->getKerning(U'A', U'V'), 0.0f);

    // A label asks for its face through the configuration; Chinese has glyphs there.
    Label* label = Label::createWithTTF(TTFConfig(kCollection, 24.0f, 0, 1), "你好");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTTFConfig().faceIndex, 1);
    EXPECT_TRUE(mono->hasGlyph(U'你'));
    EXPECT_FLOAT_EQ(label->getContentSize().width, shapedWidth(mono, U"你好"));
}

TEST_F(FontShaping, ArabicJoinsAndReadsRightToLeft)
{
    FontFreeType* font = FontFreeType::getOrCreate(kSans, 24.0f);
    ASSERT_NE(font, nullptr);
    if (!font->hasGlyph(U'\u0633')) GTEST_SKIP() << "the system font has no Arabic";
    const std::u32string word = U"\u0633\u0644\u0627\u0645"; // salaam: seen, lam, alef, meem
    const FontFreeType::ShapedText shaped = font->shape(word, 0, word.size());
    ASSERT_FALSE(shaped.glyphs.empty());
    EXPECT_TRUE(shaped.rightToLeft);
    // The first letter is on the right, in its joining (initial) form, not the lone one.
    EXPECT_EQ(shaped.glyphs.back().cluster, 0u);
    const std::u32string letter = word.substr(0, 1);
    const FontFreeType::ShapedText alone = font->shape(letter, 0, 1);
    ASSERT_EQ(alone.glyphs.size(), 1u);
    EXPECT_NE(shaped.glyphs.back().index, alone.glyphs.front().index);

    struct Case {
        const char* name;
        std::u32string text;
        bool rightToLeft;
        std::vector<size_t> clusters; // display order, left to right
    };
    const Case cases[] = {
        {"Latin", U"ab", false, {0, 1}},
        {"digits inside Arabic stay left to right", U"\u0645 12", true, {2, 3, 1, 0}},
        {"Arabic inside Latin reads right to left", U"a \u0645\u0644 b", false, {0, 1, 3, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontFreeType::ShapedText line = font->shape(c.text, 0, c.text.size());
        EXPECT_EQ(line.rightToLeft, c.rightToLeft);
        std::vector<size_t> clusters;
        for (const FontFreeType::ShapedGlyph& glyph : line.glyphs)
            clusters.push_back(glyph.cluster);
        EXPECT_EQ(clusters, c.clusters);
    }
}

// ---------------------------------------------------------------------------------------------
class LabelText : public scene_test::InkFixture {
protected:
    void TearDown() override
    {
        FontFreeType::purgeCache();
        InkFixture::TearDown();
    }
    platform_test::TempFolder m_folder;
};

// A font of bitmaps only: one 6 x 6 block for "A" in an 8-pixel cell.
constexpr const char* kBlockFont = "STARTFONT 2.1\n"
                                   "FONT -test-block-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                                   "SIZE 8 75 75\n"
                                   "FONTBOUNDINGBOX 8 8 0 0\n"
                                   "STARTPROPERTIES 6\n"
                                   "PIXEL_SIZE 8\n"
                                   "POINT_SIZE 80\n"
                                   "FONT_ASCENT 8\n"
                                   "FONT_DESCENT 0\n"
                                   "CHARSET_REGISTRY \"ISO10646\"\n"
                                   "CHARSET_ENCODING \"1\"\n"
                                   "ENDPROPERTIES\n"
                                   "CHARS 1\n"
                                   "STARTCHAR A\n"
                                   "ENCODING 65\n"
                                   "SWIDTH 500 0\n"
                                   "DWIDTH 8 0\n"
                                   "BBX 6 6 1 1\n"
                                   "BITMAP\nFC\nFC\nFC\nFC\nFC\nFC\n"
                                   "ENDCHAR\n"
                                   "ENDFONT\n";

TEST_F(LabelText, OutlineOnABitmapOnlyFontDrawsFillAndOutline)
{
    const std::string file = m_folder.write("block.bdf", kBlockFont);
    struct Case {
        const char* name;
        float size;
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        {"at its own size", 8.0f, nullptr},
        {"at another size: drawn at its own, said once", 20.0f, "drawn at its nearest size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        Label* label = Label::createWithTTF(TTFConfig(file, c.size, 1), "A");
        ASSERT_NE(label, nullptr);
        label->enableOutline(Color4B(255, 0, 0, 255), 1);
        label->setPosition(Vec2(32.0f, 32.0f));
        drawAlone(label);
        const Ink white = readInk([](const Color4B& p) { return p.r > 200 && p.g > 200; });
        const Ink red = readInk([](const Color4B& p) { return p.r > 150 && p.g < 60; });
        EXPECT_EQ(white.width(), 6) << "the fill is missing";
        EXPECT_EQ(white.height(), 6);
        EXPECT_EQ(red.width(), 8) << "the outline is missing";
        EXPECT_EQ(red.height(), 8);
        if (c.logged) {
            EXPECT_EQ(log.countContaining(c.logged), 1u);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// Each drawing of a text too wide for a texture writes one line, so the lines count the
// drawings: changes made together are drawn once, when the label is next measured or drawn.
TEST_F(LabelText, TextIsDrawnOncePerChangeNotAtEverySetter)
{
    const std::string wide(500, 'W');
    Label* label = Label::createWithTTF(wide, kSans, 12.0f);
    ASSERT_NE(label, nullptr);
    rendertest::LogCapture log;
    EXPECT_GT(label->getContentSize().width, 4096.0f);
    EXPECT_EQ(log.countContaining("text too large"), 1u);

    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableShadow(Color4B::BLACK, Size(1.0f, -1.0f));
    label->setAlignment(TextHAlignment::Right, TextVAlignment::Bottom);
    label->setString(wide + "W");
    EXPECT_EQ(log.countContaining("text too large"), 1u) << "a setter drew the text";
    (void)label->getContentSize();
    (void)label->getBoundingBox();
    EXPECT_EQ(log.countContaining("text too large"), 2u);

    label->setString(wide);
    drawAlone(label);
    drawAlone(label);
    EXPECT_EQ(log.countContaining("text too large"), 3u) << "drawn once for the change only";
}

// The game starts in Chinese: characters the label's font lacks come from the fallback font.
TEST_F(LabelText, CharactersTheFontLacksComeFromTheFallbackFont)
{
    if (!hasCollection()) GTEST_SKIP() << "no WenQuanYi Micro Hei";
    FontFreeType* sans = FontFreeType::getOrCreate(kSans, 20.0f);
    FontFreeType* fallback = FontFreeType::getFallback(20.0f);
    ASSERT_TRUE(sans && fallback);
    ASSERT_FALSE(sans->hasGlyph(U'\u516c'));
    struct Case {
        const char* name;
        const char* text;
        float width; // the text's advance
    };
    const Case cases[] = {
        {"Chinese only", "\u516c\u65a4", shapedWidth(fallback, U"\u516c\u65a4")},
        {"Latin then Chinese", "kg \u516c\u65a4",
         shapedWidth(sans, U"kg ") + shapedWidth(fallback, U"\u516c\u65a4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        Label* label = Label::createWithSystemFont(c.text, "sans-serif", 20.0f);
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->getContentSize().width, c.width, 1.0f);
        label->setPosition(Vec2(32.0f, 32.0f));
        drawAlone(label);
        EXPECT_GT(readInk().count, 40) << "nothing drawn";
        EXPECT_TRUE(log.lines().empty());
    }
    // A character neither font has keeps the font's missing-glyph box.
    Label* unknown = Label::createWithSystemFont("\uE000", "sans-serif", 20.0f);
    ASSERT_NE(unknown, nullptr);
    EXPECT_GT(unknown->getContentSize().width, 0.0f);
}

} // namespace
