#pragma once

#include <string>

#include "app/ConfigDataTemplate.h"

// One short user-visible text of the message table, in the set of the current language:
// "Chinese" has its own set, every other language shares the second one.
class MessageTemplate : public ConfigDataTemplate<MessageTemplate> {
public:
    MessageTemplate(std::string key, std::string value);

    std::string key; // section ":" name
    std::string value;

private:
    friend class ConfigDataTemplate<MessageTemplate>;
    static void insertRecords(const std::string& languageName);
};
