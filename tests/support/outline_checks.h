// Where a point lies against the loaded outline, for tests to check positions.
#pragma once

// Even-odd ray casting against the loaded outline; for points off its lines.
bool insideOutline(double x, double y);

// Whether a world point lies on one of the loaded walls.
bool onWall(int x, int y);
