// Shortest walks through a built-in maze, found with the game's own key
// handling and wall rule (linked against the recording fake, not the screen).
#pragma once

#include <string>

struct Route {
    std::string keys;   // lower-case w/a/s/d, one per move
    int goalX1, goalY1; // the goal's top-left corner
};

// The fewest moves from the maze's start to strictly inside its goal.
Route routeToGoal(int menuValue);

// Where the player stands after the given keys from the maze's start.
void positionAfter(int menuValue, const std::string& keys, int& x, int& y);
