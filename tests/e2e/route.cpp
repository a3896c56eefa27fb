/*
 * Searches breadth first over player positions, with the game's key handler as the step function.
 * The handler works on the globals playerX and playerY, so the search overwrites them for each
 * step it tries and leaves the game at the last position tried. Both public functions restart the
 * maze first.
 */
#include "route.h"

#include "Project.h"
#include "gl_fake.h"
#include "support/game_support.h"
#include "world/world.h"

#include <map>
#include <queue>
#include <stdexcept>
#include <utility>

namespace {

using Position = std::pair<int, int>;

void startMaze(int menuValue)
{
    resetGame();
    fake::recording = false;
    mapSubMenu(menuValue);
    drawMap();
}

// Placing the player first lets the search branch from any earlier position, not just the latest
// one.
Position afterKey(Position from, char c)
{
    playerX = from.first;
    playerY = from.second;
    key(static_cast<unsigned char>(c), 0, 0);
    return {playerX, playerY};
}

} // namespace

Route routeToGoal(int menuValue)
{
    startMaze(menuValue);
    const Position start{playerX, playerY};
    std::map<Position, std::pair<Position, char>> cameFrom;
    std::queue<Position> open;
    // The start is its own predecessor; its key 0 never reaches the route, as the walk back stops
    // there.
    cameFrom[start] = {start, 0};
    open.push(start);
    while (!open.empty()) {
        const Position p = open.front();
        open.pop();
        if (end[0][0] < p.first && p.first < end[1][0] && end[0][1] < p.second && p.second < end[1][1]) {
            Route route{"", end[0][0], end[0][1]};
            // The walk runs from goal to start, so each key goes in front: finding d, then s gives
            // "sd".
            for (Position at = p; at != start; at = cameFrom[at].first)
                route.keys.insert(route.keys.begin(), cameFrom[at].second);
            return route;
        }
        for (char c : {'w', 's', 'a', 'd'}) {
            const Position next = afterKey(p, c);
            // emplace refuses a position already reached, which drops blocked moves and keeps the
            // first, shortest way there.
            if (cameFrom.emplace(next, std::make_pair(p, c)).second)
                open.push(next);
        }
    }
    throw std::runtime_error("the goal cannot be reached");
}

void positionAfter(int menuValue, const std::string& keys, int& x, int& y)
{
    startMaze(menuValue);
    for (char c : keys)
        key(static_cast<unsigned char>(c), 0, 0);
    x = playerX;
    y = playerY;
}
