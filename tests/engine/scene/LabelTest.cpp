/*
 * Draws text labels on a black 64 x 64 screen and judges them by the pixels they leave, their
 * content size and the messages logged. A test places a label, draws it alone and then reads the
 * ink, sometimes several times with different filters, because the picture stays until the next
 * drawing clears it. The outline font tests compare labels with each other or use loose bounds,
 * since glyph shapes depend on the installed font. The bitmap font tests write a tiny font of
 * their own, so exact pixel positions can be worked out from its numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FontFreeType.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/scene/InkProbe.h"

namespace {

using namespace engine;
using scene_test::Ink;

const std::string kSans = FontFreeType::getDefaultFontFile();
// This font may be absent from a machine; the test that uses it checks for the file first and
// skips without it.
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// isWhite and isRed leave a gap between them on purpose: a blended edge pixel such as (255, 128,
// 128) counts as neither, so fill and outline or shadow can be measured apart in one picture.
bool isWhite(const Color4B& c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

bool isRed(const Color4B& c)
{
    return c.r > 150 && c.g < 60 && c.b < 60;
}

class LabelDrawing : public scene_test::InkFixture {
protected:
    // Draws the label centred on the screen and returns its box in screen pixels.
    Rect drawCentred(Label* label)
    {
        // The middle of the 64 x 64 screen. The label is drawn as the root with an identity
        // transform, so its bounding box is already in screen pixels.
        label->setPosition(Vec2(32.0f, 32.0f));
        drawAlone(label);
        return label->getBoundingBox();
    }
};

// ---------------------------------------------------------------------------------------------
TEST_F(LabelDrawing, InkStaysInsideTheContentBox)
{
    struct Case {
        const char* name;
        // Each case holds a function instead of a label, so the label is made inside the loop,
        // under the trace that names the case.
        std::function<Label*()> make;
    };
    const Case cases[] = {
        {"ttf file", [] { return Label::createWithTTF("Hig", kSans, 16.0f); }},
        {"system font by family name",
         [] { return Label::createWithSystemFont("Hig", "Arial", 16.0f); }},
        {"utf-8 accents",
         [] { return Label::createWithTTF(u8"\u00c4\u00e9\u00df", kSans, 16.0f); }},
        {"outline widens the box",
         [] {
             // The check keeps a failed creation from crashing here; the null goes back to the
             // loop, where ASSERT_NE reports it.
             Label* label = Label::createWithTTF("Hi", kSans, 16.0f);
             if (label) label->enableOutline(Color4B(255, 0, 0, 255), 2);
             return label;
         }},
        {"wrapped in dimensions",
         [] { return Label::createWithTTF("ab cd ef", kSans, 12.0f, Size(30, 50)); }},
        {"centred in a taller box",
         [] {
             return Label::createWithTTF("ab", kSans, 12.0f, Size(40, 40), TextHAlignment::Center,
                                         TextVAlignment::Center);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = c.make();
        ASSERT_NE(label, nullptr);
        const Rect box = drawCentred(label);
        ASSERT_FALSE(box.size.isEmpty());
        const Ink ink = readInk(nullptr, &box);
        // Without a lower bound on the ink, a label that draws nothing would pass the check for
        // stray ink below.
        EXPECT_GT(ink.count, 15) << "hardly any ink inside the box";
        // The margin of one pixel leaves room for smoothed edges, as a centred box can begin or
        // end in the middle of a pixel.
        EXPECT_LE(inkOutside(box, 1.0f), 0) << "ink outside the content box";
    }
}

TEST_F(LabelDrawing, HorizontalAlignmentMovesTheInkAcrossTheBox)
{
    // The same short text in a 60-unit wide box; its ink width is found from the left case.
    struct Case {
        const char* name;
        TextHAlignment align;
    };
    const Case cases[] = {{"left", TextHAlignment::Left},
                          {"centre", TextHAlignment::Center},
                          {"right", TextHAlignment::Right}};
    // The box covers x 2 to 62 and y 20 to 40, so its middle column is at 32.
    const Rect box(2.0f, 20.0f, 60.0f, 20.0f);
    std::vector<Ink> inks;
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("ab", kSans, 14.0f, box.size, c.align);
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(box.origin);
        drawAlone(label);
        inks.push_back(readInk());
    }
    // The ink width stands in for the text width, which depends on the font. The lower bound makes
    // sure that there is real text to compare.
    const float inkWidth = static_cast<float>(inks[0].width());
    ASSERT_GT(inkWidth, 8.0f);
    // With an ink width of 16, the middles would be 2 + 8 = 10 for left, 32 for centre and 62 - 8
    // = 54 for right.
    const float expectedMid[] = {box.getMinX() + inkWidth / 2, box.getMidX(),
                                 box.getMaxX() - inkWidth / 2};
    for (size_t i = 0; i < inks.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(inks[i].width(), inks[0].width()) << "alignment changed the text itself";
        // The ink need not fill a glyph's advance exactly and it is measured in whole pixels,
        // hence the tolerance.
        EXPECT_NEAR(inks[i].midX(), expectedMid[i], 2.5f);
    }
}

TEST_F(LabelDrawing, VerticalAlignmentMovesTheInkWithinATallBox)
{
    // The box covers y 4 to 60, much taller than one line at size 14, so the three alignments lie
    // clearly apart.
    const Rect box(2.0f, 4.0f, 60.0f, 56.0f);
    struct Case {
        const char* name;
        TextVAlignment align;
    };
    const Case cases[] = {{"top", TextVAlignment::Top},
                          {"centre", TextVAlignment::Center},
                          {"bottom", TextVAlignment::Bottom}};
    std::vector<Ink> inks;
    for (const Case& c : cases) {
        Label* label =
            Label::createWithTTF("Ab", kSans, 14.0f, box.size, TextHAlignment::Left, c.align);
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(box.origin);
        drawAlone(label);
        inks.push_back(readInk());
    }
    // Top: the ink starts just under the box's top edge; bottom: its descent-free letters
    // end a little above the bottom edge (the line's descender space lies below them).
    EXPECT_GE(inks[0].maxY, box.getMaxY() - 6);
    // The box's edges are at 60 and 4, so the top case has to reach row 54 or higher and the
    // bottom case row 10 or lower.
    EXPECT_LE(inks[2].minY, box.getMinY() + 6);
    // y grows upwards, so the top case has the largest minY. The gap of 10 rows on both sides also
    // shows that the centred text really lies between the other two.
    EXPECT_GT(inks[0].minY, inks[1].minY + 10);
    EXPECT_GT(inks[1].minY, inks[2].minY + 10);
    // An equal ink height shows that the glyphs were only moved, not clipped or scaled.
    for (const Ink& ink : inks)
        EXPECT_EQ(ink.height(), inks[0].height());
}

TEST_F(LabelDrawing, OutlineAddsInkAroundTheText)
{
    Label* plain = Label::createWithTTF("O", kSans, 20.0f);
    Label* outlined = Label::createWithTTF("O", kSans, 20.0f);
    ASSERT_TRUE(plain && outlined);
    // Only the second label gets the outline; the first, with the same text, font and size, is the
    // measure for box and ink.
    outlined->enableOutline(Color4B(255, 0, 0, 255), 2);

    // An outline of 2 adds 2 units on each side, so width and height both grow by 4.
    EXPECT_FLOAT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 4.0f);
    EXPECT_FLOAT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 4.0f);

    drawCentred(plain);
    const Ink plainInk = readInk();
    drawCentred(outlined);
    // These three reads look at the same drawing: all ink, the outline colour alone and the fill
    // colour alone.
    const Ink all = readInk();
    const Ink red = readInk(isRed);
    const Ink white = readInk(isWhite);

    EXPECT_GT(all.count, plainInk.count + 20);
    EXPECT_GT(red.count, 20) << "no outline colour";
    EXPECT_GT(white.count, 10) << "the fill is covered by the outline";
    // The outline reaches past the plain letter on every side.
    EXPECT_LE(red.minX, plainInk.minX - 1);
    EXPECT_GE(red.maxX, plainInk.maxX + 1);
    EXPECT_LE(red.minY, plainInk.minY - 1);
    EXPECT_GE(red.maxY, plainInk.maxY + 1);

    // The same label is used again, so this shows that the effect is removed from a label that has
    // already been drawn with it.
    outlined->disableEffect();
    drawCentred(outlined);
    EXPECT_EQ(readInk(isRed).count, 0) << "outline still drawn after disableEffect";
}

TEST_F(LabelDrawing, ShadowFallsAtItsOffsetWithoutMovingTheText)
{
    Label* label = Label::createWithTTF("I", kSans, 20.0f);
    ASSERT_NE(label, nullptr);
    drawCentred(label);
    // The white ink before the shadow is added is the reference for the text's place.
    const Ink before = readInk(isWhite);

    // The offset is in units with y upwards, so (4, -3) puts the shadow 4 pixels to the right of
    // the text and 3 below it.
    label->enableShadow(Color4B(255, 0, 0, 255), Size(4.0f, -3.0f));
    drawCentred(label);
    const Ink text = readInk(isWhite);
    const Ink shadow = readInk(isRed);

    // The left and top edges are compared because the shadow falls towards the other two.
    EXPECT_EQ(text.minX, before.minX);
    EXPECT_EQ(text.maxY, before.maxY);
    ASSERT_GT(shadow.count, 5);
    // The shadow sticks out from behind the text on the right and at the bottom, so its offset is
    // measured there: about 4 columns and about 3 rows.
    EXPECT_NEAR(shadow.maxX - text.maxX, 4, 1);
    EXPECT_NEAR(text.minY - shadow.minY, 3, 1);
}

TEST_F(LabelDrawing, ColourAndOpacityTintTheInk)
{
    struct Case {
        const char* name;
        std::function<void(Label*)> apply;
        // This stays empty for the case without ink; the loop leaves that case before the call, as
        // calling an empty std::function throws.
        std::function<bool(const Color4B&)> expected; // every ink pixel must pass
        bool expectInk;
    };
    // Each bound leaves a little room for rounding: white at opacity 128 over black gives about
    // 128, and the case accepts up to 135.
    const Case cases[] = {
        {"text colour green", [](Label* l) { l->setTextColor(Color4B(0, 255, 0, 255)); },
         [](const Color4B& c) { return c.r < 30 && c.b < 30; }, true},
        {"node colour red tints white text", [](Label* l) { l->setColor(Color3B::RED); },
         [](const Color4B& c) { return c.g < 30 && c.b < 30; }, true},
        {"half opacity darkens", [](Label* l) { l->setOpacity(128); },
         [](const Color4B& c) { return c.r <= 135; }, true},
        {"opacity zero hides", [](Label* l) { l->setOpacity(0); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF("W", kSans, 20.0f);
        ASSERT_NE(label, nullptr);
        c.apply(label);
        drawCentred(label);
        // The limit of 20 is lower than readInk's default of 40, so faint traces count as ink too,
        // which matters most for the case that should be hidden.
        const Ink ink = readInk([](const Color4B& p) { return std::max({p.r, p.g, p.b}) > 20; });
        if (!c.expectInk) {
            EXPECT_EQ(ink.count, 0);
            continue;
        }
        EXPECT_GT(ink.count, 20);
        // Counts ink pixels that break the case's rule; a single one fails the test, smoothed
        // edges included.
        const Ink wrong = readInk([&](const Color4B& p) {
            return std::max({p.r, p.g, p.b}) > 20 && !c.expected(p);
        });
        EXPECT_EQ(wrong.count, 0);
    }
}

// ---------------------------------------------------------------------------------------------
TEST_F(LabelDrawing, LinesStackDownwardsAndWrapWithinTheWidth)
{
    // ASSERT macros cannot be used in a function that returns a value, so a failed label gives
    // width 0, and the check on twoWords below catches it.
    auto widthOf = [](const char* text) {
        Label* label = Label::createWithTTF(text, kSans, 14.0f);
        return label ? label->getContentSize().width : 0.0f;
    };
    Label* one = Label::createWithTTF("ab", kSans, 14.0f);
    ASSERT_NE(one, nullptr);
    // A label of one line without dimensions is exactly one line high, so its height serves as the
    // unit for all cases below.
    const float lineHeight = one->getContentSize().height;
    EXPECT_FLOAT_EQ(lineHeight, one->getLineHeight());
    // Widths just short of two words, and just over three letters.
    const float twoWords = widthOf("ab ab") - 0.5f;
    // Three letters fit with half a unit to spare and a fourth does not, so nine letters without a
    // space break into 3 + 3 + 3.
    const float threeLetters = widthOf("a") * 3.0f + 0.5f;
    ASSERT_GT(twoWords, 10.0f);

    struct Case {
        const char* name;
        const char* text;
        float width; // 0: no wrapping
        size_t lines;
    };
    // twoWords is half a unit too narrow for "ab ab", so each word goes on its own line: "ab ab
    // ab" gives three lines, and "ab ab\nab" gives two from wrapping plus one after the hard
    // break.
    const Case cases[] = {
        {"one line", "ab", 0.0f, 1},
        {"hard break", "ab\nab", 0.0f, 2},
        {"empty line between", "ab\n\nab", 0.0f, 3},
        {"words wrap", "ab ab ab", twoWords, 3},
        {"spaces at a break are dropped", "ab      ab", twoWords, 2},
        {"a long word breaks inside", "aaaaaaaaa", threeLetters, 3},
        {"wrapping and a hard break", "ab ab\nab", twoWords, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A height of 0 leaves the label as tall as its lines, while the width, if not 0, is the
        // limit for wrapping.
        Label* label = Label::createWithTTF(c.text, kSans, 14.0f, Size(c.width, 0.0f));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_FLOAT_EQ(label->getContentSize().height, lineHeight * static_cast<float>(c.lines));
        const Rect box = drawCentred(label);
        if (c.width > 0.0f) {
            // A wrapped label keeps the full width it was given, even where its longest line is
            // shorter.
            EXPECT_FLOAT_EQ(box.size.width, c.width);
        }
        EXPECT_LE(inkOutside(box, 1.0f), 0);
        // Three lines need at least two line heights of ink from top to bottom. For a single line
        // the bound is 0 and holds for any ink.
        const Ink ink = readInk();
        // The last line's ink lies a line height per extra line below the first's.
        EXPECT_GE(static_cast<float>(ink.height()), lineHeight * static_cast<float>(c.lines - 1));
    }
}

TEST_F(LabelDrawing, TextChangesResizeTheLabel)
{
    Label* label = Label::create();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    drawCentred(label);
    EXPECT_TRUE(readInk().empty());

    label->setString("abc");
    // Kept as a copy, so the later texts can be compared with it after the label has changed.
    const Size three = label->getContentSize();
    EXPECT_GT(three.width, 0.0f);
    label->setString("abcabc");
    // Six letters should take about twice the width of three; the factor 1.5 only asks for clear
    // growth, so spacing between glyphs does not matter.
    EXPECT_GT(label->getContentSize().width, three.width * 1.5f);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    drawCentred(label);
    EXPECT_TRUE(readInk().empty());
}

TEST_F(LabelDrawing, MalformedUtf8IsReportedAndStillDrawn)
{
    // The capture has to exist before the label is made, as the message is expected during
    // creation.
    rendertest::LogCapture log;
    // The literal is split because a hex escape takes in all hex digits that follow, so "\xffb"
    // would be read as one number that is too large for a char.
    Label* label = Label::createWithTTF(std::string("a\xff") + "b", kSans, 16.0f);
    ASSERT_NE(label, nullptr);
    // Exactly one message is wanted for the whole string.
    EXPECT_EQ(log.countContaining("not valid UTF-8"), 1u);
    drawCentred(label);
    EXPECT_GT(readInk().count, 10);
}

// ---------------------------------------------------------------------------------------------
TEST_F(LabelDrawing, UnknownFontFallsBackToTheSystemFont)
{
    rendertest::LogCapture log;
    Label* fallback = Label::createWithTTF("Hi", "fonts/no-such-font.ttf", 16.0f);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(log.countContaining("missing font fonts/no-such-font.ttf"), 1u);

    Label* system = Label::createWithSystemFont("Hi", "NoSuchFamily", 16.0f);
    ASSERT_NE(system, nullptr);
    // The capture still holds the one line from the missing file above, so a total of 1 means that
    // the unknown family logged nothing.
    EXPECT_EQ(log.lines().size(), 1u) << "an unknown family name is an expected case";

    Label* reference = Label::createWithTTF("Hi", kSans, 16.0f);
    ASSERT_NE(reference, nullptr);
    // The content size is used as a sign of the font: both fallbacks must measure the same as a
    // label made with the default font file at the same size.
    EXPECT_EQ(fallback->getContentSize(), reference->getContentSize());
    EXPECT_EQ(system->getContentSize(), reference->getContentSize());
    drawCentred(fallback);
    EXPECT_GT(readInk().count, 15);
}

TEST_F(LabelDrawing, FontConfigurationCanChangeLater)
{
    if (!FileUtils::getInstance()->isFileExist(kMono)) GTEST_SKIP() << "no DejaVu Sans Mono";
    Label* label = Label::createWithTTF("iii", kSans, 16.0f);
    ASSERT_NE(label, nullptr);
    const float sansWidth = label->getContentSize().width;

    // The text stays "iii" throughout; only the font, the size and the outline change on the same
    // label.
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kMono, 16.0f)));
    EXPECT_GT(label->getContentSize().width, sansWidth + 6.0f) << "monospaced i's are wider";
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kMono, 24.0f)));
    EXPECT_GT(label->getContentSize().height, 24.0f);
    // The last argument is an outline of 1, which adds one unit on each side, so the width is the
    // first one plus 2.
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kSans, 16.0f, 1)));
    EXPECT_FLOAT_EQ(label->getContentSize().width, sansWidth + 2.0f);
}

TEST_F(LabelDrawing, LabelOutlivesAPurgeOfTheFontCache)
{
    Label* label = Label::createWithTTF("ab", kSans, 15.0f);
    ASSERT_NE(label, nullptr);
    // The purge comes while the label is alive, and the new letter in the next string makes it use
    // its font again afterwards.
    FontFreeType::purgeCache();
    label->setString("abc"); // rasterises with the face it holds
    drawCentred(label);
    EXPECT_GT(readInk().count, 15);
    // A new label opens the font again.
    Label* other = Label::createWithTTF("abc", kSans, 15.0f);
    ASSERT_NE(other, nullptr);
    // Equal sizes show that the face held since before the purge and the newly opened one measure
    // the text alike.
    EXPECT_EQ(other->getContentSize(), label->getContentSize());
}

// ---------------------------------------------------------------------------------------------
// A bitmap font of three glyphs on a 16 x 8 page: A a 4 x 6 red block, B a 3 x 4 green block,
// C a 2 x 2 white block. Kerning pulls B one unit towards A.
class BitmapFontLabel : public LabelDrawing {
protected:
    void SetUp() override
    {
        LabelDrawing::SetUp();
        // The page begins as 16 * 8 * 4 = 512 zero bytes, so whatever lies outside the three
        // blocks is transparent.
        std::vector<uint8_t> rgba(16 * 8 * 4, 0);
        auto fill = [&](int x0, int y0, int w, int h, Color4B c) {
            for (int y = y0; y < y0 + h; ++y) {
                for (int x = x0; x < x0 + w; ++x) {
                    // Rows run from the top with 16 pixels of 4 bytes each: pixel (4, 0), where B
                    // begins, is at byte 16, and pixel (0, 1) at byte 64.
                    uint8_t* p = rgba.data() + (y * 16 + x) * 4;
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
                }
            }
        };
        fill(0, 0, 4, 6, Color4B(255, 0, 0, 255));
        fill(4, 0, 3, 4, Color4B(0, 255, 0, 255));
        fill(8, 0, 2, 2, Color4B(255, 255, 255, 255));
        m_fnt = m_folder.write("fonts/test.fnt", kFont);
        Image* page = Image::createWithRawData(16, 8, rgba.data());
        // The font text names its page as "page.png" without a folder, so the picture is written
        // next to the .fnt file.
        ASSERT_TRUE(page && page->saveToFile(m_folder.at("fonts/page.png")));
    }
    void TearDown() override
    {
        // Both caches are shared and outlive the fixture, so the font and its page are taken out
        // here, while m_folder can still give the path used as the key.
        BitmapFont::purgeCache();
        TextureCache::getInstance()->removeTextureForKey(m_folder.at("fonts/page.png"));
        LabelDrawing::TearDown();
    }

    // The ids are character codes: 65 to 67 for A to C and 32 for the space. yoffset counts down
    // from the top of the 10-unit line, so A, with offset 2 and height 6, ends 10 - 2 - 6 = 2
    // units above the line's bottom.
    static constexpr const char* kFont =
        "info face=\"Test Font\" size=10 bold=0 italic=0\n"
        "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1 packed=0\n"
        "page id=0 file=\"page.png\"\n"
        "chars count=4\n"
        "char id=65 x=0 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=6 page=0 chnl=15\n"
        "char id=66 x=4 y=0 width=3 height=4 xoffset=0 yoffset=4 xadvance=5 page=0 chnl=15\n"
        "char id=67 x=8 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
        "kernings count=1\n"
        "kerning first=65 second=66 amount=-1\n";

    platform_test::TempFolder m_folder;
    // The path of the written font file, which the tests hand to createWithBMFont.
    std::string m_fnt;
};

TEST_F(BitmapFontLabel, GlyphsLandAtTheirOffsets)
{
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), black(0, 0, 0, 255);
    struct Block {
        Rect pixels;
        Color4B color;
    };
    struct Case {
        const char* name;
        const char* text;
        TextHAlignment align;
        Size contentSize;
        std::vector<Block> blocks; // screen pixels, the label's corner at (10, 10)
    };
    // The label's corner is at (10, 10). In "AB", A starts at 10 + 1 = 11, and B at 10 + 6 - 1 =
    // 15 with kerning, for a width of 6 - 1 + 5 = 10. "AZB" gives the same, so the skipped Z does
    // not break the pair. In "A B" the space parts the pair and no kerning applies: B starts at 10
    // + 6 + 3 = 19 and the width is 14.
    const Case cases[] = {
        {"pair with kerning",
         "AB",
         TextHAlignment::Left,
         Size(10, 10),
         {{Rect(11, 12, 4, 6), red},
          {Rect(15, 12, 3, 4), green},
          {Rect(15, 16, 3, 4), black},
          {Rect(10, 10, 1, 10), black}}},
        {"unknown character is skipped",
         "AZB",
         TextHAlignment::Left,
         Size(10, 10),
         {{Rect(11, 12, 4, 6), red}, {Rect(15, 12, 3, 4), green}}},
        {"second line one line height lower",
         "A\nB",
         TextHAlignment::Left,
         Size(6, 20),
         {{Rect(11, 22, 4, 6), red}, {Rect(10, 12, 3, 4), green}, {Rect(13, 12, 3, 8), black}}},
        {"right aligned lines",
         "A\nB",
         TextHAlignment::Right,
         Size(6, 20),
         {{Rect(11, 22, 4, 6), red}, {Rect(11, 12, 3, 4), green}, {Rect(10, 12, 1, 4), black}}},
        {"space advances without ink",
         "A B",
         TextHAlignment::Left,
         Size(14, 10),
         {{Rect(11, 12, 4, 6), red}, {Rect(15, 10, 4, 10), black}, {Rect(19, 12, 3, 4), green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithBMFont(m_fnt, c.text, c.align);
        ASSERT_NE(label, nullptr);
        // For two lines the width is that of the wider one, A with 6. B's advance is 5, so right
        // alignment moves it by 6 - 5 = 1 unit, from x 10 to 11.
        EXPECT_EQ(label->getContentSize(), c.contentSize);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(Vec2(10.0f, 10.0f));
        drawAlone(label);
        // The black blocks check that gaps stay empty, such as the 4 columns between A and B in "A
        // B", which a check of the coloured blocks alone would miss.
        for (const Block& block : c.blocks)
            EXPECT_TRUE(regionIs(block.pixels, block.color, 8));
        // Nothing outside the content box.
        EXPECT_EQ(inkOutside(Rect(10, 10, c.contentSize.width, c.contentSize.height), 0.0f), 0);
    }
}

TEST_F(BitmapFontLabel, ColourAndOpacityTintTheGlyphs)
{
    struct Case {
        const char* name;
        std::function<void(Label*)> apply;
        Color4B expected;
    };
    // The glyph C is white, so the pixel shows the tint itself: blue stays blue, and opacity 128
    // over the black screen leaves 128 in each channel.
    const Case cases[] = {
        {"plain", [](Label*) {}, Color4B(255, 255, 255, 255)},
        {"node colour", [](Label* l) { l->setColor(Color3B(0, 0, 255)); }, Color4B(0, 0, 255, 255)},
        {"half opacity", [](Label* l) { l->setOpacity(128); }, Color4B(128, 128, 128, 255)},
        {"text colour", [](Label* l) { l->setTextColor(Color4B(255, 255, 0, 255)); },
         Color4B(255, 255, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithBMFont(m_fnt, "C");
        ASSERT_NE(label, nullptr);
        c.apply(label);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(Vec2(10.0f, 10.0f));
        drawAlone(label);
        // C is 2 x 2 at the top of its 10-unit line.
        EXPECT_TRUE(regionIs(Rect(10, 18, 2, 2), c.expected, 3));
    }
}

TEST_F(BitmapFontLabel, LabelOutlivesAPurgeOfTheFontCache)
{
    Label* label = Label::createWithBMFont(m_fnt, "A");
    ASSERT_NE(label, nullptr);
    // The label has to keep its font alive through the purge: B is first needed afterwards, and it
    // must still get its size, offset and kerning, which put it at x 15.
    BitmapFont::purgeCache();
    label->setString("AB");
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(Vec2(10.0f, 10.0f));
    drawAlone(label);
    EXPECT_TRUE(regionIs(Rect(15, 12, 3, 4), Color4B(0, 255, 0, 255), 8));
}

TEST_F(BitmapFontLabel, BrokenFontsGiveNoLabel)
{
    struct Case {
        const char* name;
        std::string file;
        const char* logged;
    };
    // The files are written while this table is built, before the first label is made. Each lacks
    // one thing a font needs, and the last is given its length of 10 because it contains zero
    // bytes, where a plain C string would end.
    const Case cases[] = {
        {"missing file", m_folder.at("fonts/none.fnt"), "missing font file"},
        {"no common line",
         m_folder.write("fonts/a.fnt",
                        "page id=0 file=\"page.png\"\nchar id=65 width=1 height=1\n"),
         "no line height"},
        {"no page",
         m_folder.write("fonts/b.fnt",
                        "common lineHeight=10 base=8\nchar id=65 width=1 height=1\n"),
         "no page 0"},
        {"no characters",
         m_folder.write("fonts/c.fnt", "common lineHeight=10\npage id=0 file=\"page.png\"\n"),
         "no characters"},
        {"missing page picture",
         m_folder.write(
             "fonts/d.fnt",
             "common lineHeight=10\npage id=0 file=\"gone.png\"\nchar id=65 width=1 height=1\n"),
         "missing page picture"},
        {"not a font at all",
         m_folder.write("fonts/e.fnt", std::string("\x89PNG\r\n\x1a\n\0\0", 10)), "no line height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the messages of earlier cases out of the count.
        rendertest::LogCapture log;
        EXPECT_EQ(Label::createWithBMFont(c.file, "A"), nullptr);
        // At least one matching message is enough, so a broken font may log further lines as well.
        EXPECT_GE(log.countContaining(c.logged), 1u);
    }
}

} // namespace
