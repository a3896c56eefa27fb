// Whether a capture of maze 1 shows its outline: white at the midpoints of
// the walls in view. Both answers need four walls in view at least, so that
// neither holds by default.
#pragma once

#include "support/maze_search.h"
#include "x_session.h"

// White at or next to the pixel.
bool whiteNear(const Image& img, int x, int y);
bool outlineShown(const Image& img, Position player);
bool outlineHidden(const Image& img, Position player);
