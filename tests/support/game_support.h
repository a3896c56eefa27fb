// Shared by the unit tests and the fuzzer: a fresh game state, and where a
// point lies against the loaded outline.
#pragma once

// Puts the game's program-wide state and the GL fake back to how a fresh
// process starts.
void resetGame();

// Even-odd ray casting against the loaded outline; for points off its lines.
bool insideOutline(double x, double y);

// Whether a world point lies on one of the loaded walls.
bool onWall(int x, int y);
