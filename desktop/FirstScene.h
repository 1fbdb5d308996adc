#pragma once

#include "app/GameApplication.h"

// The scene the runner's launch shows first: the game's splash page (KT_DEMO=1 shows the
// engine demo instead).
GameApplication::SceneFactory firstSceneFactory();
