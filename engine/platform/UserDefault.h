#pragma once

#include "engine/base/Value.h"

#include <mutex>
#include <string>

namespace engine {

// The user-defaults store: settings and progress flags by key, kept in a file in the user's
// data folder (FileUtils::getWritablePath() + kFileName, an XML property list).
//
// A set changes memory only; flush writes the whole store atomically (see
// FileUtils::writeStringToFile), so a kill during a flush leaves the previous file. A missing
// store file means a first run; an unreadable or broken one gives the defaults and one log
// line. A getter converts a value stored under another kind (a bool reads as 1 or 0).
// Main thread.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";

    static UserDefault* getInstance();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    [[nodiscard]] bool getBoolForKey(const std::string& key, bool defaultValue = false);
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0);
    [[nodiscard]] float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    [[nodiscard]] std::string getStringForKey(const std::string& key,
                                              const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the store when something changed since the last flush; false (one log line)
    // when the file could not be written, and the next flush tries again.
    bool flush();

    // Tests: the store file to use from now on, read at once (as at a restart). An empty
    // path returns to the default location.
    void setFilePath(const std::string& path);
    [[nodiscard]] std::string getFilePath();
    // Tests: forgets the values in memory without touching the file; the next flush writes
    // an empty store.
    void reset();

private:
    UserDefault() = default;

    const Value* find(const std::string& key); // loads on first use; null when absent
    void store(const std::string& key, Value value);
    void loadLocked();
    void ensureLoadedLocked();

    std::mutex m_lock;      // guards every member below
    std::string m_filePath; // "" until the first use or setFilePath
    bool m_loaded = false;
    bool m_dirty = false; // memory differs from the file
    ValueMap m_values;
};

} // namespace engine
