/*
 * Holds the current language as an id together with its name, and keeps the chosen id in the
 * user-defaults store. The first instance() reads the stored id, or asks the system for one;
 * setCurLanguage then writes a new id and updates both fields through takeLanguage.
 * ConfigDataTemplate compares the name on each query, so a change of name makes its tables refill
 * themselves without being told.
 */
#include "app/ConfigLanguageSetting.h"

#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"

#include <memory>

namespace {

// Owns the one instance; release makes every pointer handed out earlier invalid.
std::unique_ptr<ConfigLanguageSetting> s_instance;

struct LanguageName {
    int id; // the engine's language-type id
    const char* name;
};

// Ids without a name of their own (6 among them) share kDefaultLanguageName.
constexpr LanguageName kLanguageNames[] = {
    {0, "English"},  {1, "Chinese"},    {2, "French"},      {3, "Italian"},
    {4, "German"},   {5, "Spanish"},    {7, "Russian"},     {8, "Korean"},
    {9, "Japanese"}, {10, "Hungarian"}, {11, "Portuguese"}, {12, "Arabic"},
};
constexpr const char* kDefaultLanguageName = "Default";

// The only places that touch the store and the system's language.
int readStoredLanguage()
{
    // The fallback makes a missing entry read the same as a stored -1.
    return engine::UserDefault::getInstance()->getIntegerForKey(
        ConfigLanguageSetting::kStoreKey, ConfigLanguageSetting::kFollowSystem);
}

void storeLanguage(int language)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(ConfigLanguageSetting::kStoreKey, language);
    // Without the flush the choice could be lost if the process is killed soon after.
    store->flush();
}

int systemLanguage()
{
    return static_cast<int>(engine::Application::getCurrentLanguage());
}

} // namespace

// ---------------------------------------------------------------------------------------------
ConfigLanguageSetting* ConfigLanguageSetting::instance()
{
    // The constructor is private, so std::make_unique could not reach it.
    if (!s_instance) s_instance.reset(new ConfigLanguageSetting());
    return s_instance.get();
}

// ---------------------------------------------------------------------------------------------
void ConfigLanguageSetting::release()
{
    s_instance.reset();
}

// ---------------------------------------------------------------------------------------------
ConfigLanguageSetting::ConfigLanguageSetting()
{
    int language = readStoredLanguage();
    // The system's id is not written back, so a later run follows the system again.
    if (language == kFollowSystem) language = systemLanguage();
    takeLanguage(language);
}

// ---------------------------------------------------------------------------------------------
void ConfigLanguageSetting::setCurLanguage(int language)
{
    storeLanguage(language);
    takeLanguage(language);
}

// ---------------------------------------------------------------------------------------------
void ConfigLanguageSetting::takeLanguage(int language)
{
    m_curLanguage = language;
    // Id and name change together. Ids that share a name cause no table refill: going from 6 to an
    // unknown id stays "Default".
    m_name = calcLanguageName(language);
}

// ---------------------------------------------------------------------------------------------
std::string ConfigLanguageSetting::calcLanguageName(int language)
{
    // Searched by id, not indexed: 6 is absent, so the entry at index 6 is Russian, whose id is 7.
    for (const LanguageName& entry : kLanguageNames)
        if (entry.id == language) return entry.name;
    return kDefaultLanguageName;
}
