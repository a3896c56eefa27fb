// Breadth-first search over key presses through a built-in maze, with the
// game's own key handling and wall rule (against the recording fake, not the
// screen). The unit tests, the end-to-end tests and the browser's share it.
#pragma once

#include <map>
#include <string>
#include <utility>

using Position = std::pair<int, int>;

struct Reached {
    Position from; // where the last key was pressed
    char key;      // lower-case w/a/s/d
    int moves;     // key presses from the start
};

struct MazeSearch {
    Position start;
    int goal[2][2];                      // top-left and bottom-right corners
    std::map<Position, Reached> reached; // every reachable position, the start included
    std::string routeToGoal;             // fewest key presses to strictly inside the goal
    Position farthest;                   // as many moves from the start as any position
};

// Searches maze 1 or 2 (its menu value) from its start; the game state is
// left at a fresh start of that maze.
MazeSearch searchMaze(int menuValue);

// The fewest keys from the search's start to a position it reached.
std::string routeTo(const MazeSearch& search, Position to);

// Where the player stands after the keys from the maze's start.
Position positionAfter(int menuValue, const std::string& keys);
