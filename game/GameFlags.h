#pragma once

#include <string>
#include <vector>

namespace engine {
class Ref;
}

// Program-wide values of one run of the game, shared by the pages that hand a choice on to
// a later page. Nothing here is stored: a new start of the program begins from the defaults
// below. Main thread only.

// The background index the next show page opens with; 0 gives the show page's default.
extern int g_flagScene;
// The chosen friend's number ("01" to "04"); empty when no friend is chosen.
extern std::string g_flagFriend;
// The chosen friend stands on the show page.
extern bool g_flagFriendVisible;

// Forgets the chosen friend: no number, not shown.
void forgetChosenFriend();

// The items chosen in this round of play (picture names or numbers as the dress-up, makeup
// and show pages keep them); empty when nothing is chosen. The welcome page empties them all.
extern std::string g_flagEye;
extern std::string g_flagHair;
extern std::string g_flagTiara;
extern std::string g_flagShortDress;
extern std::string g_flagLongDress;
extern std::string g_flagNecklace;
extern std::string g_flagEarings;
extern std::string g_flagBracelet;
extern std::string g_flagShoes;
extern std::string g_flagProp;
extern std::string g_flagFishWaist;
extern std::string g_flagFishDress;
extern std::string g_flagFishTail;
extern std::string g_flagFishSeries;
// The magic water brewed in the magic room ("01" to "06"), read by the human dress-up page;
// empty until a bottle is filled or the room is skipped.
extern std::string g_flagMagicWater;
// The makeup's painted layers handed on to later pages; each entry is retained.
extern std::vector<engine::Ref*> g_makeUpVector;
