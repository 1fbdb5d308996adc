#pragma once

#include <string>

#include "app/ConfigDataTemplate.h"

// One entry of the common table: the program's own store identifiers, store links, advert
// unit identifiers and mail texts, per store target ("iOS", "Amazon", "Google"), e.g.
// CommonTemplate::Tem("Google:THIS_APP_ID")->value. The build reads the "Google" section.
class CommonTemplate : public ConfigDataTemplate<CommonTemplate> {
public:
    CommonTemplate(std::string key, std::string value);

    std::string key; // section ":" name
    std::string value;

private:
    friend class ConfigDataTemplate<CommonTemplate>;
    // The same entries for every language.
    static void insertRecords(const std::string& languageName);
};
