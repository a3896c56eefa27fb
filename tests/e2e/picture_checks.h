// What a capture of the game's window shows: where the player is drawn, and
// whether maze 1's outline is (white at the midpoints of the walls in view;
// both answers need four walls in view at least, so that neither holds by
// default).
#pragma once

#include "support/maze_search.h"
#include "x_session.h"

// Player's colour only inside the triangle's box around the view centre.
bool isPlayerPixel(int x, int y);

// White at or next to the pixel.
bool whiteNear(const Image& img, int x, int y);
bool outlineShown(const Image& img, Position player);
bool outlineHidden(const Image& img, Position player);
