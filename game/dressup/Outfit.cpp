/*
 * Puts chosen item numbers onto a character's sprites and skeletons. Numbers travel as text such
 * as "07": plain items become a picture file through loadItemPicture, while hair becomes a skin
 * name through hairSkin. The functions keep no state of their own; clearMermaid empties shared
 * outfit values.
 */
#include "game/dressup/Outfit.h"

#include <cctype>

#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"

namespace Outfit {

void putDefault(std::string& value)
{
    if (value.empty()) value = kFirstItem;
}

std::string hairSkin(const std::string& number)
{
    // "07" gives "7", "10" stays "10", "00" gives "0", and text without a leading digit gives an
    // empty skin.
    size_t first = 0;
    while (first < number.size() && number[first] == '0') ++first;
    std::string skin;
    for (size_t i = first; i < number.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(number[i]))) break;
        skin += number[i];
    }
    if (skin.empty() && first > 0) skin = "0";
    return skin;
}

bool loadItemPicture(KTSprite* sprite, const std::string& number)
{
    if (!sprite || number.empty()) return false;
    // The new path is derived from the file the sprite shows now, so the sprite must already have
    // one. True means only that a load was requested.
    sprite->loadSpriteTexture(MUtils::newImageFilePath(sprite->getSpriteFileName(), number), false,
                              true);
    return true;
}

bool showItem(KTSprite* sprite, const std::string& number)
{
    if (!loadItemPicture(sprite, number)) return false;
    sprite->setVisible(true);
    return true;
}

void dressHair(KTLayerJson* model, const std::string& number)
{
    if (!model) return;
    if (engine::Node* hair = model->getSubNode("hair")) hair->setVisible(false);
    const std::string skin = hairSkin(number);
    const struct {
        const char* node;
        const char* loop;
    } kHairs[] = {{"hair_ani", "aniIdle"}, {"hair_ani_up", "aniIdleup"}};
    for (const auto& entry : kHairs) {
        KTSkeletonAnimation* skeleton = model->getSubSkeleton(entry.node);
        if (!skeleton) continue;
        skeleton->setVisible(true);
        skeleton->setToSetupPose();
        // An empty skin name leaves the skeleton's current skin in place.
        if (!skin.empty()) skeleton->setSkin(skin);
        skeleton->playAnimation(entry.loop, true, 0);
    }
}

void clearMermaid()
{
    for (std::string* value : {&g_flagHair, &g_flagTiara, &g_flagFishWaist, &g_flagFishDress,
                               &g_flagFishSeries, &g_flagFishTail, &g_flagNecklace, &g_flagEarings,
                               &g_flagBracelet, &g_flagProp})
        value->clear();
}

} // namespace Outfit
