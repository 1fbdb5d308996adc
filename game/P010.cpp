/*
 * Ties the human page's number to its two static functions through a static PLoader, queues its
 * layout and first background, and adds the human dressing after the shared show setup.
 */
#include "game/P010.h"

#include "app/PLoader.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "game/show/ShowDressing.h"

static PLoader s_loader(GameNumber::ShowHuman, P010::createScene, P010::asyncLoadSceneResource);

engine::Scene* P010::createScene(void* data)
{
    return createPageScene<P010>(data);
}

void P010::asyncLoadSceneResource()
{
    for (const char* file : {kModelLayout, "json/show001.json"})
        KTLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, PreloadCallback());
}

void P010::initDressUpToGirl()
{
    ShowBase::initDressUpToGirl();
    ShowDressing::dressHuman(getModelLayout());
}
