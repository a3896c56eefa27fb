// Where the page's own layers (its sound, its announcements, the test page)
// read the game's state after each frame. They only read: the game never
// learns they are there.
#include "sonar/sonar.h"

#include <emscripten.h>

extern "C" {

EMSCRIPTEN_KEEPALIVE int gamePlayerX()
{
    return playerX;
}

EMSCRIPTEN_KEEPALIVE int gamePlayerY()
{
    return playerY;
}

EMSCRIPTEN_KEEPALIVE int gameMap()
{
    return map;
}

EMSCRIPTEN_KEEPALIVE int gameWin()
{
    return win;
}

EMSCRIPTEN_KEEPALIVE float gamePingRadius()
{
    return pingRadius;
}

EMSCRIPTEN_KEEPALIVE const SonarPoint* gameEchoStore()
{
    return SP;
}

EMSCRIPTEN_KEEPALIVE int gameEchoCount()
{
    return numSp;
}

// The goal's corners, x1, y1, x2, y2, as the last frame loaded them.
EMSCRIPTEN_KEEPALIVE const int* gameGoal()
{
    return &end[0][0];
}

EMSCRIPTEN_KEEPALIVE int gameWindowWidth()
{
    return winWidth;
}

EMSCRIPTEN_KEEPALIVE int gameWindowHeight()
{
    return winHeight;
}
}
