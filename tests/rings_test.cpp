// The ring rasteriser: its steps, the points it draws and the echoes it records.
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using Step = std::pair<float, float>;
using Point = std::pair<double, double>;

// Offsets from the centre that the walk yields for one radius. midpointNext moves the walk before
// it returns true, so the start itself is missing from the list.
std::vector<Step> stepsOf(float radius)
{
    std::vector<Step> steps;
    MidpointWalk walk = midpointStart(radius);
    while (midpointNext(walk))
        steps.emplace_back(walk.x, walk.y);
    return steps;
}

std::vector<Point> drawnPoints()
{
    std::vector<Point> drawn;
    for (const GlCall& c : fake::callsTo("glVertex2f"))
        drawn.emplace_back(c.args[0], c.args[1]);
    return drawn;
}

struct StepCase {
    float radius;
    std::vector<Step> steps;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << "radius " << c.radius;
}

class MidpointStepsTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(MidpointStepsTest, WalksOneOctantWithoutTheStartingPoint)
{
    EXPECT_EQ(stepsOf(GetParam().radius), GetParam().steps);
}

// x rises by one per step until it reaches y. From (0, 10) that takes seven steps to (7, 7); from
// (0, 0.5) a single one, which overshoots to (1, -0.5). The zero and negative radii take none.
INSTANTIATE_TEST_SUITE_P(Radii, MidpointStepsTest,
                         ::testing::Values(StepCase{0.0f, {}}, StepCase{-3.0f, {}}, StepCase{1.0f, {{1, 0}}},
                                           StepCase{0.5f, {{1, -0.5f}}}, StepCase{1.5f, {{1, 1.5f}, {2, 0.5f}}},
                                           StepCase{10.0f,
                                                    {{1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}}));

TEST(MidpointSteps, EveryRingOfAPingStaysOnItsCircle)
{
    // The outer ring has twice the ping's radius, and 299.5 is the last radius before a ping ends,
    // hence 599. Halves are exact in float, so the counter does not drift.
    for (float r = 0.5f; r <= 599.0f; r += 0.5f) {
        float lastY = r;
        float lastX = 0.0f;
        for (const auto& [x, y] : stepsOf(r)) {
            ASSERT_EQ(x, lastX + 1.0f) << "r " << r;
            // In this octant the circle is never steeper than the diagonal, so y stays or drops by
            // one; a larger drop would leave a gap in the ring.
            ASSERT_TRUE(y == lastY || y == lastY - 1.0f) << "r " << r;
            ASSERT_LE(std::fabs(std::hypot(x, y) - r), 1.0f) << "r " << r << " at " << x;
            lastX = x;
            lastY = y;
        }
        // A walk that stopped early would pass the checks above but leave gaps near the diagonals.
        // For radius 10 it ends at (7, 7), and 8 >= 7 holds.
        ASSERT_GE(lastX + 1.0f, lastY) << "the walk reaches the diagonal, r " << r;
    }
}

using RingTest = GameTest;

TEST_F(RingTest, EachStepSetsTheBlueAndDrawsItsEightPointsOneByOne)
{
    drawCirle(320, 240, 1.0f);
    std::vector<GlCall> expected = {GlCall{"glColor3f", {0, 0, 0.75f}, ""}};
    // The one step is (1, 0). Its y of zero makes the mirrored points coincide in pairs, yet all
    // eight are drawn. The first four mirror (x, y), the last four (y, x).
    const Point order[] = {{321, 240}, {319, 240}, {321, 240}, {319, 240},
                           {320, 241}, {320, 241}, {320, 239}, {320, 239}};
    for (const auto& [x, y] : order) {
        expected.push_back(GlCall{"glPointSize", {1}, ""});
        expected.push_back(GlCall{"glBegin", {GL_POINTS}, ""});
        expected.push_back(GlCall{"glVertex2f", {x, y}, ""});
        expected.push_back(GlCall{"glEnd", {}, ""});
    }
    EXPECT_EQ(fake::calls, expected);
}

TEST_F(RingTest, HalfRadiusPointsKeepTheirHalves)
{
    drawCirle(320, 240, 0.5f);
    EXPECT_EQ(drawnPoints(), (std::vector<Point>{{321, 239.5},
                                                 {319, 239.5},
                                                 {321, 240.5},
                                                 {319, 240.5},
                                                 {319.5, 241},
                                                 {320.5, 241},
                                                 {319.5, 239},
                                                 {320.5, 239}}));
}

TEST_F(RingTest, RadiusTenMissesTheAxisPointsAndDoublesTheDiagonal)
{
    drawCirle(320, 240, 10.0f);
    const std::vector<Point> drawn = drawnPoints();
    ASSERT_EQ(drawn.size(), 7u * 8u);
    // The walk leaves out its start (0, 10), whose mirrors are the four axis points.
    for (Point axis : {Point{320, 230}, Point{320, 250}, Point{310, 240}, Point{330, 240}})
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), axis), 0);
    // The last step is (7, 7), where swapping x and y changes nothing, so the second four points
    // repeat the first four.
    const std::vector<Point> last(drawn.end() - 8, drawn.end());
    EXPECT_EQ(std::set<Point>(last.begin(), last.end()).size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(last[i], last[i + 4]);
}

TEST_F(RingTest, RingsAreEightWaySymmetric)
{
    for (float r : {2.0f, 7.5f, 33.0f, 150.5f, 599.0f}) {
        fake::calls.clear();
        drawCirle(320, 240, r);
        const std::vector<Point> drawn = drawnPoints();
        const std::set<Point> set(drawn.begin(), drawn.end());
        for (const auto& [x, y] : set) {
            const double dx = x - 320, dy = y - 240;
            // Two axis reflections and the swap of x and y together generate all eight symmetries,
            // so three mirrors are enough.
            for (Point mirrored : {Point{320 - dx, 240 + dy}, Point{320 + dx, 240 - dy}, Point{320 + dy, 240 + dx}})
                ASSERT_TRUE(set.count(mirrored)) << "r " << r << " at " << x << ", " << y;
        }
    }
}

TEST_F(RingTest, ZeroRadiusDrawsAndRecordsNothing)
{
    loadSquareOutline();
    numSp = 3;
    drawCirle(320, 240, 0.0f);
    EXPECT_TRUE(fake::calls.empty());
    EXPECT_EQ(numSp, 3);
}

using Records = std::vector<std::pair<int, int>>;

// Positions of the stored echoes from..to (to defaults to all of them).
Records recordedPositions(int from = 0, int to = -1)
{
    Records positions;
    for (int i = from; i < (to < 0 ? numSp : to); ++i)
        positions.emplace_back(SP[i].x, SP[i].y);
    return positions;
}

TEST_F(RingTest, TangentWallsEchoAroundButNotAtTheTouchingPoint)
{
    loadSquareOutline();
    pingRadius = 75.0f;
    drawCirle(320, 240, 150.0f);
    // Each of the four walls gets 24 echoes: the ring stays on y = 300 from x = 138 to 162, less
    // the undrawn 150. Brightness is pingRadius / 150, here 75 / 150, and does not follow the
    // ring's own radius.
    ASSERT_EQ(numSp, 96);
    const Records firstEight = {{151, 300}, {149, 300}, {151, 0}, {149, 0}, {300, 151}, {0, 151}, {300, 149}, {0, 149}};
    EXPECT_EQ(recordedPositions(0, 8), firstEight);
    std::set<int> onBottomWall;
    for (int i = 0; i < numSp; ++i) {
        EXPECT_EQ(SP[i].brightness, 0.5f);
        if (SP[i].y == 300)
            onBottomWall.insert(SP[i].x);
    }
    std::set<int> expected;
    for (int x = 138; x <= 162; ++x)
        if (x != 150)
            expected.insert(x);
    EXPECT_EQ(onBottomWall, expected);
}

TEST_F(RingTest, CornersLieOnTwoWallsAndTheDiagonalStepDrawsThemTwice)
{
    loadSquareOutline();
    pingRadius = 106.0f;
    drawCirle(320, 240, 212.0f);
    // A corner is about 212.1 from the centre, so the last step is (150, 150). Its eight points
    // hit the four corners twice, and each point is recorded once per wall, giving 16 echoes.
    const Records once = {{300, 300}, {300, 300}, {0, 300}, {0, 300}, {300, 0}, {300, 0}, {0, 0}, {0, 0}};
    Records expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(recordedPositions(), expected);
    for (int i = 0; i < numSp; ++i)
        EXPECT_EQ(SP[i].brightness, 106.0f / 150.0f);
}

TEST_F(RingTest, FullStoreDropsEchoesButStillDrawsTheRing)
{
    loadSquareOutline();
    pingRadius = 106.0f;
    numSp = MAX_ECHOES;
    drawCirle(320, 240, 212.0f);
    EXPECT_EQ(numSp, MAX_ECHOES);
    const size_t fullRing = fake::calls.size();

    fake::calls.clear();
    numSp = MAX_ECHOES - 1;
    // One slot is left. It is blanked so that (300, 300) below must come from the first of the 16
    // echoes; the others are dropped.
    SP[MAX_ECHOES - 1] = SonarPoint{};
    drawCirle(320, 240, 212.0f);
    EXPECT_EQ(fake::calls.size(), fullRing);
    EXPECT_EQ(numSp, MAX_ECHOES);
    EXPECT_EQ(SP[MAX_ECHOES - 1].x, 300);
    EXPECT_EQ(SP[MAX_ECHOES - 1].y, 300);
}

struct HalfCase {
    const char* wall;
    std::pair<int, int> from, to;
    Records records;
};

void PrintTo(const HalfCase& c, std::ostream* os)
{
    *os << c.wall;
}

class HalfRadiusTest : public GameTest, public ::testing::WithParamInterface<HalfCase> {};

// Around (150, 150) the first step (1, 2.5) gives y = 152.5 and 147.5 on the wall x = 151, stored
// as 152 and 147. The horizontal wall gets the same with x and y swapped.
TEST_P(HalfRadiusTest, TheHalfCoordinateIsTruncated)
{
    const HalfCase& c = GetParam();
    loadOutline({c.from, c.to});
    pingRadius = 2.5f;
    drawCirle(320, 240, 2.5f);
    EXPECT_EQ(recordedPositions(), c.records) << c.wall;
    for (int i = 0; i < numSp; ++i)
        EXPECT_EQ(SP[i].brightness, 2.5f / 150.0f);
}

INSTANTIATE_TEST_SUITE_P(Walls, HalfRadiusTest,
                         ::testing::Values(HalfCase{"vertical", {151, 100}, {151, 200}, {{151, 152}, {151, 147}}},
                                           HalfCase{"horizontal", {100, 151}, {200, 151}, {{152, 151}, {147, 151}}}));

// Above zero, truncating and rounding down agree; at -2.5 they give -2 and -3, so the negative
// side tells them apart.
TEST_F(RingTest, TruncationIsTowardZero)
{
    playerX = -150; // the ring's half coordinates fall below zero
    loadOutline({{-149, -200}, {-149, 200}});
    playerY = 0;
    pingRadius = 2.5f;
    drawCirle(320, 240, 2.5f);
    // world y of points 1 and 3 are 2.5 and -2.5
    EXPECT_EQ(recordedPositions(), (Records{{-149, 2}, {-149, -2}}));
}

TEST_F(RingTest, ZeroLengthSegmentEchoesOnlyAtItsPointAndSlantedNever)
{
    // the ring of radius 10 around (150, 150) passes (156, 158) once, in step (6, 8)
    loadOutline({{156, 158}, {156, 158}});
    drawCirle(320, 240, 10.0f);
    EXPECT_EQ(recordedPositions(), (Records{{156, 158}}));

    // Drawing appends, so the earlier echo has to be removed before the count can show that the
    // slanted wall adds none.
    numSp = 0;
    loadOutline({{100, 102}, {200, 202}}); // slanted, through (156, 158)
    drawCirle(320, 240, 10.0f);
    EXPECT_EQ(numSp, 0);
}

TEST_F(RingTest, OnlyTheLoadedSegmentsEcho)
{
    loadSquareOutline();
    numObj = 3;         // walls x = 0 and y = 300 only
    points[3][0] = 300; // beyond the count: a wall x = 300 that must not echo
    pingRadius = 75.0f;
    drawCirle(320, 240, 150.0f);
    ASSERT_GT(numSp, 0);
    for (int i = 0; i < numSp; ++i)
        EXPECT_TRUE(SP[i].x == 0 || SP[i].y == 300) << SP[i].x << ", " << SP[i].y;
}

TEST_F(RingTest, RepeatedRingsRecordEveryEchoAgain)
{
    loadSquareOutline();
    pingRadius = 75.0f;
    drawCirle(320, 240, 150.0f);
    drawCirle(320, 240, 150.0f);
    ASSERT_EQ(numSp, 192);
    // Equal halves in equal order: a second ring is appended whole, with no check for duplicates.
    EXPECT_EQ(recordedPositions(96), recordedPositions(0, 96));
}

TEST_F(RingTest, EchoesUseTheViewCentreNotTheCentreGiven)
{
    loadSquareOutline();
    pingRadius = 75.0f;
    drawCirle(320, 240, 150.0f);
    const Records aroundTheMiddle = recordedPositions();

    numSp = 0;
    // A point's world position is the player plus its offset from (320, 240). The corner ring lies
    // 320 and 240 short of that centre, so moving the player by as much gives the same world
    // points: 470 + x - 320 = 150 + x.
    playerX = 150 + 320; // a ring drawn around the screen's corner is seen
    playerY = 150 + 240; // from (150, 150) again
    drawCirle(0, 0, 150.0f);
    EXPECT_EQ(recordedPositions(), aroundTheMiddle);
}

} // namespace
