// The two built-in mazes and choosing between them.
#include "Project.h"
#include "game_fixture.h"
#include "sonar/sonar.h"
#include "support/maze_tables.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// Names a designed maze in test listings; found by argument lookup, so beside the type.
void PrintTo(const MazeTable& m, std::ostream* os)
{
    *os << m.name;
}

namespace {

// What the design says of a maze beyond its points (its name, menu entry,
// start and goal come from its table).
struct MazeFacts {
    // A reference into MAZE_TABLES, so a row here never holds its own copy of the name, count,
    // start or goal.
    const MazeTable& maze;
    void (*load)();
    int minX, maxX, minY, maxY;
    int grid;
    int shortestWall, longestWall;
};

void PrintTo(const MazeFacts& c, std::ostream* os)
{
    *os << c.maze.name;
}

// The bounds and wall lengths are whole multiples of the grid: 1590 is 53 steps of 30, and 840 is
// 7 steps of 120.
const MazeFacts MAZES[] = {
    {MAZE_TABLES[0], initMap, 0, 1590, 0, 2460, 30, 90, 600},
    {MAZE_TABLES[1], initMap2, 0, 2400, 720, 4800, 120, 120, 840},
};

class LayoutTest : public GameTest, public ::testing::WithParamInterface<MazeFacts> {};

TEST_P(LayoutTest, LoaderCopiesAClosedAxisAlignedOutlineAndTheGoal)
{
    const MazeFacts& m = GetParam();
    m.load();
    // Fatal on a mismatch, because the loop below indexes points by the table's count and would
    // otherwise read entries this load did not write.
    ASSERT_EQ(numObj, m.maze.count);
    EXPECT_EQ(points[0][0], points[m.maze.count - 1][0]);
    EXPECT_EQ(points[0][1], points[m.maze.count - 1][1]);
    EXPECT_EQ(end[0][0], m.maze.goal[0][0]);
    EXPECT_EQ(end[0][1], m.maze.goal[0][1]);
    EXPECT_EQ(end[1][0], m.maze.goal[1][0]);
    EXPECT_EQ(end[1][1], m.maze.goal[1][1]);

    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    int shortest = INT_MAX, longest = 0;
    for (int i = 0; i < m.maze.count; ++i) {
        const int x = points[i][0], y = points[i][1];
        EXPECT_EQ(x % m.grid, 0) << "point " << i;
        EXPECT_EQ(y % m.grid, 0) << "point " << i;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        // The last point has no successor, so the loop ends here, after that point has already
        // counted towards the grid check and the extremes.
        if (i + 1 == m.maze.count)
            break;
        const int* next = points[i + 1];
        // Walls must alternate, even segments vertical and odd ones horizontal, so two walls in a
        // row along the same line fail too.
        if (i % 2 == 0)
            EXPECT_EQ(next[0], x) << "segment " << i << " is vertical";
        else
            EXPECT_EQ(next[1], y) << "segment " << i << " is horizontal";
        // One of the two differences is zero on an axis-aligned wall, so the sum is its length; a
        // repeated point gives 0 and fails.
        const int length = std::abs(next[0] - x) + std::abs(next[1] - y);
        EXPECT_GT(length, 0) << "segment " << i;
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    EXPECT_EQ(minX, m.minX);
    EXPECT_EQ(maxX, m.maxX);
    EXPECT_EQ(minY, m.minY);
    EXPECT_EQ(maxY, m.maxY);
    EXPECT_EQ(shortest, m.shortestWall);
    EXPECT_EQ(longest, m.longestWall);
}

TEST_P(LayoutTest, OutlineIsSimple)
{
    GetParam().load();
    for (int i = 0; i + 1 < numObj; ++i) // the closing point alone repeats another
        for (int j = i + 1; j + 1 < numObj; ++j)
            EXPECT_FALSE(points[i][0] == points[j][0] && points[i][1] == points[j][1])
                << "points " << i << " and " << j << " coincide";
    // The low or high end of segment i along one axis, 0 for x and 1 for y. It reads points[i +
    // 1], so i must stay below numObj - 1.
    auto box = [](int i, int axis, bool high) {
        return high ? std::max(points[i][axis], points[i + 1][axis]) : std::min(points[i][axis], points[i + 1][axis]);
    };
    const int segments = numObj - 1;
    // Starts at i + 2 because neighbouring segments rightly share a point.
    for (int i = 0; i < segments; ++i)
        for (int j = i + 2; j < segments; ++j) {
            if (i == 0 && j == segments - 1)
                continue; // the closing segment meets the first at point 0
            // An axis-aligned wall fills its own bounding box, so overlapping boxes mean the walls
            // really meet. With <= a single shared point counts: a wall ending at y = 300 touches
            // one lying on y = 300.
            const bool touch = box(i, 0, false) <= box(j, 0, true) && box(j, 0, false) <= box(i, 0, true) &&
                               box(i, 1, false) <= box(j, 1, true) && box(j, 1, false) <= box(i, 1, true);
            EXPECT_FALSE(touch) << "segments " << i << " and " << j << " touch";
        }
}

// The goal as the loader left it, so that a goal moved or resized in the
// game, not in this table, is what fails.
TEST_P(LayoutTest, StartAndWholeGoalLieStrictlyInside)
{
    const MazeFacts& m = GetParam();
    m.load();
    // The half-unit offsets keep the sample off the integer lines the walls run on, and one on
    // each side of the start shows that it is not on a wall itself.
    EXPECT_TRUE(insideOutline(m.maze.startX + 0.5, m.maze.startY + 0.5));
    EXPECT_TRUE(insideOutline(m.maze.startX - 0.5, m.maze.startY - 0.5));
    // For a goal 60 wide this samples 13 positions per axis, the last a quarter unit past the far
    // edge, so a goal flush with a wall on that side fails.
    for (int x = end[0][0]; x <= end[1][0]; x += 5)
        for (int y = end[0][1]; y <= end[1][1]; y += 5)
            EXPECT_TRUE(insideOutline(x + 0.25, y + 0.25)) << x << ", " << y;
    EXPECT_EQ(end[1][0] - end[0][0], 60) << "the goal's width";
    EXPECT_EQ(end[1][1] - end[0][1], 60) << "the goal's height";
}

TEST_P(LayoutTest, MenuSelectionPutsThePlayerAtTheStartAndHidesTheOutline)
{
    const MazeFacts& m = GetParam();
    for (int before : {1, 2}) { // choosing the maze in play resets it the same way
        resetGame();
        mapSubMenu(before);
        // Values that a reset of the ping or the store would disturb, so the checks after the
        // second selection can tell that it left them alone.
        pingRadius = 42.5f;
        numSp = 7;
        SP[3] = SonarPoint{1, 2, 0.25f};
        playerX += 40;
        win = 1;
        fake::calls.clear();

        mapSubMenu(m.maze.menuValue);

        // Menu values count from 1 and map from 0, so entry 2 gives map 1.
        EXPECT_EQ(map, m.maze.menuValue - 1);
        EXPECT_EQ(playerX, m.maze.startX);
        EXPECT_EQ(playerY, m.maze.startY);
        EXPECT_EQ(win, 0);
        EXPECT_EQ(pingRadius, 42.5f) << "a running ping goes on";
        EXPECT_EQ(numSp, 7);
        EXPECT_EQ(SP[3].brightness, 0.25f);
        // Compares the whole call list, so drawing, or registering an idle callback, during the
        // selection would fail as well.
        EXPECT_EQ(fake::calls, (std::vector<GlCall>{GlCall{"glutPostRedisplay", {}, ""}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Mazes, LayoutTest, ::testing::ValuesIn(MAZES),
                         [](const auto& info) { return std::string(info.param.maze.name); });

class LayoutTableTest : public GameTest, public ::testing::WithParamInterface<MazeTable> {};

// Every point, the start and the goal, against the mazes as designed.
TEST_P(LayoutTableTest, MenuEntryAndFrameLoadTheDesignedMazePointForPoint)
{
    const MazeTable& m = GetParam();
    fake::recording = false;
    mapSubMenu(m.menuValue);
    EXPECT_EQ(playerX, m.startX);
    EXPECT_EQ(playerY, m.startY);
    // The points are compared only after a frame, so this covers what the game plays with after
    // the menu choice, whichever of the two steps filled them.
    drawMap();
    ASSERT_EQ(numObj, m.count);
    for (int i = 0; i < m.count; ++i)
        EXPECT_EQ(Position(points[i][0], points[i][1]), Position(m.points[i][0], m.points[i][1])) << "point " << i;
    for (int corner = 0; corner < 2; ++corner)
        EXPECT_EQ(Position(end[corner][0], end[corner][1]), Position(m.goal[corner][0], m.goal[corner][1]))
            << "goal corner " << corner;
}

INSTANTIATE_TEST_SUITE_P(Designed, LayoutTableTest, ::testing::ValuesIn(MAZE_TABLES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, OtherSubMenuValuesOnlyRequestARedisplay)
{
    // 0 and 3 sit just outside the valid 1 and 2. Each round starts from maze two with win and
    // playerX altered, so a stray selection of either maze would show.
    for (int value : {0, 3, -1, INT_MAX}) {
        mapSubMenu(2);
        win = 1;
        playerX = 500;
        fake::calls.clear();
        mapSubMenu(value);
        EXPECT_EQ(map, 1) << value;
        EXPECT_EQ(playerX, 500) << value;
        EXPECT_EQ(win, 1) << value;
        EXPECT_EQ(fake::callsTo("glutPostRedisplay").size(), 1u) << value;
    }
}

TEST_F(GameTest, BackToMazeOneKeepsMazeTwosTailBeyondTheCount)
{
    // Order matters: the shorter maze goes in second and overwrites only indices 0 to 102, leaving
    // maze two's points from 103 on. Maze two has no y below 720, so the (0, 0) at 141 is not one
    // of its points.
    initMap2();
    initMap();
    EXPECT_EQ(numObj, 103);
    EXPECT_EQ(points[103][0], 1920);
    EXPECT_EQ(points[103][1], 3120);
    EXPECT_EQ(points[140][0], 120);
    EXPECT_EQ(points[140][1], 720);
    EXPECT_EQ(points[141][0], 0);
    EXPECT_EQ(points[141][1], 0);
}

TEST_F(GameTest, FirstFrameLoadsMazeOne)
{
    // The count before any frame differs from maze one's 103, so the later check proves that the
    // reshape callback led to the load.
    EXPECT_EQ(numObj, 30);
    fake::recording = false;
    winReshapeFcn(640, 480);
    EXPECT_EQ(map, 0);
    EXPECT_EQ(playerX, 150);
    EXPECT_EQ(playerY, 150);
    EXPECT_EQ(numObj, 103);
    EXPECT_EQ(points[0][0], 0);
    EXPECT_EQ(points[0][1], 0);
    EXPECT_EQ(points[102][0], 0);
    EXPECT_EQ(points[102][1], 0);
    EXPECT_EQ(win, 0);
}

} // namespace
