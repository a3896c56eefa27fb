// The scenes the benchmarks draw: places where the rings cross many walls.
#pragma once

#include "Project.h"
#include "sonar/sonar.h"
#include "world/world.h"

struct Scene {
    int menuValue;
    int x, y; // a reachable position with walls all around within the rings' reach
};

constexpr Scene MAZE1_BUSY{1, 910, 1790};
constexpr Scene MAZE2_BUSY{2, 860, 1820};

inline void enterScene(const Scene& s)
{
    mapSubMenu(s.menuValue);
    playerX = s.x;
    playerY = s.y;
    pingRadius = 0.0f;
    numSp = 0;
    drawMap(); // loads the maze
}

// One frame at a given radius, starting from an empty store so the rings
// test every point for echoes, as early in a ping.
inline void frameAt(float radius)
{
    pingRadius = radius;
    numSp = 0;
    drawMap();
}
