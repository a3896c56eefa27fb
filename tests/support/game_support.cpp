/*
 * Copies the game's global variables while they still hold their starting values and writes them
 * back for a fresh game, and tests points against a maze outline. GAME_STATE generates the fields,
 * the save and the restore, so a variable added to it is covered by all three.
 */
#include "game_support.h"

#include "gl_fake.h"
#include "sonar/sonar.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

// Every program-wide variable of the game's state.
#define GAME_STATE(X) \
    X(winWidth) X(winHeight) X(playerX) X(playerY) X(numObj) X(points) X(end) X(map) X(win) X(pingRadius) X(SP) X(numSp)

namespace {

struct GameState {
#define FIELD(name) decltype(::name) name;
    GAME_STATE(FIELD)
#undef FIELD
};

GameState currentState()
{
    GameState state;
#define SAVE(name) std::memcpy(&state.name, &::name, sizeof state.name);
    GAME_STATE(SAVE)
#undef SAVE
    return state;
}

// The game's variables are constant-initialised, so they hold the game's own
// starting values before any code runs, this copy's included.
const GameState START = currentState();

} // namespace

void resetGame()
{
#define RESTORE(name) std::memcpy(&::name, &START.name, sizeof ::name);
    GAME_STATE(RESTORE)
#undef RESTORE
    fake::reset();
}

bool insideOutline(double x, double y)
{
    bool inside = false;
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        // Counts vertical walls to the right of the point; an odd number means inside. The lower y
        // counts and the upper does not, so a corner shared by two walls is not counted twice.
        if (a[0] == b[0] && a[0] > x && std::min(a[1], b[1]) <= y && y < std::max(a[1], b[1]))
            inside = !inside;
    }
    return inside;
}

bool onWall(int x, int y)
{
    return onWallOf(points, numObj, x, y);
}

bool onWallOf(const int (*outline)[2], int count, int x, int y)
{
    for (int i = 0; i + 1 < count; ++i) {
        const int* a = outline[i];
        const int* b = outline[i + 1];
        if (std::min(a[0], b[0]) <= x && x <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= y &&
            y <= std::max(a[1], b[1]))
            return true;
    }
    return false;
}
