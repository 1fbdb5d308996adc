/*
 * Shows on a character model the clothing that the g_flag records name and hides what it replaces.
 * dressMermaid and dressHuman do not call each other, and each works from its own records. Both
 * first put Outfit::kFirstItem into the global records when no dress is chosen, so the default
 * outlives the call. A null model changes nothing.
 */
#include "game/show/ShowDressing.h"

#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/dressup/Outfit.h"

namespace {

void hide(KTSprite* sprite)
{
    if (sprite) sprite->setVisible(false);
}

} // namespace

namespace ShowDressing {

void dressMermaid(KTLayerJson* model)
{
    if (!model) return;
    for (const char* body : {"girl_01", "girl_02"}) {
        if (KTSprite* sprite = model->getSubSprite(body)) sprite->setVisible(true);
    }
    // The default goes in only when all three are empty. A chosen waist piece alone, for example,
    // leaves the dress record empty.
    if (g_flagFishWaist.empty() && g_flagFishDress.empty() && g_flagFishSeries.empty()) {
        g_flagFishWaist = Outfit::kFirstItem;
        g_flagFishDress = Outfit::kFirstItem;
    }
    KTSprite* waist = model->getSubSprite("fishWaist");
    KTSprite* shortDress = model->getSubSprite("fishShortDress");
    KTSprite* series = model->getSubSprite("fishDress");
    if (!g_flagFishSeries.empty()) {
        hide(waist);
        hide(shortDress);
        Outfit::showItem(series, g_flagFishSeries);
    } else {
        Outfit::showItem(waist, g_flagFishWaist);
        Outfit::showItem(shortDress, g_flagFishDress);
        hide(series);
    }
    KTSprite* tail = model->getSubSprite("fishTail");
    // girl_02 was made visible at the top, so it has to be hidden after that; once the tail is
    // taken off, the next call brings it back.
    if (!g_flagFishTail.empty()) {
        Outfit::showItem(tail, g_flagFishTail);
        hide(model->getSubSprite("girl_02"));
    } else {
        hide(tail);
    }
}

void dressHuman(KTLayerJson* model)
{
    if (!model) return;
    if (KTSprite* body = model->getSubSprite("girl01")) body->setVisible(true);
    if (g_flagShortDress.empty() && g_flagLongDress.empty()) g_flagShortDress = Outfit::kFirstItem;
    KTSprite* shortDress = model->getSubSprite("shortDress");
    KTSprite* longDress = model->getSubSprite("longDress");
    Outfit::showItem(shortDress, g_flagShortDress);
    if (!g_flagShortDress.empty() && g_flagLongDress.empty()) {
        hide(longDress);
    } else if (g_flagShortDress.empty() && !g_flagLongDress.empty()) {
        Outfit::showItem(longDress, g_flagLongDress);
        hide(shortDress);
    }
    Outfit::putDefault(g_flagShoes);
    Outfit::showItem(model->getSubSprite("shoe"), g_flagShoes);
}

} // namespace ShowDressing
