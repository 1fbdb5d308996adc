#pragma once

#include <map>
#include <string>

#include "app/GameNumber.h"
#include "app/SoundTemplate.h"
#include "bridge/QNAudioController.h"

// What every page shares: the names of the pages and the program's audio controller.
// Main thread only.
class Common {
public:
    // The page's name as the sound table and the logs use it ("Spa" for 3); for a number
    // without a page, "P" and the number padded to three digits ("P012").
    [[nodiscard]] static std::string getGameName(int number);
    [[nodiscard]] static std::string getGameName(GameNumber number);
    // The number of the page with exactly this name; otherwise the decimal number after the
    // first character ("P007" gives 7), saturated to the int range, and 0 when there are no
    // leading digits there (the empty name included).
    [[nodiscard]] static int getGameNumber(const std::string& name);

    // The program's one audio controller (CommonSound's).
    [[nodiscard]] static QNAudioControllerT<SoundTemplate>& sound();
    // Preloads every group of the sound table's "Common" section.
    static void loadCommonEffect();

    // The store search that lists the maker's other programs (more-games entries and button).
    static constexpr const char* kMoreGamesLink =
        "market://search?q=pub:Kids%20Dress%20Up%20Studio";

    // Number -> name of the eleven pages; filled by the first look-up, never changed later.
    static std::map<int, std::string> s_gameNamesMap;

private:
    static void fillGameNames();
};
