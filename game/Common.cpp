/*
 * Translates page numbers into names and back through one shared table, and hands sound requests
 * on to CommonSound. Both directions fill the table before reading it, so a caller needs no set-up
 * step. A number outside the table gets a name built from "P" and its digits, and the reverse
 * look-up reads such digits from the second character on.
 */
#include "game/Common.h"

#include <climits>
#include <cstdlib>

#include "app/CommonSound.h"
#include "bridge/KTUtils.h"

std::map<int, std::string> Common::s_gameNamesMap;

namespace {

constexpr int kUnnamedPageDigits = 3; // "P012"

} // namespace

// ---------------------------------------------------------------------------------------------
void Common::fillGameNames()
{
    if (!s_gameNamesMap.empty()) return;
    // Spelled as the sound table spells its sections ("Choise" included).
    s_gameNamesMap = {
        {toInt(GameNumber::Home), "Home"},
        {toInt(GameNumber::Story), "Story"},
        {toInt(GameNumber::Spa), "Spa"},
        {toInt(GameNumber::Makeup), "Makeup"},
        {toInt(GameNumber::Choise), "Choise"},
        {toInt(GameNumber::DressMermaid), "DressMermaid"},
        {toInt(GameNumber::MagicRoom), "MagicRoom"},
        {toInt(GameNumber::DressHuman), "DressHuman"},
        {toInt(GameNumber::ShowMermaid), "ShowMermaid"},
        {toInt(GameNumber::ShowHuman), "ShowHuman"},
        {toInt(GameNumber::Menu), "Menu"},
    };
}

std::string Common::getGameName(int number)
{
    fillGameNames();
    const auto found = s_gameNamesMap.find(number);
    if (found != s_gameNamesMap.end()) return found->second;
    return KTUtils::stringAddInt("P", number, kUnnamedPageDigits);
}

std::string Common::getGameName(GameNumber number)
{
    return getGameName(toInt(number));
}

int Common::getGameNumber(const std::string& name)
{
    fillGameNames();
    // The map is keyed by number, so a name is found by scanning it; the match is exact, case
    // included.
    for (const auto& entry : s_gameNamesMap) {
        if (entry.second == name) return entry.first;
    }
    // An empty name has no rest to read.
    if (name.size() < 2) return 0;
    // strtol reads what atoi would, but reports an overflow instead of wrapping.
    const char* rest = name.c_str() + 1;
    // Base 10 keeps the padding zeros from meaning octal: "P012" gives 12. Without digits after
    // the first character, as in "Page", the result is 0.
    const long value = std::strtol(rest, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------
QNAudioControllerT<SoundTemplate>& Common::sound()
{
    return CommonSound::sound();
}

void Common::loadCommonEffect()
{
    CommonSound::loadCommonEffect();
}
