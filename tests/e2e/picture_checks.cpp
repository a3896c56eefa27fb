/*
 * Judges a capture by sampling the midpoint of each wall of the first maze, moved to where it
 * falls on screen for the given player position. outlineAt does the counting, and the two outline
 * checks differ only in the share of white they demand.
 */
#include "picture_checks.h"

#include "support/maze_tables.h"
#include "world/world.h"

bool isPlayerPixel(int x, int y)
{
    // A box of 19 by 19 pixels: 320 and 240, plus or minus 9.
    return 311 <= x && x <= 329 && 231 <= y && y <= 249;
}

bool whiteNear(const Image& img, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < img.width && y + dy < img.height &&
                img.at(x + dx, y + dy) == WHITE)
                return true;
    return false;
}

namespace {

// How many of maze 1's wall midpoints the view at the player's position
// shows, and how many of those are drawn white.
struct OutlineSeen {
    int inView = 0;
    int white = 0;
};

OutlineSeen outlineAt(const Image& img, Position player)
{
    const MazeTable& maze = MAZE_TABLES[0];
    OutlineSeen seen;
    // Neighbouring points share a wall, so count points give count - 1 walls.
    for (int i = 0; i + 1 < maze.count; ++i) {
        const int sx = (maze.points[i][0] + maze.points[i + 1][0]) / 2 - player.first + VIEW_CENTRE_X;
        const int sy = (maze.points[i][1] + maze.points[i + 1][1]) / 2 - player.second + VIEW_CENTRE_Y;
        // The margin of 2 keeps the whole neighbourhood inside the picture; midpoints under the
        // player are left out.
        if (sx >= 2 && sy >= 2 && sx < img.width - 2 && sy < img.height - 2 && !isPlayerPixel(sx, sy)) {
            ++seen.inView;
            seen.white += whiteNear(img, sx, sy) ? 1 : 0;
        }
    }
    return seen;
}

} // namespace

bool outlineShown(const Image& img, Position player)
{
    const OutlineSeen seen = outlineAt(img, player);
    // One missing midpoint is enough to fail, so a half-drawn outline is neither shown nor hidden.
    return seen.inView >= 4 && seen.white == seen.inView;
}

bool outlineHidden(const Image& img, Position player)
{
    const OutlineSeen seen = outlineAt(img, player);
    return seen.inView >= 4 && seen.white == 0;
}
