// The world: the window, the player, the loaded maze and its goal, the two
// built-in mazes, and walking through them. Every variable lives for the
// whole run; nothing here is ever allocated.
// The program-wide names (numObj, end, map, win) are the game's established
// interface and are kept as spelt; the sonar's own are in sonar/sonar.h.
#pragma once

static_assert(sizeof(int) == 4, "world coordinates are 32-bit integers");

// Where the player is always drawn, in pixels from the window's top-left corner.
constexpr int VIEW_CENTRE_X = 320;
constexpr int VIEW_CENTRE_Y = 240;

constexpr int MAX_POINTS = 400; // capacity of the loaded outline
constexpr int MOVE_STEP = 20;   // length of every move, and the reach of the wall test

// The code of one move; checkWall answers any other code with yes.
using Direction = int;
constexpr Direction DIR_UP = 1;
constexpr Direction DIR_DOWN = 2;
constexpr Direction DIR_LEFT = 3;
constexpr Direction DIR_RIGHT = 4;

extern int winWidth;              // window width in pixels
extern int winHeight;             // window height in pixels
extern int playerX;               // player's world x
extern int playerY;               // player's world y (grows downward)
extern int numObj;                // points of the loaded outline in use
extern int points[MAX_POINTS][2]; // loaded outline, x then y; closed
extern int end[2][2];             // goal corners: top-left, bottom-right
extern int map;                   // selected maze: 0 first, 1 second
extern int win;                   // 1 once the goal is reached: outline shown

void initMap();
void initMap2();
void mapSubMenu(int value);

bool checkWall(Direction direction);
void key(unsigned char c, int mouseX, int mouseY);
