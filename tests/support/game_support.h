// Shared by the unit tests and the fuzzer: a fresh game state, and where a
// point lies against the loaded outline.
#pragma once

// The title the game's window must have, as its manual page gives it.
constexpr char GAME_WINDOW_TITLE[] = "Final Project (by Brisko)";

// The game's main, renamed at link time; main has no C++ name mangling.
extern "C" int sonarMazeMain(int argc, char** argv);

// Puts the game's program-wide state and the GL fake back to how a fresh
// process starts.
void resetGame();

// Even-odd ray casting against the loaded outline; for points off its lines.
bool insideOutline(double x, double y);

// Whether a world point lies on one of the loaded walls.
bool onWall(int x, int y);
// The same against any closed outline of `count` points.
bool onWallOf(const int (*outline)[2], int count, int x, int y);
