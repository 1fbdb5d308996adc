// The desktop runner. It grows with the game; for now it starts the engine core and
// reports what it did.
#include <cstdio>

#include "engine/base/AutoreleasePool.h"

int main()
{
    std::printf("play: engine core ready\n");
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
