// What the unit tests share: the game's main, test outlines, the maze search,
// and a fixture that starts every test from a fresh game.
#pragma once

#include "Project.h"
#include "fake/gl_fake.h"
#include "support/game_support.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

// The game's main, renamed at link time; main has no C++ name mangling.
extern "C" int sonarMazeMain(int argc, char** argv);

// Loads an outline of the test's own in place of a built-in maze.
void loadOutline(const std::vector<std::pair<int, int>>& outline);

// The square used by the echo cases: walls x = 0, x = 300, y = 0, y = 300.
void loadSquareOutline();

using Position = std::pair<int, int>;

// Every position the player can reach from the start of maze 1 or 2 (menu
// value), with the fewest key presses to it, found with the game's own keys.
std::map<Position, int> reachablePositions(int menuValue);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};
