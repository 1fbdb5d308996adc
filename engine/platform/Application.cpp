/*
 * Holds the registered application object, a language override and the requested surface
 * attributes in file-level state, which the static calls read and write without needing an
 * Application object. A language query takes the override when one is set; otherwise it reads the
 * environment afresh, cuts the locale down to its language part and looks that up in the code
 * table. The same table is searched the other way to turn a language back into its code.
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"

#include <atomic>
#include <cstdlib>

namespace engine {

namespace {

Application* s_instance = nullptr;
// Outside the enum's range of 0 to 12, so forcing ENGLISH, which is 0, still differs from having
// no override.
constexpr int kNoLanguageOverride = -1;
std::atomic<int> s_languageOverride{kNoLanguageOverride};
GLContextAttrs s_glContextAttrs;

struct LanguageCode {
    const char* code;
    LanguageType language;
};

constexpr LanguageCode kLanguageCodes[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},
    {"fr", LanguageType::FRENCH},    {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},
    {"ko", LanguageType::KOREAN},    {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},
};

// The locale the program's messages would use: the first of these that is set.
std::string systemLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset: with LC_ALL empty and LANG
        // "fr_FR.UTF-8" the result is French.
        if (value && *value) return value;
    }
    return "";
}

} // namespace

Application::Application()
{
    if (s_instance) {
        logDebug("Application::Application", "a second application object is ignored");
        return;
    }
    s_instance = this;
}

Application::~Application()
{
    // An ignored second object must not unregister the first one when it is destroyed.
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance()
{
    return s_instance;
}

LanguageType Application::getCurrentLanguage()
{
    const int forced = s_languageOverride.load(std::memory_order_acquire);
    if (forced != kNoLanguageOverride) return static_cast<LanguageType>(forced);
    return languageFromLocale(systemLocale());
}

std::string Application::getCurrentLanguageCode()
{
    const LanguageType language = getCurrentLanguage();
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.language == language) return entry.code;
    return "en";
}

void Application::setCurrentLanguage(LanguageType language)
{
    s_languageOverride.store(static_cast<int>(language), std::memory_order_release);
}

void Application::clearCurrentLanguage()
{
    s_languageOverride.store(kNoLanguageOverride, std::memory_order_release);
}

LanguageType Application::languageFromLocale(const std::string& locale)
{
    // The language is the part before the territory, codeset or modifier: "pt" of "pt_BR.UTF-8".
    std::string code;
    for (const char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // Lower-cases ASCII letters by hand, so the result does not depend on the C locale:
        // "PT-br" gives "pt".
        code.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    for (const LanguageCode& entry : kLanguageCodes)
        if (code == entry.code) return entry.language;
    // The whole code has to match, so "C" (here "c"), "POSIX" and an empty locale end up here.
    return LanguageType::ENGLISH;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs()
{
    return s_glContextAttrs;
}

} // namespace engine
