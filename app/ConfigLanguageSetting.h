#pragma once

#include <string>

// The language the message table is filled for, remembered between runs in the user-defaults
// store under "LanguageType" (the engine's language-type id; -1 means "follow the system").
// One instance, made on first use; the language is read from the store only then.
class ConfigLanguageSetting {
public:
    static constexpr const char* kStoreKey = "LanguageType";
    static constexpr int kFollowSystem = -1;

    // Made on the first call, which reads the stored id, or the system language when the
    // stored id is -1 or none is stored.
    static ConfigLanguageSetting* instance();
    // Deletes the instance; the next instance() reads the language again.
    static void release();

    [[nodiscard]] int getCurLanguage() const { return m_curLanguage; }
    [[nodiscard]] const std::string& getCurLanguageName() const { return m_name; }

    // Stores the id and writes the store to disk at once, then takes it as the current one.
    void setCurLanguage(int language);

    // "English", "Chinese" ... for the engine's ids; "Default" for 6 and every unknown id.
    [[nodiscard]] static std::string calcLanguageName(int language);

private:
    ConfigLanguageSetting();

    void takeLanguage(int language);

    std::string m_name;    // name of m_curLanguage, from calcLanguageName
    int m_curLanguage = 0; // the engine's language-type id
};
