/*
 * Checks that at most one application object is registered at a time, and that the language is
 * worked out from a locale name, from the environment or from an explicit setting. The
 * registration and the chosen language are static state shared by the whole process, so the tests
 * leave both cleared behind them. The environment tests go through a scope object that rewrites
 * three variables and puts them back, which keeps the result independent of the machine's own
 * locale.
 */
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "tests/engine/platform/LogCapture.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using engine::Application;
using engine::LanguageType;

// Gives the pure hooks empty bodies; the tests just construct and destroy it, because registration
// happens there.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(Application, OneApplicationObjectAtATime)
{
    // Has to exist before the second object is built, or the line logged by its refusal would be
    // missed.
    platform_test::LogCapture log;
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApplication first;
        EXPECT_EQ(Application::getInstance(), &first);
        {
            TestApplication second; // refused: the first stays the application
            EXPECT_EQ(Application::getInstance(), &first);
        }
        // The refused object has just been destroyed, and its destructor must not clear a
        // registration it does not hold.
        EXPECT_EQ(Application::getInstance(), &first);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    // The slot is free again once the holder is gone, so a later object registers normally.
    TestApplication next;
    EXPECT_EQ(Application::getInstance(), &next);
}

TEST(Application, LanguageFromTheLocaleName)
{
    struct Case {
        const char* locale;
        LanguageType expected;
    };
    // Letter case and whatever follows the language code do not count: "de_DE@euro" is judged by
    // "de". The code is compared whole, so "kok_IN" is not Korean although it begins with "ko".
    const Case cases[] = {
        {"zh_CN.UTF-8", LanguageType::CHINESE},
        {"zh_TW", LanguageType::CHINESE},
        {"ZH-hans", LanguageType::CHINESE},
        {"en_US.UTF-8", LanguageType::ENGLISH},
        {"fr_FR.UTF-8", LanguageType::FRENCH},
        {"it_IT", LanguageType::ITALIAN},
        {"de_DE@euro", LanguageType::GERMAN},
        {"es", LanguageType::SPANISH},
        {"nl_NL", LanguageType::DUTCH},
        {"ru_RU.KOI8-R", LanguageType::RUSSIAN},
        {"ko_KR", LanguageType::KOREAN},
        {"ja_JP.eucJP", LanguageType::JAPANESE},
        {"hu_HU", LanguageType::HUNGARIAN},
        {"pt-BR", LanguageType::PORTUGUESE},
        {"ar_EG.UTF-8", LanguageType::ARABIC},
        // Unknown, unset and look-alike names fall back to English.
        {"sv_SE", LanguageType::ENGLISH},
        {"kok_IN", LanguageType::ENGLISH},
        {"C", LanguageType::ENGLISH},
        {"POSIX", LanguageType::ENGLISH},
        {"", LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Application::languageFromLocale(c.locale), c.expected);
    }
}

// Sets the three locale variables for the scope, restoring the old values after.
class ScopedLocale {
public:
    // A null argument unsets that variable, while "" sets it to an empty value.
    ScopedLocale(const char* all, const char* messages, const char* lang)
    {
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~ScopedLocale()
    {
        for (auto& [name, old] : m_saved) {
            // No stored value means the variable was absent, which is restored by unsetting it
            // rather than by leaving it empty.
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old text is copied before setenv runs, because the pointer from getenv may not
        // survive the change.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(Application, CurrentLanguageFollowsTheLocaleVariables)
{
    struct Case {
        const char* name;
        const char* all;
        const char* messages;
        const char* lang;
        LanguageType expected;
    };
    const Case cases[] = {
        {"LANG alone", nullptr, nullptr, "ja_JP.UTF-8", LanguageType::JAPANESE},
        {"LC_ALL over LANG", "fr_FR.UTF-8", nullptr, "ja_JP.UTF-8", LanguageType::FRENCH},
        {"LC_MESSAGES over LANG", nullptr, "de_DE", "ja_JP.UTF-8", LanguageType::GERMAN},
        {"an empty LC_ALL counts as unset", "", nullptr, "ko_KR", LanguageType::KOREAN},
        {"nothing set", nullptr, nullptr, nullptr, LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so a null column also removes a value inherited from the
        // machine.
        ScopedLocale locale(c.all, c.messages, c.lang);
        EXPECT_EQ(Application::getCurrentLanguage(), c.expected);
    }

    ScopedLocale locale(nullptr, nullptr, "ru_RU.UTF-8");
    // An explicit choice wins over LANG, which still says Russian.
    Application::setCurrentLanguage(LanguageType::CHINESE);
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::CHINESE);
    EXPECT_EQ(Application::getCurrentLanguageCode(), "zh");
    // Hands the choice back to the environment, and keeps the setting from leaking into later
    // tests.
    Application::clearCurrentLanguage();
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::RUSSIAN);
}

} // namespace
