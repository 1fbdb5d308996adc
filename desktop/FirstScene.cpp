/*
 * Hands over the function that builds the splash page, uncalled.
 */
#include "desktop/FirstScene.h"

#include "game/Splash.h"

GameApplication::SceneFactory firstSceneFactory()
{
    return Splash::createScene;
}
