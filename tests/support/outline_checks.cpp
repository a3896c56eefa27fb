/*
 * Tests points against the loaded outline, taking each consecutive pair of its points as a wall.
 */
#include "outline_checks.h"

#include "world/world.h"

#include <algorithm>

bool insideOutline(double x, double y)
{
    bool inside = false;
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        // The ray runs right, so only upright walls count; the half-open y range counts a corner
        // shared by two stacked walls once.
        if (a[0] == b[0] && a[0] > x && std::min(a[1], b[1]) <= y && y < std::max(a[1], b[1]))
            inside = !inside;
    }
    return inside;
}

bool onWall(int x, int y)
{
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        if (std::min(a[0], b[0]) <= x && x <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= y &&
            y <= std::max(a[1], b[1]))
            return true;
    }
    return false;
}
