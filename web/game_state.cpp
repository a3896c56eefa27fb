// Where the page's own layers (its sound, its announcements, the test page)
// read the game's state after each frame. They only read: the game never
// learns they are there.
#include "sonar/sonar.h"

#include <emscripten.h>

#include <cstddef>

// The page reads the echo store straight from the heap, 12 bytes an echo:
// the sound takes x and y as an echo's HEAP32 words 0 and 1 (addEchoes in
// library_sonar_sound_design.js, from the index library_sonar_sound.js
// gives it), and the test page's digest hashes the 12 bytes in order, as
// the desktop's echoDigest hashes x, y and the brightness.
static_assert(sizeof(SonarPoint) == 12, "the page reads 12 bytes an echo");
static_assert(offsetof(SonarPoint, x) == 0, "the page reads x as an echo's word 0");
static_assert(offsetof(SonarPoint, y) == 4, "the page reads y as an echo's word 1");
static_assert(offsetof(SonarPoint, brightness) == 8, "the page reads the brightness as an echo's word 2");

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

// The game's rules the page speaks by, in this order: one move's length,
// where the player is drawn whatever the window's size (x, y), and how many
// echoes the store holds.
static const int RULES[] = {MOVE_STEP, VIEW_CENTRE_X, VIEW_CENTRE_Y, MAX_ECHOES};

EMSCRIPTEN_KEEPALIVE const int* gameRules()
{
    return RULES;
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
