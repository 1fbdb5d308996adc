#pragma once

#include <string>

#include "app/ConfigDataTemplate.h"

// One sound group of the sound table, played by its key through the audio controller
// ("Common:button"). A page preloads its groups with SoundTemplate::Lis(pageName).
class SoundTemplate : public ConfigDataTemplate<SoundTemplate> {
public:
    static constexpr const char* kModeOrder = "Order";
    static constexpr const char* kModeNoRepetitionRandom = "NoRepetitionRandom";
    static constexpr char kFileSeparator = ':';
    static constexpr char kBlockedBySeparator = ',';

    SoundTemplate(std::string key, std::string playMode, std::string fileNames, float duration,
                  float delay, bool loop, float volume, std::string blockedBy);

    std::string key; // section ":" name
    // How a file is picked on each play: kModeOrder, kModeNoRepetitionRandom, or any other
    // text for a plain random pick.
    std::string playMode;
    std::string fileNames; // one or more paths joined by kFileSeparator; empty plays nothing
    float duration;        // seconds; above 0 the sound is stopped after this time
    float delay;           // seconds; above 0 the sound starts after this time
    bool loop;
    float volume; // 1.0 normally
    // Keys of groups joined by kBlockedBySeparator: while one of them plays, this group
    // does not start. Empty: no restriction.
    std::string blockedBy;

private:
    friend class ConfigDataTemplate<SoundTemplate>;
    // The same groups for every language.
    static void insertRecords(const std::string& languageName);
};
