/*
 * Writes one small two-page font as text, XML and binary, loads each through BitmapFont and Label,
 * and compares the drawn pixels with positions worked out from the glyph metrics. The binary form
 * is assembled byte by byte by the put helpers, and damaged variants are cut or edited from the
 * good ones to check the refusal and its log line. The fixture saves the page pictures before each
 * test; afterwards it purges the font cache, unless a test asks to keep it, and drops the page
 * textures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/BitmapFont.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/scene/InkProbe.h"

// The three forms font generators write (text, XML, binary), each with its glyphs on two
// pages: "A" a 4 x 6 red block on page 0, "B" a 3 x 4 green block on page 1, kerning -1.

namespace {

using namespace engine;

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);

const char* const kTextFont = "info face=\"Two\" size=10\n"
                              "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=2\n"
                              "page id=0 file=\"two_0.png\"\n"
                              "page id=1 file=\"two_1.png\"\n"
                              "char id=65 x=0 y=0 width=4 height=6 xoffset=1 yoffset=2 "
                              "xadvance=6 page=0\n"
                              "char id=66 x=0 y=0 width=3 height=4 xoffset=0 yoffset=4 "
                              "xadvance=5 page=1\n"
                              "kerning first=65 second=66 amount=-1\n";

const char* const kXmlFont =
    "<?xml version=\"1.0\"?>\n<font>\n"
    "  <info face=\"Two\" size=\"10\"/>\n"
    "  <common lineHeight=\"10\" base=\"8\" scaleW=\"8\" scaleH=\"8\" pages=\"2\"/>\n"
    "  <pages><page id=\"0\" file=\"two_0.png\"/><page id=\"1\" file=\"two_1.png\"/></pages>\n"
    "  <chars count=\"2\">\n"
    "    <char id=\"65\" x=\"0\" y=\"0\" width=\"4\" height=\"6\" xoffset=\"1\" yoffset=\"2\" "
    "xadvance=\"6\" page=\"0\" chnl=\"15\"/>\n"
    "    <char id=\"66\" x=\"0\" y=\"0\" width=\"3\" height=\"4\" xoffset=\"0\" yoffset=\"4\" "
    "xadvance=\"5\" page=\"1\" chnl=\"15\"/>\n"
    "  </chars>\n"
    "  <kernings count=\"1\"><kerning first=\"65\" second=\"66\" amount=\"-1\"/></kernings>\n"
    "</font>\n";

// Low byte first. Negative values come out in two's complement: -1 is written as FF FF, which the
// kerning amount relies on.
void put16(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, so 66 becomes 42 00 00 00.
void put32(std::string& out, uint32_t value)
{
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

// A block is one type byte, a four-byte length and the body. The length counts the body alone, not
// the five bytes in front of it.
void putBlock(std::string& out, int type, const std::string& body)
{
    out.push_back(static_cast<char>(type));
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
}

// One glyph record of 20 bytes: 4 for the id, 7 * 2 for the measures, 1 for the page and 1 for the
// channels. x and y are 0, as each block sits in its page's corner. Mind that xOffset is the last
// parameter although it is written before yOffset.
std::string binaryChar(uint32_t id, int width, int height, int yOffset, int xAdvance, int page,
                       int xOffset)
{
    std::string c;
    put32(c, id);
    put16(c, 0), put16(c, 0), put16(c, width), put16(c, height);
    put16(c, xOffset), put16(c, yOffset), put16(c, xAdvance);
    c.push_back(static_cast<char>(page));
    c.push_back(15);
    return c;
}

// The same font in the binary form, version `version`.
std::string binaryFont(int version)
{
    std::string out = "BMF";
    out.push_back(static_cast<char>(version));
    std::string info;
    put16(info, 10);
    // The length is given because the text holds zero bytes, at which the plain constructor would
    // stop.
    info += std::string("\0\0\x64\0\x01\0\0\0\0\0\0\0", 12);
    info += std::string("Two\0", 4);
    putBlock(out, 1, info);
    std::string common;
    // The same line height, base, page width, page height and page count as in the text form.
    put16(common, 10), put16(common, 8), put16(common, 8), put16(common, 8), put16(common, 2);
    common += std::string(5, '\0');
    putBlock(out, 2, common);
    // Each name ends in a zero byte: 2 * (9 + 1) = 20.
    putBlock(out, 3, std::string("two_0.png\0two_1.png\0", 20));
    putBlock(out, 4, binaryChar(65, 4, 6, 2, 6, 0, 1) + binaryChar(66, 3, 4, 4, 5, 1, 0));
    std::string kerning;
    put32(kerning, 65), put32(kerning, 66), put16(kerning, -1);
    putBlock(out, 5, kerning);
    return out;
}

class BitmapFontForms : public scene_test::InkFixture {
protected:
    void SetUp() override
    {
        InkFixture::SetUp();
        m_folder.write("fonts/readme.txt", "pages of the test fonts");
        savePage("fonts/two_0.png", 4, 6, kRed);
        savePage("fonts/two_1.png", 3, 4, kGreen);
    }
    // The page textures are dropped even when the font stays cached. The base TearDown comes last.
    void TearDown() override
    {
        if (!m_keepCache) BitmapFont::purgeCache();
        for (const char* page : {"fonts/two_0.png", "fonts/two_1.png"})
            TextureCache::getInstance()->removeTextureForKey(m_folder.at(page));
        InkFixture::TearDown();
    }

    // An 8 x 8 page with a block of `color` at its top-left corner.
    void savePage(const std::string& name, int width, int height, const Color4B& color)
    {
        // Starts fully transparent, so only the block shows. Four bytes per pixel, rows from the
        // top: pixel (3, 5) starts at byte (5 * 8 + 3) * 4 = 172.
        std::vector<uint8_t> rgba(8 * 8 * 4, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = rgba.data() + (y * 8 + x) * 4;
                p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
            }
        }
        Image* page = Image::createWithRawData(8, 8, rgba.data());
        ASSERT_TRUE(page && page->saveToFile(m_folder.at(name)));
    }

    platform_test::TempFolder m_folder;
    bool m_keepCache = false;
};

TEST_F(BitmapFontForms, EveryFormDrawsGlyphsFromBothPages)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // Without the count, the two pages can be known only from the page lines.
    std::string uncounted = kTextFont;
    uncounted.erase(uncounted.find(" pages=2"), 8);
    const Case cases[] = {
        {"text", kTextFont},
        {"text listing its pages without counting them", uncounted},
        {"XML", kXmlFont},
        {"binary", binaryFont(3)},
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        // A new file name for each form: getOrLoad gives a known file's cached font back, so a
        // reused name would test the first form again.
        const std::string file =
            m_folder.write("fonts/two" + std::to_string(++files) + ".fnt", c.content);
        BitmapFont* font = BitmapFont::getOrLoad(file);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getPageCount(), 2);
        // The font names the page without a folder; it is looked for beside the font file.
        EXPECT_EQ(font->getPagePath(1), m_folder.at("fonts/two_1.png"));
        EXPECT_EQ(font->getFontSize(), 10);
        EXPECT_EQ(font->getKerning(U'A', U'B'), -1);

        Label* label = Label::createWithBMFont(file, "AB");
        ASSERT_NE(label, nullptr);
        // A advances 6, kerning takes 1 back, B advances 5: 6 - 1 + 5 = 10 wide. The height is the
        // line height.
        EXPECT_EQ(label->getContentSize(), Size(10, 10));
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(Vec2(10.0f, 10.0f));
        drawAlone(label);
        // The line's top is at 10 + 10 = 20. A starts at x = 10 + 1 and its top is 20 - 2 = 18, so
        // 6 rows reach down to 12. B starts at x = 10 + 6 - 1 = 15 with its top at 20 - 4 = 16, so
        // 4 rows also end at 12.
        EXPECT_TRUE(regionIs(Rect(11, 12, 4, 6), kRed, 8)) << "page 0";
        EXPECT_TRUE(regionIs(Rect(15, 12, 3, 4), kGreen, 8)) << "page 1";
        EXPECT_TRUE(regionIs(Rect(15, 16, 3, 4), kBlack, 8));
        // The message is evaluated only on failure, when there is a line for front() to return.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();

        // A shadow of each page's glyphs (the page's colour, tinted white), under the glyphs.
        label->enableShadow(Color4B::WHITE, Size(1.0f, -1.0f));
        drawAlone(label);
        EXPECT_TRUE(regionIs(Rect(11, 12, 4, 6), kRed, 8));
        EXPECT_TRUE(regionIs(Rect(15, 12, 3, 4), kGreen, 8));
        // Moved by (1, -1), A's shadow covers x 12 to 15 and B's x 16 to 18, both from y = 11.
        // Pixel (15, 11) lies below the glyphs and belongs to A's shadow alone; column 18 lies to
        // the right of B.
        EXPECT_TRUE(regionIs(Rect(15, 11, 1, 1), kRed, 8)) << "page 0's shadow";
        EXPECT_TRUE(regionIs(Rect(18, 11, 1, 3), kGreen, 8)) << "page 1's shadow";
    }
}

TEST_F(BitmapFontForms, WhatCannotBeDrawnIsRefusedByName)
{
    std::string noSecondPage = kTextFont;
    // Takes out the whole line with its newline, while the common line still promises two pages.
    noSecondPage.erase(noSecondPage.find("page id=1"),
                       std::string("page id=1 file=\"two_1.png\"\n").size());
    std::string offPage = kTextFont;
    // Only B's record contains "page=1", so A stays on a page that exists and a label can still be
    // made.
    offPage.replace(offPage.find("page=1"), 6, "page=7");
    struct Case {
        const char* name;
        std::string content;
        bool gives;         // a label is still made
        const char* logged; // the one line
    };
    // The cut at 40 falls inside the second block: 4 header bytes and an info block of 5 + 18 end
    // at 27, and the common block of 5 + 15 would end at 47.
    const Case cases[] = {
        {"binary version 2", binaryFont(2), false, "only 3"},
        {"binary block cut off", binaryFont(3).substr(0, 40), false, "cut-off binary block"},
        {"XML without a common element", "<font><pages/></font>", false, "no line height"},
        {"broken XML", "<font><common lineHeight=\"10\"", false, "broken XML font"},
        {"a page listed in the count but not given", noSecondPage, false, "no page 1"},
        {"a glyph on a page the font lacks", offPage, true, "pages the font does not list"},
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        const std::string file =
            m_folder.write("fonts/bad" + std::to_string(++files) + ".fnt", c.content);
        Label* label = Label::createWithBMFont(file, "AB");
        EXPECT_EQ(label != nullptr, c.gives);
        EXPECT_EQ(log.countContaining(c.logged), 1u);
    }

    // A second page whose picture is missing: page 0 still draws.
    std::string lostPage = kTextFont;
    lostPage.replace(lostPage.find("two_1.png"), 9, "gone1.png");
    rendertest::LogCapture log;
    Label* label = Label::createWithBMFont(m_folder.write("fonts/lost.fnt", lostPage), "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(log.countContaining("missing page of"), 1u);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(Vec2(10.0f, 10.0f));
    drawAlone(label);
    EXPECT_TRUE(regionIs(Rect(11, 12, 4, 6), kRed, 8));
    // B's place keeps the background.
    EXPECT_TRUE(regionIs(Rect(15, 12, 3, 4), kBlack, 8));

    // An outline asked of a bitmap font: said once, and the glyphs still drawn.
    Label* outlined = Label::createWithBMFont(m_folder.write("fonts/plain.fnt", kTextFont), "A");
    ASSERT_NE(outlined, nullptr);
    // Begins after the label is made, so that only what enableOutline writes is counted.
    rendertest::LogCapture outlineLog;
    outlined->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_EQ(outlineLog.countContaining("draws no outline"), 1u);
    outlined->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    outlined->setPosition(Vec2(10.0f, 10.0f));
    drawAlone(outlined);
    EXPECT_TRUE(regionIs(Rect(11, 12, 4, 6), kRed, 8));
}

// Left in the cache on purpose: the leak checker at the end of the test program fails the
// run if the cache does not release its fonts when the program ends.
TEST_F(BitmapFontForms, ACachedFontNeedsNoPurgeBeforeTheProgramEnds)
{
    // Set before anything can fail, so that TearDown skips the purge in every case.
    m_keepCache = true;
    const std::string file = m_folder.write("fonts/kept.fnt", kTextFont);
    BitmapFont* font = BitmapFont::getOrLoad(file);
    ASSERT_NE(font, nullptr);
    // The same pointer shows that the font really is in the cache, without which the check at the
    // end of the program would prove nothing.
    EXPECT_EQ(BitmapFont::getOrLoad(file), font);
}

} // namespace
