// Walking: the wall rule, the keys, and pings from refused moves.
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace {

// One outline around the player and the answer expected for each direction. Consecutive points
// form walls, so two points make one wall and an empty list none.
struct WallCase {
    const char* what;
    std::vector<std::pair<int, int>> outline; // the player stands at (100, 100)
    bool up, down, left, right;               // whether each move is allowed
};

void PrintTo(const WallCase& c, std::ostream* os)
{
    *os << c.what;
}

class CheckWallTest : public GameTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(CheckWallTest, RefusesAnyStepThatWouldReachOrCrossAWall)
{
    const WallCase& c = GetParam();
    loadOutline(c.outline);
    playerX = 100;
    playerY = 100;
    EXPECT_EQ(checkWall(DIR_UP), c.up) << c.what << ": up";
    EXPECT_EQ(checkWall(DIR_DOWN), c.down) << c.what << ": down";
    EXPECT_EQ(checkWall(DIR_LEFT), c.left) << c.what << ": left";
    EXPECT_EQ(checkWall(DIR_RIGHT), c.right) << c.what << ": right";
    // checkWall just answers; the step itself is taken elsewhere, so the position must be
    // unchanged.
    EXPECT_EQ(playerX, 100);
    EXPECT_EQ(playerY, 100);
}

// Steps are 20 long and both their ends count: from y = 100 a wall at 80 refuses, one at 79 does
// not, and a wall along y = 100 blocks both up and down. A wall's end points count too, so one
// starting at x = 100 blocks and one at 101 does not. The slanted wall blocks nothing.
INSTANTIATE_TEST_SUITE_P(
    Walls, CheckWallTest,
    ::testing::Values(
        WallCase{"no walls", {}, true, true, true, true},
        WallCase{"20 above", {{50, 80}, {150, 80}}, false, true, true, true},
        WallCase{"21 above", {{50, 79}, {150, 79}}, true, true, true, true},
        WallCase{"20 below", {{50, 120}, {150, 120}}, true, false, true, true},
        WallCase{"21 below", {{50, 121}, {150, 121}}, true, true, true, true},
        WallCase{"20 left", {{80, 50}, {80, 150}}, true, true, false, true},
        WallCase{"21 left", {{79, 50}, {79, 150}}, true, true, true, true},
        WallCase{"20 right", {{120, 150}, {120, 50}}, true, true, true, false},
        WallCase{"21 right", {{121, 150}, {121, 50}}, true, true, true, true},
        WallCase{"5 below", {{50, 105}, {150, 105}}, true, false, true, true},
        WallCase{"end at the player's x", {{100, 90}, {200, 90}}, false, true, true, true},
        WallCase{"end at the player's x, reversed", {{200, 90}, {100, 90}}, false, true, true, true},
        WallCase{"end just past the player's x", {{101, 90}, {200, 90}}, true, true, true, true},
        WallCase{"end at the player's y", {{110, 100}, {110, 0}}, true, true, true, false},
        WallCase{"on the player's own horizontal line", {{0, 100}, {200, 100}}, false, false, true, true},
        WallCase{"on the player's own vertical line", {{100, 0}, {100, 200}}, true, true, false, false},
        WallCase{"zero length above", {{100, 90}, {100, 90}}, false, true, true, true},
        WallCase{"zero length to the right", {{115, 100}, {115, 100}}, true, true, true, false},
        WallCase{"slanted", {{80, 80}, {120, 120}}, true, true, true, true},
        WallCase{"box 10 away", {{90, 90}, {90, 110}, {110, 110}, {110, 90}, {90, 90}}, false, false, false, false}),
    [](const auto& info) {
        std::string name;
        // Test names may hold just letters, digits and underscores, so "20 above" becomes
        // 20_above. The cast keeps isalnum defined for negative char values.
        for (const char* ch = info.param.what; *ch; ++ch)
            name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
        return name;
    });

TEST_F(GameTest, UnknownDirectionCodesAreAlwaysAllowed)
{
    // This box refuses all four real directions, so a true answer can come only from the code
    // being unknown.
    loadOutline({{90, 90}, {90, 110}, {110, 110}, {110, 90}, {90, 90}});
    playerX = 100;
    playerY = 100;
    for (int code : {0, 5, -1, INT_MAX, INT_MIN})
        EXPECT_TRUE(checkWall(code)) << code;
}

TEST_F(GameTest, OnlyTheSegmentsOfTheLoadedCountBlock)
{
    loadOutline({{0, 0}, {0, 300}, {110, 300}});
    // beyond the count, walls 10 to the right of the player and 20 above it
    points[3][0] = 110;
    points[3][1] = 80;
    points[4][0] = 0;
    points[4][1] = 80;
    playerX = 100;
    playerY = 100;
    EXPECT_TRUE(checkWall(DIR_UP));
    EXPECT_TRUE(checkWall(DIR_RIGHT));
    // Raising the count turns the same points into walls: (110, 300) to (110, 80) stops the step
    // right to 120, and (110, 80) to (0, 80) the step up to 80.
    numObj = 5;
    EXPECT_FALSE(checkWall(DIR_UP));
    EXPECT_FALSE(checkWall(DIR_RIGHT));
}

struct KeyEffect {
    int dx, dy;
    bool pings;
};

// The expected result where nothing is in the way, written apart from the game's own handler.
// tolower makes W and w alike, giving eight letters plus space. y grows downwards, so w lowers it.
KeyEffect expectedEffect(unsigned char c)
{
    switch (std::tolower(c)) {
    case 'w': return {0, -20, false};
    case 's': return {0, 20, false};
    case 'a': return {-20, 0, false};
    case 'd': return {20, 0, false};
    default: return {0, 0, c == ' '};
    }
}

using KeyTest = GameTest;

TEST_F(KeyTest, EveryCharacterCodeRedrawsOnceAndOnlyTheNineActOpenSpace)
{
    for (int code = 0; code < 256; ++code) {
        // Each code needs a fresh state; a ping or redisplay count left from the previous one
        // would spoil the checks.
        resetGame();
        initMap(); // walls 150 away from the start
        const unsigned char c = static_cast<unsigned char>(code);
        key(c, 0, 0);
        const KeyEffect e = expectedEffect(c);
        ASSERT_EQ(playerX, 150 + e.dx) << "code " << code;
        ASSERT_EQ(playerY, 150 + e.dy) << "code " << code;
        ASSERT_EQ(fake::glut.idle != nullptr, e.pings) << "code " << code;
        ASSERT_EQ(fake::glut.redisplayRequests, 1) << "code " << code;
        ASSERT_EQ(fake::calls.back(), (GlCall{"glutPostRedisplay", {}, ""})) << "code " << code;
    }
}

TEST_F(KeyTest, RefusedMovesPingInsteadForBothLetterCases)
{
    loadOutline({{90, 90}, {90, 110}, {110, 110}, {110, 90}, {90, 90}});
    for (unsigned char c : std::string("wWsSaAdD")) {
        playerX = 100;
        playerY = 100;
        // Without this the idle function registered for the previous letter would still be there,
        // and the check for it could not fail.
        fake::reset();
        pingRadius = 0.0f;
        key(c, 0, 0);
        EXPECT_EQ(playerX, 100) << c;
        EXPECT_EQ(playerY, 100) << c;
        EXPECT_EQ(fake::glut.idle, &ping) << c;
        EXPECT_EQ(fake::glut.redisplayRequests, 1) << c;
    }
}

TEST_F(KeyTest, RefusedMoveOrSpaceDuringAPingStartsItOver)
{
    loadOutline({{0, 80}, {200, 80}}); // a wall one step above
    playerX = 100;
    playerY = 100;
    for (unsigned char c : {'w', ' '}) {
        startPing();
        // 250 steps bring the radius to 125, well short of the 600 steps that end a ping, so the
        // zero below comes from a restart. The echo count is set by hand, as no frame is drawn
        // here.
        for (int step = 0; step < 250; ++step)
            ping();
        numSp = 30;
        key(c, 0, 0);
        EXPECT_EQ(pingRadius, 0.0f) << c;
        EXPECT_EQ(numSp, 0) << c;
        EXPECT_EQ(fake::glut.idle, &ping) << c;
        EXPECT_EQ(playerY, 100) << c;
    }
}

TEST_F(KeyTest, SpacePingsEvenRightBesideAWall)
{
    // The player stands on the wall itself; space is no move, so the wall has no say.
    loadOutline({{0, 100}, {200, 100}});
    playerX = 100;
    playerY = 100;
    key(' ', 0, 0);
    EXPECT_EQ(fake::glut.idle, &ping);
    EXPECT_EQ(playerX, 100);
    EXPECT_EQ(playerY, 100);
}

TEST_F(KeyTest, AMoveBeforeTheFrameIsTestedAgainstTheMazeStillLoaded)
{
    initMap();
    mapSubMenu(2); // maze 2's start (300, 900) lies on maze 1's wall y = 900
    // The step from 900 to 880 starts on the wall y = 900, which is enough for a refusal.
    key('w', 0, 0);
    EXPECT_EQ(playerY, 900) << "refused by maze 1, still loaded";
    EXPECT_EQ(fake::glut.idle, &ping);

    drawMap(); // loads maze 2, where the way up is open
    key('w', 0, 0);
    EXPECT_EQ(playerY, 880);
}

} // namespace
