#include "game_fixture.h"

#include <cstring>

void resetGame()
{
    winWidth = 640;
    winHeight = 480;
    playerX = 150;
    playerY = 150;
    numObj = 30;
    std::memset(points, 0, sizeof points);
    std::memset(end, 0, sizeof end);
    map = 0;
    win = 0;
    pingRadius = 0.0f;
    std::memset(SP, 0, sizeof SP);
    numSp = 0;
    fake::reset();
}

void loadOutline(std::initializer_list<std::pair<int, int>> outline)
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
    loadOutline({{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}});
}
