// Sonar rings: a midpoint circle drawn one blue point at a time. Each point is
// turned back into world coordinates and recorded as an echo wherever it lies
// exactly on a wall line; a point half a unit off a wall is no echo.
#include "sonar.h"

#include "../world/world.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>

MidpointWalk midpointStart(float radius)
{
    return MidpointWalk{0.0f, radius, 1.0f - radius};
}

// The starting point (0, r) is never plotted: the first step is taken first.
bool midpointNext(MidpointWalk& walk)
{
    if (!(walk.x < walk.y))
        return false;
    walk.x += 1.0f;
    if (walk.p < 0.0f) {
        walk.p += 2.0f * walk.x + 1.0f;
    } else {
        walk.y -= 1.0f;
        walk.p += 2.0f * (walk.x - walk.y) + 1.0f;
    }
    return true;
}

void setPixel(float x, float y)
{
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

// Echo detection looks walls up by their line instead of scanning them all:
// an echo needs a whole-number coordinate equal to a wall's, so only the walls
// on a ring point's own row and column can match. Every ring rebuilds the
// index from the loaded outline, so nothing outlives a frame.
struct Wall {
    int line; // the y of a horizontal wall, the x of a vertical one
    int low;  // its extent along that line, ends included
    int high;
};

struct WallIndex {
    int count;
    Wall walls[MAX_POINTS]; // sorted by line
};

static WallIndex horizontalWalls; // zero-length walls count as horizontal
static WallIndex verticalWalls;

static void addWall(WallIndex& index, int line, int a, int b)
{
    index.walls[index.count++] = Wall{line, std::min(a, b), std::max(a, b)};
}

static bool byLine(const Wall& a, const Wall& b)
{
    return a.line < b.line;
}

static void indexWalls()
{
    horizontalWalls.count = 0;
    verticalWalls.count = 0;
    for (int i = 0; i + 1 < numObj && i + 1 < MAX_POINTS; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        if (a[1] == b[1])
            addWall(horizontalWalls, a[1], a[0], b[0]);
        else if (a[0] == b[0])
            addWall(verticalWalls, a[0], a[1], b[1]);
        // slanted walls never echo
    }
    std::sort(horizontalWalls.walls, horizontalWalls.walls + horizontalWalls.count, byLine);
    std::sort(verticalWalls.walls, verticalWalls.walls + verticalWalls.count, byLine);
}

// How many walls of this index lie on the line `across` with `along` inside
// their extent; `across` must be a whole number to match at all.
static int wallsThrough(const WallIndex& index, float across, float along)
{
    if (!(across >= -2147483648.0f && across < 2147483648.0f) || std::floor(across) != across)
        return 0;
    const Wall probe{static_cast<int>(across), 0, 0};
    const Wall* last = index.walls + index.count;
    int found = 0;
    // exact: the float and the integers compare as the numbers they are
    for (const Wall* w = std::lower_bound(index.walls, last, probe, byLine); w != last && w->line == probe.line; ++w)
        if (w->low <= static_cast<double>(along) && static_cast<double>(along) <= w->high)
            ++found;
    return found;
}

static void recordEcho(float wx, float wy)
{
    if (numSp >= MAX_ECHOES)
        return;
    SP[numSp] = SonarPoint{static_cast<int>(wx), static_cast<int>(wy), pingRadius / 150.0f};
    ++numSp;
}

// One record for every wall the point lies on: a corner makes two.
static void detectEchoes(float wx, float wy)
{
    if (numSp >= MAX_ECHOES)
        return;
    const int walls = wallsThrough(horizontalWalls, wy, wx) + wallsThrough(verticalWalls, wx, wy);
    for (int i = 0; i < walls; ++i)
        recordEcho(wx, wy);
}

void circlePlotPoints(float centreX, float x, float centreY, float y)
{
    const float ring[8][2] = {
        {centreX + x, centreY + y}, {centreX - x, centreY + y},
        {centreX + x, centreY - y}, {centreX - x, centreY - y},
        {centreX + y, centreY + x}, {centreX - y, centreY + x},
        {centreX + y, centreY - x}, {centreX - y, centreY - x},
    };
    glColor3f(0.0f, 0.0f, 0.75f);
    for (const float* pt : ring)
        setPixel(pt[0], pt[1]);
    for (const float* pt : ring) {
        // The view centre, not the centre passed in, is the player's screen spot.
        const float wx = (pt[0] - VIEW_CENTRE_X) + static_cast<float>(playerX);
        const float wy = (pt[1] - VIEW_CENTRE_Y) + static_cast<float>(playerY);
        detectEchoes(wx, wy);
    }
}

void drawCirle(int centreX, int centreY, float radius)
{
    MidpointWalk walk = midpointStart(radius);
    if (walk.x < walk.y) // a ring with no points needs no index
        indexWalls();
    while (midpointNext(walk))
        circlePlotPoints(static_cast<float>(centreX), walk.x, static_cast<float>(centreY), walk.y);
}
