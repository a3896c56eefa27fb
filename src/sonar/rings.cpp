// Sonar rings: a midpoint circle drawn one blue point at a time. Each point is
// turned back into world coordinates and recorded as an echo wherever it lies
// exactly on a wall line; a point half a unit off a wall is no echo.
#include "sonar.h"

#include "../world/world.h"

#include <GL/glut.h>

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

static bool within(double v, int a, int b)
{
    return a <= b ? a <= v && v <= b : b <= v && v <= a;
}

// Exact comparisons: both the float coordinate and the integer wall coordinate
// are taken as the numbers they are, so doubles hold them without rounding.
static bool onSegment(float wx, float wy, const int* a, const int* b)
{
    if (a[1] == b[1])
        return wy == a[1] && within(wx, a[0], b[0]);
    if (a[0] == b[0])
        return wx == a[0] && within(wy, a[1], b[1]);
    return false; // slanted walls never echo
}

static void recordEcho(float wx, float wy)
{
    if (numSp >= MAX_ECHOES)
        return;
    SP[numSp] = SonarPoint{static_cast<int>(wx), static_cast<int>(wy), pingRadius / 150.0f};
    ++numSp;
}

static void detectEchoes(float wx, float wy)
{
    if (numSp >= MAX_ECHOES)
        return;
    for (int i = 0; i + 1 < numObj; ++i)
        if (onSegment(wx, wy, points[i], points[i + 1]))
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
    while (midpointNext(walk))
        circlePlotPoints(static_cast<float>(centreX), walk.x, static_cast<float>(centreY), walk.y);
}
