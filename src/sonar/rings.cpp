// Sonar rings: a midpoint circle drawn one blue point at a time. Each point is
// turned back into world coordinates and recorded as an echo wherever it lies
// exactly on a wall line; a point half a unit off a wall is no echo.
#include "sonar.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstring>

MidpointWalk midpointStart(float radius)
{
    return MidpointWalk{0.0f, radius, 1.0f - radius};
}

// The ring's inner loop is mostly GL calls: the helpers it runs are inlined,
// so the game's own share is little more than the arguments it passes.

// The starting point (0, r) is never plotted: the first step is taken first.
[[gnu::always_inline]] static inline bool takeMidpointStep(MidpointWalk& walk)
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

bool midpointNext(MidpointWalk& walk)
{
    return takeMidpointStep(walk);
}

[[gnu::always_inline]] static inline void plotPixel(float x, float y)
{
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

// Called by nothing here, since the rings inline its calls, but kept callable: the game's named way to draw one point.
void setPixel(float x, float y)
{
    plotPixel(x, y);
}

// Echo detection looks walls up by their line instead of scanning them all:
// an echo needs a whole-number coordinate equal to a wall's, so only the walls
// on a ring point's own row and column can match.
struct Wall {
    int line; // the y of a horizontal wall, the x of a vertical one
    int low;  // its extent along that line, ends included
    int high;
};

// Lines within this span, and within float's whole numbers, are looked up in
// a table; a wider outline's are searched for.
constexpr int MAX_LINE_SPAN = 8192;
constexpr int EXACT_FLOAT_LIMIT = 1 << 24;

struct WallIndex {
    int count;
    Wall walls[MAX_POINTS]; // sorted by line, so a line's walls are adjacent
    bool direct;
    int lowestLine, highestLine;
    float lowest, highest;            // the same, as the floats they are exactly
    short firstOnLine[MAX_LINE_SPAN]; // by line - lowestLine: index into walls, -1 for none
};

static WallIndex horizontalWalls; // zero-length walls count as horizontal
static WallIndex verticalWalls;

// The index answers for exactly this outline: a copy of the one it was built
// from, compared with the loaded one before each use.
static int indexedPointCount = -1; // none yet
static int indexedPoints[MAX_POINTS][2];
static bool indexCheckedForThisRing = false; // set by drawCirle while it steps

static void addWall(WallIndex& index, int line, int a, int b)
{
    index.walls[index.count++] = Wall{line, std::min(a, b), std::max(a, b)};
}

static void indexLines(WallIndex& index)
{
    std::sort(index.walls, index.walls + index.count, [](const Wall& a, const Wall& b) { return a.line < b.line; });
    index.direct = false;
    if (index.count == 0)
        return;
    index.lowestLine = index.walls[0].line;
    index.highestLine = index.walls[index.count - 1].line;
    if (index.lowestLine < -EXACT_FLOAT_LIMIT || index.highestLine > EXACT_FLOAT_LIMIT ||
        static_cast<long long>(index.highestLine) - index.lowestLine >= MAX_LINE_SPAN)
        return;
    index.direct = true;
    index.lowest = static_cast<float>(index.lowestLine);
    index.highest = static_cast<float>(index.highestLine);
    std::fill(index.firstOnLine, index.firstOnLine + (index.highestLine - index.lowestLine + 1), -1);
    for (int i = index.count - 1; i >= 0; --i)
        index.firstOnLine[index.walls[i].line - index.lowestLine] = static_cast<short>(i);
}

static int outlinePointsInUse()
{
    return std::max(0, std::min(numObj, MAX_POINTS));
}

static void indexLoadedOutline()
{
    const int n = outlinePointsInUse();
    if (n == indexedPointCount && std::memcmp(indexedPoints, points, n * sizeof points[0]) == 0)
        return;
    std::memcpy(indexedPoints, points, n * sizeof points[0]);
    indexedPointCount = n;
    horizontalWalls.count = 0;
    verticalWalls.count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        if (a[1] == b[1])
            addWall(horizontalWalls, a[1], a[0], b[0]);
        else if (a[0] == b[0])
            addWall(verticalWalls, a[0], a[1], b[1]);
        // slanted walls never echo
    }
    indexLines(horizontalWalls);
    indexLines(verticalWalls);
}

// The first wall on the line `across`, or -1; `across` must be a whole
// number to lie on any line at all.
[[gnu::always_inline]] static inline int firstWallOn(const WallIndex& index, float across)
{
    if (index.direct) {
        if (!(across >= index.lowest && across <= index.highest))
            return -1;
        const int line = static_cast<int>(across); // in range: the bounds are whole floats
        return static_cast<float>(line) == across ? index.firstOnLine[line - index.lowestLine] : -1;
    }
    if (!(across >= -2147483648.0f && across < 2147483648.0f))
        return -1;
    const int line = static_cast<int>(across);
    if (static_cast<float>(line) != across)
        return -1;
    const Wall* w = std::lower_bound(index.walls, index.walls + index.count, line,
                                     [](const Wall& wall, int l) { return wall.line < l; });
    return w != index.walls + index.count && w->line == line ? static_cast<int>(w - index.walls) : -1;
}

// How many walls from `first` on, all on its line, have `along` inside their extent.
static int wallsAlong(const WallIndex& index, int first, float along)
{
    int found = 0;
    if (first < 0)
        return found;
    // exact: the float and the integers compare as the numbers they are
    const double at = along;
    for (int i = first; i < index.count && index.walls[i].line == index.walls[first].line; ++i)
        if (index.walls[i].low <= at && at <= index.walls[i].high)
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

// A step's eight points lie on four columns and four rows: point k is on
// column POINT_COLUMN[k] and row POINT_ROW[k] of the tables below.
static const int POINT_COLUMN[8] = {0, 1, 0, 1, 2, 3, 2, 3};
static const int POINT_ROW[8] = {0, 0, 1, 1, 2, 2, 3, 3};

// One record for every wall a point lies on: a corner makes two. Each
// column and row is looked up once, and most steps end there.
[[gnu::always_inline]] static inline void detectEchoes(const float (&screenColumn)[4], const float (&screenRow)[4])
{
    // The view centre, not the ring's centre, is the player's screen spot.
    const float playerColumn = static_cast<float>(playerX), playerRow = static_cast<float>(playerY);
    float column[4], row[4];
    for (int k = 0; k < 4; ++k) {
        column[k] = (screenColumn[k] - VIEW_CENTRE_X) + playerColumn;
        row[k] = (screenRow[k] - VIEW_CENTRE_Y) + playerRow;
    }
    int firstVertical[4], firstHorizontal[4];
    int noneFound = -1; // stays negative while every lookup finds no line
    for (int k = 0; k < 4; ++k) {
        firstVertical[k] = firstWallOn(verticalWalls, column[k]);
        firstHorizontal[k] = firstWallOn(horizontalWalls, row[k]);
        noneFound &= firstVertical[k] & firstHorizontal[k];
    }
    if (noneFound < 0)
        return;
    for (int k = 0; k < 8 && numSp < MAX_ECHOES; ++k) {
        const int c = POINT_COLUMN[k], r = POINT_ROW[k];
        const int walls = wallsAlong(verticalWalls, firstVertical[c], row[r]) +
                          wallsAlong(horizontalWalls, firstHorizontal[r], column[c]);
        for (int i = 0; i < walls; ++i)
            recordEcho(column[c], row[r]);
    }
}

void circlePlotPoints(float centreX, float x, float centreY, float y)
{
    const float column[4] = {centreX + x, centreX - x, centreX + y, centreX - y};
    const float row[4] = {centreY + y, centreY - y, centreY + x, centreY - x};
    glColor3f(0.0f, 0.0f, 0.75f);
    // points 1 to 8, each drawn with the same GL calls as setPixel makes, inlined
    plotPixel(column[0], row[0]);
    plotPixel(column[1], row[0]);
    plotPixel(column[0], row[1]);
    plotPixel(column[1], row[1]);
    plotPixel(column[2], row[2]);
    plotPixel(column[3], row[2]);
    plotPixel(column[2], row[3]);
    plotPixel(column[3], row[3]);
    if (numSp >= MAX_ECHOES)
        return;
    if (!indexCheckedForThisRing)
        indexLoadedOutline(); // called on its own: answer from the outline loaded now
    detectEchoes(column, row);
}

void drawCirle(int centreX, int centreY, float radius)
{
    MidpointWalk walk = midpointStart(radius);
    // The outline cannot change while the ring is drawn: check it once.
    indexLoadedOutline();
    indexCheckedForThisRing = true;
    while (takeMidpointStep(walk))
        circlePlotPoints(static_cast<float>(centreX), walk.x, static_cast<float>(centreY), walk.y);
    indexCheckedForThisRing = false;
}
