// The string, file-name, number and angle tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge/KTUtils.h"

namespace {

// The expected angles below are built from this float value, so they carry rounding and are
// compared with a tolerance.
constexpr float kPi = 3.14159265f;

// The replacement loop never ended for an empty `from` or a `to` that holds `from`.
TEST(ReplaceAll, EndsForEveryInputAndKeepsRepeatedReplacement)
{
    // One row drives both overloads: count is what the in-place one returns, and expected is the
    // text that both must give.
    struct Case {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
        int count;
    };
    // The search goes on behind the inserted text, so "a%sb" becomes "ax%syb" with a count of 1.
    // It must still find a match that starts before the insertion: in "aab" the first replacement
    // leaves "ab", made of an old 'a' and the new 'b', and the second gives "b", hence a count of
    // 2. An empty from replaces nothing.
    const Case cases[] = {
        {"every occurrence", "a%sb%sc", "%s", "X", "aXbXc", 2},
        {"none", "abc", "x", "y", "abc", 0},
        {"to holds from", "a%sb", "%s", "x%sy", "ax%syb", 1},
        {"to equals from", "aa", "a", "a", "aa", 2},
        {"to holds from twice", "a.b.", ".", "..", "a..b..", 2},
        {"empty from", "abc", "", "x", "abc", 0},
        {"empty text", "", "a", "b", "", 0},
        {"to empty", "banana", "an", "", "ba", 2},
        {"new occurrence from neighbours", "aab", "ab", "b", "b", 2},
        {"link with percent", "see %s", "%s", "http://x.y/?q=%s&r=%d", "see http://x.y/?q=%s&r=%d", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The in-place overload changes its argument, so it works on a copy and the row stays
        // intact for the second overload.
        std::string text = c.text;
        EXPECT_EQ(KTUtils::replaceAll(text, c.from, c.to), c.count);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(KTUtils::replaceAll(c.text, c.from, c.to), c.expected);
    }
    // The cast gives the null the type of c.text, which selects the overload that returns the
    // string. A null text reads as empty.
    EXPECT_EQ(KTUtils::replaceAll(static_cast<const char*>(nullptr), "a", "b"), "");
}

// The return value tells a replacement from a miss. An empty search text counts as a miss and must
// not insert anything at the start.
TEST(ReplaceFirst, ReportsWhetherItReplaced)
{
    std::string text = "a-b-c";
    EXPECT_TRUE(KTUtils::replace(text, "-", "+"));
    EXPECT_EQ(text, "a+b-c");
    EXPECT_FALSE(KTUtils::replace(text, "x", "y"));
    EXPECT_FALSE(KTUtils::replace(text, "", "y"));
    EXPECT_EQ(text, "a+b-c");
}

// The delimiters are a set of single characters, not one separator string, so "a|b,c" splits at
// both '|' and ','.
TEST(Split, RunsCountAsOneAndOnlyALeadingDelimiterGivesAnEmptyPiece)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    };
    // A run at the start gives one empty piece however long it is: ",,a" gives "" and "a". A run
    // at the end gives none, so "a,b,," has two pieces, while a lone "," is a leading run and
    // gives one empty piece. Without delimiters the whole text is one piece.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "b"}},
        {",a,b", ",", {"", "a", "b"}},
        {",,a", ",", {"", "a"}},
        {"a,b,,", ",", {"a", "b"}},
        {"a|b,c", "|,", {"a", "b", "c"}},
        {"", ",", {}},
        {",", ",", {""}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' by '" + c.delimiters + "'");
        // The entry already in the vector shows that split appends and does not clear what the
        // caller passed.
        std::vector<std::string> out{"kept"};
        KTUtils::split(c.text, c.delimiters, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected);
    }
}

// Nothing between two commas is skipped, but a piece that is not a number still counts as 0. So
// "1,,2" gives two numbers and "7,x" gives 7 and 0; the position in the result need not match the
// position in the text.
TEST(ParseIntString, AppendsTheNumbersBetweenCommas)
{
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"0,1,2,3", {0, 1, 2, 3}}, {"12", {12}}, {"-4,5", {-4, 5}},
        {"1,,2", {1, 2}},          {"", {}},    {"7,x", {7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> out;
        KTUtils::parseIntString(c.text, out);
        EXPECT_EQ(out, c.numbers);
    }
}

// Case and trailing spaces matter. A text shorter than the prefix or suffix is a plain false, and
// an empty prefix matches.
TEST(StringTests, CompareWholeBytes)
{
    EXPECT_TRUE(KTUtils::startWith("girl01", "girl"));
    EXPECT_FALSE(KTUtils::startWith("gi", "girl"));
    EXPECT_TRUE(KTUtils::startWith("x", ""));
    EXPECT_TRUE(KTUtils::endWith("a/b.jpg", ".jpg"));
    EXPECT_FALSE(KTUtils::endWith("a/b.JPG", ".jpg"));
    EXPECT_FALSE(KTUtils::endWith("g", ".jpg"));
    EXPECT_TRUE(KTUtils::equals("a", "a"));
    EXPECT_FALSE(KTUtils::equals("a", "a "));
}

TEST(FormatString, AnyLength)
{
    // The formatted result is 2 + 5000 + 3 = 5005 characters long, so an implementation with a
    // small fixed buffer would cut it.
    const std::string unit(5000, 'u');
    EXPECT_EQ(KTUtils::formatString("%c,%s,%d", 'x', unit.c_str(), -3), "x," + unit + ",-3");
    EXPECT_EQ(KTUtils::formatString("%s", ""), "");
    EXPECT_EQ(KTUtils::formatString(nullptr), "");
}

// ---------------------------------------------------------------------------------------
TEST(FileNames, NumbersAreZeroPadded)
{
    EXPECT_EQ(KTUtils::createFileName("json/spa", 3, 3, ".json"), "json/spa003.json");
    // Without the last argument the extension is ".png"; an empty string, as in the next check,
    // leaves it out.
    EXPECT_EQ(KTUtils::createFileName("pen/p", 12, 3), "pen/p012.png");
    // The width is a minimum: 1234 keeps its four digits at width 2.
    EXPECT_EQ(KTUtils::createFileName("x", 1234, 2, ""), "x1234");
    EXPECT_EQ(KTUtils::stringAddInt("P", 12, 3), "P012");
    EXPECT_EQ(KTUtils::stringAddInt(std::string("flowe"), 1, 3), "flowe001");
    // The sign takes up one place of the width, so -5 at width 3 is "-05" and not "-005".
    EXPECT_EQ(KTUtils::stringAddInt("n", -5, 3), "n-05");
    // A null prefix reads as empty, and width 0 means no padding.
    EXPECT_EQ(KTUtils::stringAddInt(nullptr, 7, 0), "7");
    EXPECT_EQ(KTUtils::createFileNameSuffix("item", 2, 13, 2), "item02-13.png");
}

// Names were printed into 100-byte slots and numbers with any width into fixed buffers.
TEST(FileNames, LongPrefixesAndWidthsStayBounded)
{
    const std::string prefix(150, 'p');
    // The arguments after the prefix are the number of names, the first number and the digit
    // width.
    const std::vector<std::string> list = KTUtils::createFileList(prefix.c_str(), 2, 9, 2);
    ASSERT_EQ(list.size(), 2u);
    // A name is cut to 99 characters. With a prefix of 150 the number and the extension are lost,
    // so names with such a prefix no longer differ.
    EXPECT_EQ(list[0], prefix.substr(0, 99));
    EXPECT_EQ(KTUtils::createFileList("a/b", 3, 9, 2),
              (std::vector<std::string>{"a/b09.png", "a/b10.png", "a/b11.png"}));
    EXPECT_TRUE(KTUtils::createFileList("a", 0, 1, 1).empty());
    // A width of 100000 would ask for that many digits; the text is held to 99 characters.
    EXPECT_EQ(KTUtils::stringAddInt("", 1, 100000).size(), 99u);

    std::vector<std::string> names = KTUtils::createFileList("a", 3, 0, 1);
    KTUtils::deleteFileList(names, 3);
    EXPECT_TRUE(names.empty());
}

TEST(FileNames, PathsTakenApart)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        int number;
    };
    // The number is read from the start of the file name and stops at the first other character:
    // "7b" gives 7, "item07" gives 0. It needs both a slash and a dot behind it, or the result is
    // -1, as for "12.png" and "a/b.c/12". Too large a number is held at the int maximum. The
    // folder keeps its slash, so folder plus name gives the path again.
    const Case cases[] = {
        {"05_dressUp/hair/12.png", "05_dressUp/hair/", "12.png", 12},
        {"a/item07.png", "a/", "item07.png", 0},
        {"a/7b.png", "a/", "7b.png", 7},
        {"a/b.c/12", "a/b.c/", "12", -1},
        {"12.png", "", "12.png", -1},
        {"/12", "/", "12", -1},
        {"a/.png", "a/", ".png", 0},
        {"a/99999999999.png", "a/", "99999999999.png", 2147483647},
        {"", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KTUtils::getFilePath(c.path), c.folder);
        EXPECT_EQ(KTUtils::getFileName(c.path), c.name);
        EXPECT_EQ(KTUtils::getFileNameNo(c.path), c.number);
    }
}

TEST(FileNames, SuffixesRemovedAndAddedInsideTheFileName)
{
    struct Case {
        const char* path;
        const char* separator;
        const char* name;
        const char* removed;
        const char* added;
    };
    // Only the last separator between the last slash and the extension's dot counts: "a/b_c_d.png"
    // loses "_d", while "a_b/c.png" and "a/b.x_y" stay as they are. A name without an extension
    // loses nothing, so "a.b/frame_s" becomes "a.b/frame_s_x". Adding first removes the old
    // suffix, which turns "menu_closed" into "menu_opened".
    const Case cases[] = {
        {"b_sel.png", "_", "opened", "b.png", "b_opened.png"},
        {"button/menu.png", "_", "opened", "button/menu.png", "button/menu_opened.png"},
        {"button/menu_closed.png", "_", "opened", "button/menu.png", "button/menu_opened.png"},
        {"a_b/c.png", "_", "x", "a_b/c.png", "a_b/c_x.png"},
        {"a/b_c_d.png", "_", "x", "a/b_c.png", "a/b_c_x.png"},
        {"a/b.x_y", "_", "z", "a/b.x_y", "a/b_z.x_y"},
        {"frameName", "_", "x", "frameName", "frameName_x"},
        {"a.b/frame_s", "_", "x", "a.b/frame_s", "a.b/frame_s_x"},
        {"", "_", "x", "", ""},
        {"b_sel.png", "", "x", "b_sel.png", "b_selx.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KTUtils::removeFileSuffix(c.path, c.separator), c.removed);
        EXPECT_EQ(KTUtils::addFileSuffix(c.path, c.separator, c.name), c.added);
    }
    // The overload with a number writes it without padding.
    EXPECT_EQ(KTUtils::addFileSuffix("eye/eye_1.png", "_", 3), "eye/eye_3.png");
}

// ---------------------------------------------------------------------------------------
TEST(Angles, DirectionFromBToAIsInZeroToTwoPi)
{
    struct Case {
        const char* name;
        engine::Vec2 a, b;
        float radians;
    };
    // The angle belongs to a minus b: {12,14} and {10,12} differ by {2,2}, which is a quarter of
    // pi. Directions below the horizontal come out above pi instead of negative. Equal points have
    // no direction and give pi, not 0.
    const Case cases[] = {
        {"right", {1, 0}, {0, 0}, 0.0f},
        {"up right", {1, 1}, {0, 0}, kPi / 4},
        {"up", {0, 1}, {0, 0}, kPi / 2},
        {"up left", {-1, 1}, {0, 0}, 3 * kPi / 4},
        {"left", {-1, 0}, {0, 0}, kPi},
        {"down left", {-1, -1}, {0, 0}, 5 * kPi / 4},
        {"down", {0, -1}, {0, 0}, 3 * kPi / 2},
        {"down right", {1, -1}, {0, 0}, 7 * kPi / 4},
        {"equal points", {3, 3}, {3, 3}, kPi},
        {"away from the origin", {12, 14}, {10, 12}, kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(KTUtils::twoPointRadianNormal(c.a, c.b), c.radians, 1e-5f);
        // Degrees scale the error by about 57 as well, so the tolerance is wider than for radians.
        EXPECT_NEAR(KTUtils::twoPointDegreeNormal(c.a, c.b), c.radians * 57.29578f, 1e-3f);
    }
    EXPECT_EQ(KTUtils::twoPointRadian({5, 2}, {1, 2}), 0.0f);
    EXPECT_NEAR(KTUtils::twoPointRadian({1, 5}, {1, 2}), kPi / 2, 1e-6f);
    // Both differences are negative and their signs cancel, so this form gives pi/4 where
    // twoPointRadianNormal gives 5 * pi/4.
    EXPECT_NEAR(KTUtils::twoPointRadian({-1, -1}, {0, 0}), kPi / 4, 1e-6f);
}

TEST(Angles, SubDegreeFoldsTheDifference)
{
    struct Case {
        float a, b, expected;
    };
    // The result is the smaller angle between the two, from 0 to 180, whatever their order. For 10
    // and 350 the difference of 340 folds to 360 - 340 = 20; for -100 and 100 it is 200, which
    // folds to 160.
    const Case cases[] = {
        {10, 350, 20},  {350, 10, 20}, {90, 30, 60},  {30, 90, 60}, {0, 180, 180},
        {180, 0, 180},  {0, 181, 179}, {200, 0, 160}, {5, 5, 0},    {-100, 100, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " - " + std::to_string(c.b));
        EXPECT_FLOAT_EQ(KTUtils::subDegree(c.a, c.b), c.expected);
    }
    EXPECT_FLOAT_EQ(KTUtils::radianToDegree(1.0f), 57.29578f);
    EXPECT_FLOAT_EQ(KTUtils::degreeToRadian(180.0f), 180.0f * 0.017453292f);
}

TEST(Rectangles, ZoomKeepsTheCentre)
{
    // The centre is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45. It stays while the size grows, so the
    // origin has to move.
    const engine::Rect zoomed = KTUtils::zoomRect(engine::Rect(10, 20, 100, 50), 1.2f);
    EXPECT_FLOAT_EQ(zoomed.getMidX(), 60.0f);
    EXPECT_FLOAT_EQ(zoomed.getMidY(), 45.0f);
    EXPECT_FLOAT_EQ(zoomed.size.width, 120.0f);
    EXPECT_FLOAT_EQ(zoomed.size.height, 60.0f);
    // Factor 0 shrinks the rectangle to its centre, 4 + 8 / 2 = 8 on both axes.
    EXPECT_EQ(KTUtils::zoomRect(engine::Rect(4, 4, 8, 8), 0.0f), engine::Rect(8, 8, 0, 0));
}

TEST(Random, StaysInRange)
{
    KTUtils::randomize();
    // The bound itself is excluded, so 0 and negative bounds leave no value to choose from; they
    // give 0.
    EXPECT_EQ(KTUtils::randomInt(0), 0);
    EXPECT_EQ(KTUtils::randomInt(-3), 0);
    EXPECT_EQ(KTUtils::randomInt(1), 0);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 300; ++i) {
        const int r = KTUtils::randomInt(3);
        // These two checks end the test at once, because r is the index into seen and a value
        // outside 0 to 2 would write past the array.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen[r] = true;
    }
    // With even draws the chance that one of three values is missing after 300 tries is about 3 *
    // (2/3)^300, so this does not fail by bad luck.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

} // namespace
