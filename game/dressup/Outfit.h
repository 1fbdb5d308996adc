#pragma once

#include <string>

class KTLayerJson;
class KTSprite;

// The outfit record's helpers that the dress-up and show pages share: item numbers, item
// pictures, the hair skeletons and the defaults a page puts in before it dresses a character.
// The record itself lives in game/GameFlags.h (g_flagHair, g_flagTiara, ...). Main thread only.
namespace Outfit {

// The first item of every category, and its default.
inline constexpr const char* kFirstItem = "01";

// Puts "01" into an empty record value.
void putDefault(std::string& value);

// The skin of a hair item: its number without leading zeros ("07" gives "7"); "" when the
// number holds no digits.
[[nodiscard]] std::string hairSkin(const std::string& number);

// Gives the sprite item `number`'s picture: its current file with the number before the
// extension replaced. False (nothing changed) for a null sprite or an empty number.
bool loadItemPicture(KTSprite* sprite, const std::string& number);
// The same, and shows the sprite.
bool showItem(KTSprite* sprite, const std::string& number);

// The hair rule: the plain sprite "hair" hidden, both skeletons "hair_ani" and "hair_ani_up"
// shown in their setup pose with the skin of `number`, looping "aniIdle" and "aniIdleup".
void dressHair(KTLayerJson* model, const std::string& number);

// Empties the mermaid page's categories: hair, tiara, waist piece, short dress, one-piece,
// tail, necklace, earrings, bracelet and prop.
void clearMermaid();

} // namespace Outfit
