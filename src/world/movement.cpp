// Walking through the hidden maze: one step of MOVE_STEP at a time, never
// onto or across a wall; a refused step sends a ping so the player sees why.
#include "world.h"

#include "../sonar/sonar.h"

#include <GL/glut.h>

static bool within(int v, int a, int b)
{
    return a <= b ? a <= v && v <= b : b <= v && v <= a;
}

// The whole step, both ends included, so a wall exactly one step ahead blocks
// and a wall on the player's own line blocks both ways across it.
static bool wallInStep(int wall, int position, Direction direction)
{
    if (direction == DIR_UP || direction == DIR_LEFT)
        return wall <= position && position <= wall + MOVE_STEP;
    return wall - MOVE_STEP <= position && position <= wall;
}

bool checkWall(Direction direction)
{
    if (direction < DIR_UP || direction > DIR_RIGHT)
        return true;
    const bool acrossHorizontalWalls = direction == DIR_UP || direction == DIR_DOWN;
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        if (acrossHorizontalWalls) {
            if (a[1] == b[1] && within(playerX, a[0], b[0]) && wallInStep(a[1], playerY, direction))
                return false;
        } else {
            if (a[0] == b[0] && within(playerY, a[1], b[1]) && wallInStep(a[0], playerX, direction))
                return false;
        }
    }
    return true;
}

static void tryMove(Direction direction, int dx, int dy)
{
    if (checkWall(direction)) {
        playerX += dx;
        playerY += dy;
    } else {
        startPing();
    }
}

// W A S D in either case walk, the space bar pings, any other key only redraws.
void key(unsigned char c, int, int)
{
    switch (c) {
    case ' ': startPing(); break;
    case 'w':
    case 'W': tryMove(DIR_UP, 0, -MOVE_STEP); break;
    case 's':
    case 'S': tryMove(DIR_DOWN, 0, MOVE_STEP); break;
    case 'a':
    case 'A': tryMove(DIR_LEFT, -MOVE_STEP, 0); break;
    case 'd':
    case 'D': tryMove(DIR_RIGHT, MOVE_STEP, 0); break;
    default: break;
    }
    glutPostRedisplay();
}
