/*
 * Defines the globals through which pages pass choices on, and one function that clears the chosen
 * friend's number and shown flag together, so that neither outlasts the other.
 */
#include "game/GameFlags.h"

int g_flagScene = 0;
std::string g_flagFriend;
bool g_flagFriendVisible = false;

std::string g_flagEye;
std::string g_flagHair;
std::string g_flagTiara;
std::string g_flagShortDress;
std::string g_flagLongDress;
std::string g_flagNecklace;
std::string g_flagEarings;
std::string g_flagBracelet;
std::string g_flagShoes;
std::string g_flagProp;
std::string g_flagFishWaist;
std::string g_flagFishDress;
std::string g_flagFishTail;
std::string g_flagFishSeries;
std::string g_flagMagicWater;
std::vector<engine::Ref*> g_makeUpVector;

void forgetChosenFriend()
{
    g_flagFriend.clear();
    g_flagFriendVisible = false;
}
