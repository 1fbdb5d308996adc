/*
 * Ties the mermaid page's number to its two static functions through a static PLoader, queues its
 * layout and first background, and adds the mermaid dressing after the shared show setup.
 */
#include "game/P009.h"

#include "app/PLoader.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "game/show/ShowDressing.h"

static PLoader s_loader(GameNumber::ShowMermaid, P009::createScene, P009::asyncLoadSceneResource);

engine::Scene* P009::createScene(void* data)
{
    return createPageScene<P009>(data);
}

void P009::asyncLoadSceneResource()
{
    for (const char* file : {kModelLayout, "json/show001.json"})
        KTLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, PreloadCallback());
}

void P009::initDressUpToGirl()
{
    ShowBase::initDressUpToGirl();
    ShowDressing::dressMermaid(getModelLayout());
}
