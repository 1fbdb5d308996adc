/*
 * Checks how the language id is chosen, cached and stored. A stored id wins, while -1 or no value
 * at all falls back on the system's language. The instance keeps what it has read, so a test that
 * wants a new reading calls release() and then instance() again. Setting a language changes the
 * living instance and the file at once.
 */
#include "tests/app/TemporaryStoreTest.h"

#include <optional>

#include "app/ConfigLanguageSetting.h"
#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"

namespace {

using engine::LanguageType;

class ConfigLanguageSettingTest : public TemporaryStoreTest {};

// Needs no fixture, because the name is worked out from the id alone, without the store or the
// system's language.
TEST(ConfigLanguageName, EveryIdHasItsNameAndTheRestShareDefault)
{
    struct Case {
        int id;
        const char* name;
    };
    // Id 6 lies among the named ids but has no name of its own, so it reads the same as ids
    // outside the range, such as 13 or -7.
    const Case cases[] = {
        {0, "English"},    {1, "Chinese"},     {2, "French"},  {3, "Italian"},  {4, "German"},
        {5, "Spanish"},    {6, "Default"},     {7, "Russian"}, {8, "Korean"},   {9, "Japanese"},
        {10, "Hungarian"}, {11, "Portuguese"}, {12, "Arabic"}, {13, "Default"}, {-1, "Default"},
        {-7, "Default"},   {1000, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(c.id), c.name);
    }
}

TEST_F(ConfigLanguageSettingTest, StoredLanguageWinsAndMinusOneFollowsTheSystem)
{
    struct Case {
        const char* name;
        // Empty means that the key is absent, which is a different case from a stored -1 even
        // though both follow the system.
        std::optional<int> stored;
        LanguageType system;
        int expectedId;
        const char* expectedName;
    };
    const Case cases[] = {
        {"nothing stored, Chinese system", std::nullopt, LanguageType::CHINESE, 1, "Chinese"},
        {"nothing stored, Korean system", std::nullopt, LanguageType::KOREAN, 8, "Korean"},
        {"-1 stored, French system", -1, LanguageType::FRENCH, 2, "French"},
        {"-1 stored, Dutch system", -1, LanguageType::DUTCH, 6, "Default"},
        {"English stored, Chinese system", 0, LanguageType::CHINESE, 0, "English"},
        {"Chinese stored, English system", 1, LanguageType::ENGLISH, 1, "Chinese"},
        {"id without a name stored", 6, LanguageType::CHINESE, 6, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the instance made for the first row would answer for all the later ones.
        ConfigLanguageSetting::release();
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // Removes the value of the row before, so that a row with nothing stored really starts
        // without the key.
        store->deleteValueForKey(ConfigLanguageSetting::kStoreKey);
        if (c.stored) store->setIntegerForKey(ConfigLanguageSetting::kStoreKey, *c.stored);
        engine::Application::setCurrentLanguage(c.system);

        ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
        EXPECT_EQ(setting->getCurLanguage(), c.expectedId);
        EXPECT_EQ(setting->getCurLanguageName(), c.expectedName);
    }
}

TEST_F(ConfigLanguageSettingTest, LanguageIsReadOnceUntilReleased)
{
    engine::UserDefault::getInstance()->setIntegerForKey(ConfigLanguageSetting::kStoreKey, 0);
    engine::Application::setCurrentLanguage(LanguageType::CHINESE);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0);

    // Later changes of the store or the system are not seen by the living instance.
    engine::UserDefault::getInstance()->setIntegerForKey(ConfigLanguageSetting::kStoreKey, -1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0);

    ConfigLanguageSetting::release();
    // The new instance reads the stored -1 and follows the Chinese system, which gives 1.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Chinese");
}

TEST_F(ConfigLanguageSettingTest, SetLanguageIsOnDiskAtOnceAndReadAfterARestart)
{
    // An English system would give 0, so the 1 read back below can come from the store alone.
    engine::Application::setCurrentLanguage(LanguageType::ENGLISH);
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Chinese");

    // The file itself holds the id: no later flush is needed for it to survive.
    EXPECT_EQ(storedLanguageAfterRestart(), 1);

    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
}

TEST_F(ConfigLanguageSettingTest, ChoosingToFollowTheSystemAgainTakesEffectAtTheNextRead)
{
    engine::Application::setCurrentLanguage(LanguageType::JAPANESE);
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kFollowSystem);
    // The living instance takes -1 as it is, without asking the system, and -1 has no name. The
    // system is consulted when a new instance reads the store, which then gives 9 for Japanese.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
    EXPECT_EQ(storedLanguageAfterRestart(), -1);

    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 9);
}

} // namespace
