/*
 * Checks the translation between page numbers and page names in both directions. Known pages go
 * through a fixed table, while other numbers and names follow the pattern of one letter and
 * digits, with odd input giving 0 or a clamped number rather than an error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/GameNumber.h"
#include "game/Common.h"

namespace {

// The names are the sound table's section names, so their spelling matters ("Choise").
TEST(CommonGameName, EveryPageHasItsNameBothWays)
{
    struct Case {
        GameNumber number;
        const char* name;
    };
    const Case cases[] = {
        {GameNumber::Home, "Home"},
        {GameNumber::Story, "Story"},
        {GameNumber::Spa, "Spa"},
        {GameNumber::Makeup, "Makeup"},
        {GameNumber::Choise, "Choise"},
        {GameNumber::DressMermaid, "DressMermaid"},
        {GameNumber::MagicRoom, "MagicRoom"},
        {GameNumber::DressHuman, "DressHuman"},
        {GameNumber::ShowMermaid, "ShowMermaid"},
        {GameNumber::ShowHuman, "ShowHuman"},
        {GameNumber::Menu, "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::getGameName(c.number), c.name);
        EXPECT_EQ(Common::getGameNumber(c.name), toInt(c.number));
    }
    // The size check makes a page added to the map without a row above fail here.
    EXPECT_EQ(Common::s_gameNamesMap.size(), 11u);
}

TEST(CommonGameName, NumberWithoutAPageIsNamedByItsDigits)
{
    // Digits are padded with zeros to at least three, and longer numbers are not cut.
    EXPECT_EQ(Common::getGameName(12), "P012");
    EXPECT_EQ(Common::getGameName(0), "P000");
    EXPECT_EQ(Common::getGameName(1234), "P1234");
}

// A name of no page is read as the number after its first character.
TEST(CommonGameName, NumberFromAnyOtherName)
{
    struct Case {
        const char* name;
        std::string text;
        int number;
    };
    // The first character is dropped whatever it is, so "spa" is read as "pa" and gives 0. Reading
    // stops at the first non-digit, hence 12 from "X12abc". Values beyond an int are clamped to
    // its limits, also when, as with the 24 digits of the last row, they would not fit 64 bits
    // either.
    const Case cases[] = {
        {"padded", "P010", 10},
        {"padded small", "P007", 7},
        {"the name of a number without a page", "P012", 12},
        {"digits then text", "X12abc", 12},
        {"names compare exactly", "spa", 0},
        {"a trailing blank is no match", "Spa ", 0},
        {"empty", "", 0},
        {"one character", "P", 0},
        {"no leading digits", "Pabc", 0},
        {"too large for an int", "P99999999999", INT_MAX},
        {"too small for an int", "P-99999999999", INT_MIN},
        {"far too large", "P999999999999999999999999", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::getGameNumber(c.text), c.number);
    }
}

} // namespace
