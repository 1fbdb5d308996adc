/*
 * Looks up messages by "section:name" key and checks which set of texts answers for the language
 * in force. TemporaryStoreTest gives each test a store of its own; useLanguage then sets the
 * language, and the next Tem or Lis query answers for it. Tem yields one record or null, Lis the
 * records of a whole section, so the tests compare texts through the one and counts through the
 * other.
 */
#include "tests/app/TemporaryStoreTest.h"

#include <string>

#include "app/MessageTemplate.h"

namespace {

using engine::LanguageType;

class MessageTemplateTest : public TemporaryStoreTest {};

std::string messageOf(const char* key)
{
    const MessageTemplate* message = MessageTemplate::Tem(key);
    return message ? message->value : "<none>";
}

// The two notices differ only in the order of the last two words, so a mix-up of the sets is easy
// to overlook by eye.
constexpr const char* kAuditChinese = "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。";
constexpr const char* kAuditOther = "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防上当受骗。";

TEST_F(MessageTemplateTest, ChineseHasItsOwnSetAndEveryOtherLanguageSharesOne)
{
    struct Case {
        const char* name;
        LanguageType language;
        const char* kg;
        const char* cm;
        const char* f;
        const char* audit;
    };
    // Chinese stands first and last, so the way back from the shared set is covered as well.
    const Case cases[] = {
        {"Chinese", LanguageType::CHINESE, "公斤", "厘米", "度", kAuditChinese},
        {"English", LanguageType::ENGLISH, "kg", "cm", "F", kAuditOther},
        {"Spanish", LanguageType::SPANISH, "kg", "cm", "F", kAuditOther},
        {"Dutch, named Default", LanguageType::DUTCH, "kg", "cm", "F", kAuditOther},
        {"Chinese again", LanguageType::CHINESE, "公斤", "厘米", "度", kAuditChinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLanguage(c.language);
        EXPECT_EQ(messageOf("p005:kg"), c.kg);
        EXPECT_EQ(messageOf("p005:cm"), c.cm);
        EXPECT_EQ(messageOf("p005:f"), c.f);
        EXPECT_EQ(messageOf("chinaAudit:message001"), c.audit);
        // The texts of the go-home question and the rest of the notice are the same in both
        EXPECT_EQ(messageOf("chinaAudit:title"), "健康游戏忠告");
        EXPECT_EQ(messageOf("chinaAudit:message002"),
                  "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。");
        EXPECT_EQ(messageOf("common:gohome"), "你确定要重新开始吗？所有的更改都将丢失。");
        EXPECT_EQ(MessageTemplate::Lis("chinaAudit").size(), 3u);
        EXPECT_EQ(MessageTemplate::Lis("common").size(), 1u);
        EXPECT_EQ(MessageTemplate::Lis("p005").size(), 3u);
    }
}

// The language is changed through the setting alone; the table notices on its next query.
TEST_F(MessageTemplateTest, SwitchingTheLanguageBackAndForthRefillsTheTable)
{
    useLanguage(LanguageType::CHINESE);
    EXPECT_EQ(messageOf("p005:kg"), "公斤");
    useLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(messageOf("p005:kg"), "kg");
    useLanguage(LanguageType::CHINESE);
    EXPECT_EQ(messageOf("p005:kg"), "公斤");
}

// A language read from the store at start-up fills the table as one set by hand does.
TEST_F(MessageTemplateTest, StoredLanguageDecidesTheSetAfterARestart)
{
    useLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(messageOf("p005:f"), "F");
    // Writes past the live setting object. Releasing that object makes the next query read the
    // stored 1, which selects the Chinese texts.
    engine::UserDefault::getInstance()->setIntegerForKey(ConfigLanguageSetting::kStoreKey, 1);
    ConfigLanguageSetting::release();
    EXPECT_EQ(messageOf("p005:f"), "度");
}

TEST_F(MessageTemplateTest, UnknownMessageIsNoneAndLeavesTheSectionAlone)
{
    useLanguage(LanguageType::CHINESE);
    // The failed lookup has to come before Lis: a null record entered by it would show up as a
    // fourth unit.
    EXPECT_EQ(MessageTemplate::Tem("p005:lb"), nullptr);
    const std::vector<MessageTemplate*>& units = MessageTemplate::Lis("p005");
    ASSERT_EQ(units.size(), 3u);
    for (const MessageTemplate* unit : units)
        EXPECT_NE(unit, nullptr);
}

} // namespace
