// What the test page adds to the game: the echo store's place and size, read
// by web/library_sonar_test.js after every frame.
#include "world/world.h"

#include <emscripten.h>

extern "C" {

EMSCRIPTEN_KEEPALIVE const SonarPoint* testEchoStore()
{
    return SP;
}

EMSCRIPTEN_KEEPALIVE int testEchoCount()
{
    return numSp;
}
}
