#include "game_support.h"

#include "gl_fake.h"
#include "world/world.h"

#include <algorithm>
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

bool insideOutline(double x, double y)
{
    bool inside = false;
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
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
