// A breadth-first search over key presses, with the game's own key handling,
// proves what each built-in maze promises: how far its goal is, where the
// player can stand in it, and that no reachable place is on or beyond a wall.
#include "game_fixture.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// What a search of one maze must find: the length of the shortest route into the goal, and the
// places where the player can stop in it. inside leaves the goal's border out; onEdge holds just
// the border.
struct GoalFacts {
    const char* name;
    int menuValue;
    int fewestMoves;
    std::set<Position> inside; // offsets from the goal's top-left corner
    std::set<Position> onEdge;
};

void PrintTo(const GoalFacts& c, std::ostream* os)
{
    *os << c.name;
}

class MazeSearchTest : public ::testing::TestWithParam<GoalFacts> {};

TEST_P(MazeSearchTest, GoalIsWhereTheLayoutPromises)
{
    const GoalFacts& f = GetParam();
    const MazeSearch search = searchMaze(f.menuValue);
    const int x1 = search.goal[0][0], y1 = search.goal[0][1], x2 = search.goal[1][0], y2 = search.goal[1][1];

    int fewest = -1;
    std::set<Position> inside, onEdge;
    for (const auto& [p, reached] : search.reached) {
        const auto [x, y] = p;
        const int moves = reached.moves;
        // This test is strict and the next one includes the border, so the second branch collects
        // border places alone.
        if (x1 < x && x < x2 && y1 < y && y < y2) {
            inside.insert({x - x1, y - y1});
            if (fewest < 0 || moves < fewest)
                fewest = moves;
        } else if (x1 <= x && x <= x2 && y1 <= y && y <= y2) {
            onEdge.insert({x - x1, y - y1});
        }
    }
    EXPECT_EQ(fewest, f.fewestMoves);
    EXPECT_EQ(static_cast<int>(search.routeToGoal.size()), f.fewestMoves);
    // Replays the found keys, so the route must really lead into the goal and not just have the
    // right length.
    const Position end = positionAfter(f.menuValue, search.routeToGoal);
    EXPECT_TRUE(inside.count({end.first - x1, end.second - y1})) << "the route ends inside the goal";
    EXPECT_EQ(inside, f.inside);
    EXPECT_EQ(onEdge, f.onEdge);
}

TEST_P(MazeSearchTest, NoReachablePlaceIsOnAWallOrOutside)
{
    const MazeSearch search = searchMaze(GetParam().menuValue);
    // A search that found almost nothing would let the loop below pass without proving much.
    EXPECT_GT(search.reached.size(), 1000u);
    for (const auto& [p, reached] : search.reached) {
        // Both checks take a position and no maze, so they rely on the search having run first.
        ASSERT_FALSE(onWall(p.first, p.second)) << p.first << ", " << p.second;
        ASSERT_TRUE(insideOutline(p.first + 0.5, p.second + 0.5)) << p.first << ", " << p.second;
    }
}

// Steps of 20 fix the possible offsets. In maze1, 150 + 63 * 20 = 1410 lands on the goal's left
// edge; in maze2, 300 + 95 * 20 = 2200 is 10 past it, so no step ends on a border. maze2's 262
// moves are 95 right plus 167 down, with no detour.
INSTANTIATE_TEST_SUITE_P(
    Mazes, MazeSearchTest,
    ::testing::Values(GoalFacts{"maze1",
                                1,
                                207,
                                {{20, 10}, {20, 30}, {20, 50}, {40, 10}, {40, 30}, {40, 50}},
                                {{0, 10}, {0, 30}, {0, 50}, {60, 10}, {60, 30}, {60, 50}}},
                      GoalFacts{
                          "maze2",
                          2,
                          262,
                          {{10, 10}, {10, 30}, {10, 50}, {30, 10}, {30, 30}, {30, 50}, {50, 10}, {50, 30}, {50, 50}},
                          {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
