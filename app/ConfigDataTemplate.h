#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ConfigLanguageSetting.h"
#include "engine/base/Log.h"

// A table built into the program, looked up by keys of the form section ":" name
// ("Google:THIS_APP_ID", "Spa:spa_001").
//
// Each record type derives from ConfigDataTemplate<itself> and supplies
//     static void insertRecords(const std::string& languageName);
// which calls insert() for every record of the table in the set that matches the language.
// The table fills itself on the first query and again whenever the current language name
// differs from the one it was filled for; a refill deletes every record, so a record pointer
// is valid until the language changes. Main thread only: the data is unguarded.
template <typename T> class ConfigDataTemplate {
public:
    // The record of `key`, owned by the table, or null when the table has no such key.
    // A miss leaves the table as it is.
    [[nodiscard]] static T* Tem(const std::string& key);

    // Every record of a section, in ascending key order. "Spa" and "Spa:" both name the
    // section Spa (and not a section SpaX); an empty section gives nothing.
    // The result is the table's one shared buffer: the next Lis of the same table overwrites
    // it, so a caller that queries again while walking a result must copy it first.
    static const std::vector<T*>& Lis(const std::string& section);

    // Fills the table when it is empty or was filled for another language.
    static void InitData();

protected:
    // Adds a record; the first record of a key wins and a later one is dropped.
    static void insert(std::unique_ptr<T> record);

private:
    inline static std::map<std::string, std::unique_ptr<T>> mapdata;
    inline static std::vector<T*> arr;
    inline static bool isInstance = false;
    inline static std::string lastLoadLanguage;
    // Unknown keys already reported since the last fill, so a key asked for on every touch
    // logs once.
    inline static std::set<std::string> reportedUnknownKeys;
};

// ---------------------------------------------------------------------------------------------
template <typename T> T* ConfigDataTemplate<T>::Tem(const std::string& key)
{
    InitData();
    // find, not operator[]: a miss must not enter the key, or a later section query would
    // hand out an entry without a record.
    auto found = mapdata.find(key);
    if (found != mapdata.end()) return found->second.get();
    if (reportedUnknownKeys.insert(key).second) {
        engine::logDebug("ConfigDataTemplate::Tem", "unknown key " + key);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
template <typename T> const std::vector<T*>& ConfigDataTemplate<T>::Lis(const std::string& section)
{
    InitData();
    arr.clear();
    if (section.empty()) return arr;

    std::string prefix = section;
    if (prefix.back() != ':') prefix += ':';
    for (const auto& [key, record] : mapdata) {
        if (!record) continue;
        // key + ":" begins with the prefix: the section's keys, or the one key named whole
        const std::string keyWithColon = key + ':';
        if (keyWithColon.compare(0, prefix.size(), prefix) == 0) arr.push_back(record.get());
    }
    return arr;
}

// ---------------------------------------------------------------------------------------------
template <typename T> void ConfigDataTemplate<T>::InitData()
{
    const std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
    if (isInstance && lastLoadLanguage == language) return;

    arr.clear();
    mapdata.clear();
    reportedUnknownKeys.clear(); // the new fill may lack other keys
    lastLoadLanguage = language;
    isInstance = true;
    T::insertRecords(language);
}

// ---------------------------------------------------------------------------------------------
template <typename T> void ConfigDataTemplate<T>::insert(std::unique_ptr<T> record)
{
    if (!record) return;
    const std::string key = record->key;
    mapdata.emplace(key, std::move(record));
}
