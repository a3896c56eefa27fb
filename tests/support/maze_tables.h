// The two built-in mazes as the game's design gives them, for tests to hold
// the game's own tables against.
#pragma once

struct MazeTable {
    const char* name;
    int menuValue; // its entry in the map menu
    int count;     // points of the closed outline
    const int (*points)[2];
    int startX, startY;
    int goal[2][2]; // top-left and bottom-right corners
};

extern const MazeTable MAZE_TABLES[2];
