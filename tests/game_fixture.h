// What the unit tests share: test outlines, the maze search, and a fixture
// that starts every test from a fresh game.
#pragma once

#include "Project.h"
#include "fake/gl_fake.h"
#include "support/game_support.h"
#include "support/maze_search.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

// Loads an outline of the test's own in place of a built-in maze.
void loadOutline(const std::vector<std::pair<int, int>>& outline);

// The square used by the echo cases: walls x = 0, x = 300, y = 0, y = 300.
void loadSquareOutline();

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};
