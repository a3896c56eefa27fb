/*
 * Replaces the game's outline with a test's own points, each joined to the next.
 */
#include "game_fixture.h"

void loadOutline(const std::vector<std::pair<int, int>>& outline)
{
    numObj = 0;
    for (const auto& [x, y] : outline) {
        points[numObj][0] = x;
        points[numObj][1] = y;
        ++numObj;
    }
}

void loadSquareOutline()
{
    // The first corner is repeated to close the square: five points, four walls.
    loadOutline({{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}});
}
