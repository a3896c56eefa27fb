// The indexed echo detection against the plain scan of every ring point
// against every wall: the same records in the same order, up to the same limit.
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <vector>

namespace {

SonarPoint referenceStore[MAX_ECHOES];
int referenceCount = 0;

bool within(double v, int a, int b)
{
    return a <= b ? a <= v && v <= b : b <= v && v <= a;
}

// The plain scan, fed with every point the ring draws.
void scanEveryWall(float sx, float sy)
{
    const float wx = (sx - VIEW_CENTRE_X) + static_cast<float>(playerX);
    const float wy = (sy - VIEW_CENTRE_Y) + static_cast<float>(playerY);
    if (referenceCount >= MAX_ECHOES)
        return;
    for (int i = 0; i + 1 < numObj; ++i) {
        const int* a = points[i];
        const int* b = points[i + 1];
        const bool hit = a[1] == b[1]   ? wy == a[1] && within(wx, a[0], b[0])
                         : a[0] == b[0] ? wx == a[0] && within(wy, a[1], b[1])
                                        : false;
        if (hit && referenceCount < MAX_ECHOES)
            referenceStore[referenceCount++] =
                SonarPoint{static_cast<int>(wx), static_cast<int>(wy), pingRadius / 150.0f};
    }
}

// Draws a frame's two rings at every radius of a ping from one position, and
// compares the stores after each ring. Returns how many records were compared.
int compareOverAPing(Position at, bool emptyEachStep)
{
    playerX = at.first;
    playerY = at.second;
    numSp = 0;
    referenceCount = 0;
    int compared = 0;
    for (float r = 0.5f; r < 300.0f; r += 0.5f) {
        pingRadius = r;
        if (emptyEachStep)
            numSp = referenceCount = 0;
        for (float ring : {r, 2.0f * r}) {
            drawCirle(VIEW_CENTRE_X, VIEW_CENTRE_Y, ring);
            EXPECT_EQ(numSp, referenceCount) << "at " << at.first << ", " << at.second << " radius " << ring;
            if (numSp != referenceCount)
                return compared;
            for (int i = 0; i < numSp; ++i) {
                const SonarPoint& a = SP[i];
                const SonarPoint& b = referenceStore[i];
                if (a.x != b.x || a.y != b.y || a.brightness != b.brightness) {
                    ADD_FAILURE() << "record " << i << " at " << at.first << ", " << at.second << " radius " << ring;
                    return compared;
                }
            }
            compared += numSp;
        }
    }
    return compared;
}

// Zero-length, slanted, doubled and reversed walls, and walls on negative lines.
const std::vector<std::pair<int, int>> ODD_OUTLINE = {{140, 150}, {140, 150}, {160, 170}, {160, 130},
                                                      {160, 130}, {100, 130}, {160, 130}, {160, 90},
                                                      {-20, 90},  {-20, -40}, {300, -40}, {140, 150}};

class EchoDifferentialTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(EchoDifferentialTest, IndexedDetectionMatchesThePlainScan)
{
    const MazeSearch search = searchMaze(GetParam());
    std::vector<Position> spread;
    int n = 0;
    const int every = static_cast<int>(search.reached.size()) / 5;
    for (const auto& entry : search.reached)
        if (n++ % every == every / 2)
            spread.push_back(entry.first);
    spread.push_back(search.farthest);
    fake::vertexHook = scanEveryWall;

    bool filled = false;
    for (const Position& at : spread) {
        EXPECT_GT(compareOverAPing(at, true), 0);
        compareOverAPing(at, false);
        filled = filled || numSp == MAX_ECHOES;
    }
    EXPECT_TRUE(filled) << "some ping fills the store";
}

INSTANTIATE_TEST_SUITE_P(Mazes, EchoDifferentialTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "maze" + std::to_string(info.param); });

TEST_F(GameTest, IndexedDetectionMatchesThePlainScanOnOddOutlines)
{
    fake::recording = false;
    fake::vertexHook = scanEveryWall;
    loadOutline(ODD_OUTLINE);
    for (Position at : {Position{150, 150}, Position{0, 0}, Position{-100, 50}}) {
        EXPECT_GT(compareOverAPing(at, true), 0);
        compareOverAPing(at, false);
    }
}

// The step alone, as a caller other than the ring would make it: straight
// after the outline changes, with no ring drawn in between.
TEST_F(GameTest, AStepOnItsOwnAnswersFromTheOutlineLoadedNow)
{
    fake::recording = false;
    fake::vertexHook = scanEveryWall;
    const std::vector<std::vector<std::pair<int, int>>> outlines = {
        {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}},
        ODD_OUTLINE,
        {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}}, // back to an outline seen before
        {{-5000000, 150}, {-5000000, 151}, {5000000, 151}, {5000000, 150}, {-5000000, 150}}, // too wide for the table
    };
    playerX = 150;
    playerY = 150;
    int compared = 0;
    for (const auto& outline : outlines) {
        loadOutline(outline);
        for (float radius : {1.0f, 75.5f, 150.0f, 212.0f}) {
            pingRadius = radius / 2;
            numSp = referenceCount = 0;
            MidpointWalk walk = midpointStart(radius);
            while (midpointNext(walk))
                circlePlotPoints(VIEW_CENTRE_X, walk.x, VIEW_CENTRE_Y, walk.y);
            ASSERT_EQ(numSp, referenceCount) << "radius " << radius << ", outline of " << outline.size() << " points";
            for (int i = 0; i < numSp; ++i)
                ASSERT_TRUE(SP[i].x == referenceStore[i].x && SP[i].y == referenceStore[i].y &&
                            SP[i].brightness == referenceStore[i].brightness)
                    << "record " << i << " at radius " << radius;
            compared += numSp;
        }
    }
    EXPECT_GT(compared, 100);
}

} // namespace
