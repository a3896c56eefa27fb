// Sonar rings: a midpoint circle drawn one blue point at a time. Each point is
// turned back into world coordinates and recorded as an echo wherever it lies
// exactly on a wall line; a point half a unit off a wall is no echo.
#include "sonar.h"

#include "../world/world.h"

#include <GL/glut.h>

#include <algorithm>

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

// Open addressing from a line to its first wall; with over twice as many
// slots as walls, a lookup rarely probes more than once.
constexpr int LINE_SLOT_BITS = 10;
constexpr int LINE_SLOTS = 1 << LINE_SLOT_BITS;
static_assert(LINE_SLOTS >= 2 * MAX_POINTS, "room for every line of the largest outline");

struct WallIndex {
    int count;
    Wall walls[MAX_POINTS]; // sorted by line, so a line's walls are adjacent
    int slotLine[LINE_SLOTS];
    int slotFirst[LINE_SLOTS]; // index into walls, -1 for an empty slot
};

static WallIndex horizontalWalls; // zero-length walls count as horizontal
static WallIndex verticalWalls;

static int slotOf(int line)
{
    return static_cast<int>((static_cast<unsigned>(line) * 2654435761u) >> (32 - LINE_SLOT_BITS));
}

static int firstWallOn(const WallIndex& index, int line)
{
    for (int s = slotOf(line); index.slotFirst[s] >= 0; s = (s + 1) & (LINE_SLOTS - 1))
        if (index.slotLine[s] == line)
            return index.slotFirst[s];
    return -1;
}

static void addWall(WallIndex& index, int line, int a, int b)
{
    index.walls[index.count++] = Wall{line, std::min(a, b), std::max(a, b)};
}

static void hashLines(WallIndex& index)
{
    std::sort(index.walls, index.walls + index.count, [](const Wall& a, const Wall& b) { return a.line < b.line; });
    std::fill(index.slotFirst, index.slotFirst + LINE_SLOTS, -1);
    for (int i = 0; i < index.count; ++i) {
        if (i > 0 && index.walls[i].line == index.walls[i - 1].line)
            continue;
        int s = slotOf(index.walls[i].line);
        while (index.slotFirst[s] >= 0)
            s = (s + 1) & (LINE_SLOTS - 1);
        index.slotLine[s] = index.walls[i].line;
        index.slotFirst[s] = i;
    }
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
    hashLines(horizontalWalls);
    hashLines(verticalWalls);
}

// How many walls of this index lie on the line `across` with `along` inside
// their extent; `across` must be a whole number to match at all.
static int wallsThrough(const WallIndex& index, float across, float along)
{
    if (!(across >= -2147483648.0f && across < 2147483648.0f))
        return 0;
    const int line = static_cast<int>(across);
    if (static_cast<float>(line) != across)
        return 0;
    int found = 0;
    // exact: the float and the integers compare as the numbers they are
    for (int i = firstWallOn(index, line); i >= 0 && i < index.count && index.walls[i].line == line; ++i)
        if (index.walls[i].low <= static_cast<double>(along) && static_cast<double>(along) <= index.walls[i].high)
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
    if (walk.x < walk.y && numSp < MAX_ECHOES) // no points, or no room: no index
        indexWalls();
    while (midpointNext(walk))
        circlePlotPoints(static_cast<float>(centreX), walk.x, static_cast<float>(centreY), walk.y);
}
