// Puts the game's program-wide state and the fake back to how a fresh process
// starts, so every test begins from the same place.
#pragma once

#include "fake/gl_fake.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// The game's main, renamed at link time; main has no C++ name mangling.
extern "C" int sonarMazeMain(int argc, char** argv);

void resetGame();

// Loads an outline of the test's own in place of a built-in maze.
void loadOutline(std::initializer_list<std::pair<int, int>> outline);

// The square used by the echo cases: walls x = 0, x = 300, y = 0, y = 300.
void loadSquareOutline();

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};
