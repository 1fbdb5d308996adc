/*
 * Checks the application texts looked up by "target:name" keys: that each store target has its
 * full set, that the mail texts can be split as expected, and that the links fit the program's
 * identifier. The fixture selects Chinese once the base set-up has run. Most checks read through
 * valueOf, which turns a missing entry into a text that can be compared.
 */
#include "tests/app/TemporaryStoreTest.h"

#include <algorithm>
#include <string>

#include "app/CommonTemplate.h"

namespace {

using engine::LanguageType;

class CommonTemplateTest : public TemporaryStoreTest {
protected:
    void SetUp() override
    {
        TemporaryStoreTest::SetUp();
        useLanguage(LanguageType::CHINESE);
    }
};

const char* const kStoreTargets[] = {"iOS", "Amazon", "Google"};
const char* const kEntryNames[] = {
    "THIS_APP_ID",   "THIS_APP_STORE_URL",         "THIS_APP_STORE_URL_LONG",
    "GOOGLE_ADS_ID", "GOOGLE_ADS_ID_INTERSTITIAL", "EMAIL_FEEDBACK",
    "EMAIL_SHARE",
};

std::string valueOf(const std::string& key)
{
    const CommonTemplate* entry = CommonTemplate::Tem(key);
    return entry ? entry->value : "<none>";
}

size_t countOf(const std::string& text, char c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TEST_F(CommonTemplateTest, EveryStoreTargetHasTheSevenEntries)
{
    size_t total = 0;
    for (const char* target : kStoreTargets) {
        SCOPED_TRACE(target);
        for (const char* name : kEntryNames) {
            SCOPED_TRACE(name);
            const std::string value = valueOf(std::string(target) + ":" + name);
            EXPECT_NE(value, "<none>");
            EXPECT_FALSE(value.empty());
        }
        total += CommonTemplate::Lis(target).size();
    }
    // 3 targets with 7 names each. As each name was found above, the total also shows that the
    // lists hold nothing more.
    EXPECT_EQ(total, 21u);
}

// The pages take these texts apart: the feedback mail gets the version appended to its
// subject, the share mail has its "%s" replaced by the long link and a picture path appended.
TEST_F(CommonTemplateTest, MailTextsHaveTheShapeTheirUsersTakeApart)
{
    for (const char* target : kStoreTargets) {
        SCOPED_TRACE(target);
        const std::string feedback = valueOf(std::string(target) + ":EMAIL_FEEDBACK");
        ASSERT_EQ(countOf(feedback, '|'), 1u);
        EXPECT_NE(feedback.find('@'), std::string::npos);
        EXPECT_LT(feedback.find('@'), feedback.find('|'));
        // With fewer than two characters, size() - 2 would wrap round and substr would throw.
        ASSERT_GE(feedback.size(), 2u);
        EXPECT_EQ(feedback.substr(feedback.size() - 2), " V");

        const std::string share = valueOf(std::string(target) + ":EMAIL_SHARE");
        ASSERT_EQ(countOf(share, '|'), 3u);
        EXPECT_EQ(share.front(), '|');
        EXPECT_EQ(share.back(), '|');
        // The search starts at 1 to pass the leading bar. In "|s|b|" it finds the bar at 2, so the
        // body starts at 3.
        const size_t bodyStart = share.find('|', 1) + 1;
        EXPECT_NE(share.find("%s", bodyStart), std::string::npos);
        // No other "%" in any entry: they are filled by plain text replacement.
        EXPECT_EQ(countOf(share, '%'), 1u);
    }
}

TEST_F(CommonTemplateTest, OnlyTheIosTargetGoesWithoutAFullScreenAdvert)
{
    EXPECT_EQ(valueOf("iOS:GOOGLE_ADS_ID_INTERSTITIAL"), "none");
    EXPECT_NE(valueOf("Google:GOOGLE_ADS_ID_INTERSTITIAL"), "none");
    EXPECT_NE(valueOf("Amazon:GOOGLE_ADS_ID_INTERSTITIAL"), "none");
}

TEST_F(CommonTemplateTest, GoogleLinksNameTheProgramsOwnIdentifier)
{
    const std::string id = valueOf("Google:THIS_APP_ID");
    EXPECT_NE(valueOf("Google:THIS_APP_STORE_URL").find(id), std::string::npos);
    EXPECT_NE(valueOf("Google:THIS_APP_STORE_URL_LONG").find(id), std::string::npos);
    // The long link replaces the "%s" of the share mail, so a percent sign in it would end up in
    // the finished text.
    EXPECT_EQ(valueOf("Google:THIS_APP_STORE_URL_LONG").find('%'), std::string::npos);
}

} // namespace
