/*
 * Explores a maze breadth first by placing the player through the game's globals, pressing one key
 * and reading back where it ended. Each position keeps its first arrival's predecessor and key,
 * from which routes are rebuilt. Searches and replays share those globals, so both restart the
 * maze before and after.
 */
#include "maze_search.h"

#include "Project.h"
#include "game_support.h"
#include "gl_fake.h"
#include "world/world.h"

#include <queue>
#include <stdexcept>

namespace {

void startMaze(int menuValue)
{
    resetGame();
    fake::recording = false;
    mapSubMenu(menuValue);
    drawMap(); // loads the chosen maze, as the frame after the choice does
}

bool strictlyInside(const int (&goal)[2][2], Position p)
{
    return goal[0][0] < p.first && p.first < goal[1][0] && goal[0][1] < p.second && p.second < goal[1][1];
}

} // namespace

MazeSearch searchMaze(int menuValue)
{
    startMaze(menuValue);
    MazeSearch search{{playerX, playerY}, {{end[0][0], end[0][1]}, {end[1][0], end[1][1]}}, {}, {}, {playerX, playerY}};
    search.reached[search.start] = Reached{search.start, 0, 0};
    std::queue<Position> open;
    open.push(search.start);
    bool goalFound = false;
    while (!open.empty()) {
        const Position p = open.front();
        open.pop();
        // Positions leave the queue in order of moves, so the last one assigned here is as far as
        // any.
        search.farthest = p;
        if (!goalFound && strictlyInside(search.goal, p)) { // the first one met is one of the nearest
            goalFound = true;
            search.routeToGoal = routeTo(search, p);
        }
        for (char c : {'w', 's', 'a', 'd'}) {
            playerX = p.first;
            playerY = p.second;
            key(static_cast<unsigned char>(c), 0, 0);
            const Position next{playerX, playerY};
            // The first arrival took the fewest moves, so emplace keeps it; a key that leaves the
            // player at p adds nothing.
            if (search.reached.emplace(next, Reached{p, c, search.reached[p].moves + 1}).second)
                open.push(next);
        }
    }
    if (!goalFound)
        throw std::runtime_error("the goal cannot be reached");
    startMaze(menuValue);
    return search;
}

std::string routeTo(const MazeSearch& search, Position to)
{
    std::string keys;
    // The start's from is itself, so the walk back must stop there; at() throws for a position
    // never reached.
    for (Position at = to; at != search.start; at = search.reached.at(at).from)
        keys.insert(keys.begin(), search.reached.at(at).key);
    return keys;
}

Position positionAfter(int menuValue, const std::string& keys)
{
    startMaze(menuValue);
    for (char c : keys)
        key(static_cast<unsigned char>(c), 0, 0);
    const Position at{playerX, playerY};
    startMaze(menuValue);
    return at;
}
