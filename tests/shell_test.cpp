// Start-up, projection, the frame's composition and the menus.
#include "Project.h"
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <GL/glut.h>

#include <string>
#include <vector>

namespace {

// Arguments and text left out compare as empty, so expecting call("glFlush") also asserts that the
// fake recorded no arguments for it.
GlCall call(const char* fn, std::vector<double> args = {}, const char* text = "")
{
    return GlCall{fn, std::move(args), text};
}

// Copies count calls starting at index from. A range that runs past the end gives an empty list,
// so a frame that is too short fails the comparison instead of reading outside the vector.
std::vector<GlCall> slice(const std::vector<GlCall>& all, size_t from, size_t count)
{
    if (from + count > all.size())
        return {};
    return std::vector<GlCall>(all.begin() + from, all.begin() + from + count);
}

// The calls a frame makes, recorded on their own from the current state.
std::vector<GlCall> framedCalls()
{
    // Clearing first drops whatever start-up or earlier drawing recorded. The frame itself still
    // changes the game: it can load the maze, set win and append echoes, so calling this twice
    // need not give the same list.
    fake::calls.clear();
    drawMap();
    return fake::calls;
}

using ShellTest = GameTest;

TEST_F(ShellTest, StartUpOpensTheWindowBuildsTheMenusAndRegistersTheCallbacks)
{
    char name[] = "sonar-maze";
    char option[] = "-iconic";
    char* argv[] = {name, option, nullptr};

    EXPECT_EQ(sonarMazeMain(2, argv), 0);

    // Order matters here. The sub-menu is created first because glutAddSubMenu needs its id, 1,
    // and glutAttachMenu acts on the current menu, which is the one created last. gluOrtho2D gets
    // bottom 480 and top 0, so y grows downwards.
    const std::vector<GlCall> expected = {
        call("glutInit", {2}),
        call("glutInitDisplayMode", {0}),
        call("glutInitWindowPosition", {100, 100}),
        call("glutInitWindowSize", {640, 480}),
        call("glutCreateWindow", {}, GAME_WINDOW_TITLE),
        call("glutCreateMenu"),
        call("glutAddMenuEntry", {1}, "Map 1"),
        call("glutAddMenuEntry", {2}, "Map 2"),
        call("glutCreateMenu"),
        call("glutAddSubMenu", {1}, " Map (resets if current map is selected) "),
        call("glutAttachMenu", {GLUT_RIGHT_BUTTON}),
        call("glClearColor", {0, 0, 0, 0}),
        call("glMatrixMode", {GL_PROJECTION}),
        call("gluOrtho2D", {0, 640, 480, 0}),
        call("glColor3f", {1, 0, 0}),
        call("glFlush"),
        call("glutDisplayFunc"),
        call("glutReshapeFunc"),
        call("glutKeyboardFunc"),
        call("glutMainLoop"),
    };
    EXPECT_EQ(fake::calls, expected);

    const fake::Glut& g = fake::glut;
    EXPECT_EQ(g.initArgv, argv) << "the argument vector goes to GLUT as received";
    EXPECT_EQ(g.displayMode, 0u);
    EXPECT_EQ(g.windowsCreated, 1);
    EXPECT_EQ(g.display, &drawMap);
    EXPECT_EQ(g.reshape, &winReshapeFcn);
    EXPECT_EQ(g.keyboard, &key);
    EXPECT_EQ(g.idle, nullptr) << "no idle callback until a ping starts";
    // An ASSERT, since the lines below index into menus. Ids count from 1 and the vector from 0,
    // so menus[1] is the menu with id 2 that the right button opens.
    ASSERT_EQ(g.menus.size(), 2u);
    EXPECT_EQ(g.menus[0].callback, &mapSubMenu);
    EXPECT_EQ(g.menus[1].callback, &mainMenu);
    ASSERT_EQ(g.menus[1].entries.size(), 1u);
    EXPECT_TRUE(g.menus[1].entries[0].isSubMenu);
    EXPECT_EQ(g.menus[1].entries[0].value, 1) << "the root entry opens the map sub-menu";
    EXPECT_EQ(g.attachedMenus, (std::map<int, int>{{GLUT_RIGHT_BUTTON, 2}}));
}

TEST_F(ShellTest, MenuChoicesReachTheCallbackOfTheMenuHoldingTheEntry)
{
    char name[] = "sonar-maze";
    char* argv[] = {name, nullptr};
    sonarMazeMain(1, argv);
    fake::glut.redisplayRequests = 0;

    fake::chooseMenuEntry("Map 2");
    EXPECT_EQ(map, 1);
    EXPECT_EQ(playerX, 300);
    EXPECT_EQ(playerY, 900);
    EXPECT_EQ(fake::glut.redisplayRequests, 1);

    fake::chooseMenuEntry("Map 1");
    EXPECT_EQ(map, 0);
    EXPECT_EQ(playerX, 150);
    EXPECT_EQ(playerY, 150);
    EXPECT_EQ(fake::glut.redisplayRequests, 2);
}

TEST_F(ShellTest, RootMenuCallbackOnlyRequestsARedisplay)
{
    // Values that differ from a fresh game, so a callback that reset them would show. The loop
    // includes 1 and 2, which would select a maze in the sub-menu's callback.
    win = 1;
    playerX = 170;
    for (int value : {0, 1, 2, -1}) {
        fake::calls.clear();
        mainMenu(value);
        EXPECT_EQ(fake::calls, std::vector<GlCall>{call("glutPostRedisplay")});
    }
    EXPECT_EQ(win, 1);
    EXPECT_EQ(playerX, 170);
    EXPECT_EQ(map, 0);
}

TEST_F(ShellTest, FirstFrameShowsGoalSquareEmptyOutlineAndPlayer)
{
    // A world point lands at its position minus the player's plus (320, 240): 1410 - 150 + 320 =
    // 1580 and 2280 - 150 + 240 = 2370. The second line loop has no vertices because win is 0.
    // Later tests count on this layout: 13 calls before the player, then 7 for the player and the
    // flush.
    const std::vector<GlCall> expected = {
        call("glClear", {GL_COLOR_BUFFER_BIT}),
        call("glPointSize", {1}),
        call("glColor3f", {1, 1, 1}),
        call("glBegin", {GL_LINE_LOOP}),
        // goal corners (1410, 2280) and (1470, 2340) seen from (150, 150)
        call("glVertex2i", {1580, 2370}),
        call("glVertex2i", {1640, 2370}),
        call("glVertex2i", {1640, 2430}),
        call("glVertex2i", {1580, 2430}),
        call("glEnd"),
        call("glPointSize", {1}),
        call("glColor3f", {1, 1, 1}),
        call("glBegin", {GL_LINE_LOOP}),
        call("glEnd"),
        call("glColor3f", {0, 1, 0}),
        call("glBegin", {GL_POLYGON}),
        call("glVertex2i", {320, 249}),
        call("glVertex2i", {329, 231}),
        call("glVertex2i", {311, 231}),
        call("glEnd"),
        call("glFlush"),
    };
    EXPECT_EQ(framedCalls(), expected);
    EXPECT_EQ(numObj, 103) << "the frame loads the selected maze first";
    EXPECT_EQ(win, 0);
}

TEST_F(ShellTest, FrameLoadsTheSelectedMazeBeforeDrawing)
{
    mapSubMenu(2);
    EXPECT_EQ(numObj, 30) << "selection alone loads nothing";
    // Indexes 4 to 7 of the frame are the goal's corners, after the clear, point size, colour and
    // glBegin. The first is 2190 - 300 + 320 = 2210 across and 4230 - 900 + 240 = 3570 down.
    const std::vector<GlCall> frame = framedCalls();
    EXPECT_EQ(numObj, 141);
    // goal corners (2190, 4230) and (2250, 4290) seen from (300, 900)
    EXPECT_EQ(slice(frame, 4, 4),
              (std::vector<GlCall>{call("glVertex2i", {2210, 3570}), call("glVertex2i", {2270, 3570}),
                                   call("glVertex2i", {2270, 3630}), call("glVertex2i", {2210, 3630})}));
}

struct GoalCase {
    const char* where;
    int dx, dy; // from the goal's top-left corner (1410, 2280), which is 60 by 60
    int won;
};

void PrintTo(const GoalCase& c, std::ostream* os)
{
    *os << c.where;
}

class GoalTest : public GameTest, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(GoalTest, OnlyStrictlyInsideCountsAndTheOutlineShowsInThatFrame)
{
    const GoalCase c = GetParam();
    playerX = 1410 + c.dx;
    playerY = 2280 + c.dy;
    const std::vector<GlCall> frame = framedCalls();
    EXPECT_EQ(win, c.won) << c.where;
    // Reads the calls framedCalls left in the fake: 4 goal corners and 3 player corners, plus the
    // 103 outline points once won. A count of 110 shows that the frame which sets win already
    // draws the outline.
    EXPECT_EQ(fake::callsTo("glVertex2i").size(), 4u + 3u + (c.won ? 103u : 0u)) << c.where;
}

// The four edge cases put one coordinate on the border and the other in the middle, at 30, so a
// single comparison decides each of them.
INSTANTIATE_TEST_SUITE_P(Edges, GoalTest,
                         ::testing::Values(GoalCase{"left edge", 0, 30, 0}, GoalCase{"right edge", 60, 30, 0},
                                           GoalCase{"top edge", 30, 0, 0}, GoalCase{"bottom edge", 30, 60, 0},
                                           GoalCase{"outside", -20, 30, 0}, GoalCase{"inside", 30, 30, 1},
                                           GoalCase{"inside near corner", 1, 59, 1}),
                         [](const auto& info) {
                             // Test names may not contain blanks, so "inside near corner" becomes
                             // inside_near_corner.
                             std::string name = info.param.where;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(ShellTest, RevealedOutlineFollowsThePlayerAndStaysAfterLeavingTheGoal)
{
    playerX = 1440;
    playerY = 2310;
    drawMap();
    // A y of 2250 is above the goal's top at 2280, so a win seen after this frame can only be the
    // one kept from before.
    playerX = 1420;
    playerY = 2250; // walked out again
    framedCalls();
    EXPECT_EQ(win, 1);
    const std::vector<GlCall> vertices = fake::callsTo("glVertex2i");
    ASSERT_EQ(vertices.size(), 4u + 103u + 3u);
    EXPECT_EQ(vertices[4], call("glVertex2i", {0 - 1420 + 320, 0 - 2250 + 240}));
    EXPECT_EQ(vertices[5], call("glVertex2i", {0 - 1420 + 320, 300 - 2250 + 240}));
    EXPECT_EQ(vertices[4 + 102], vertices[4]) << "the outline is closed";
}

TEST_F(ShellTest, RingsAreDrawnAtZeroOnceAndTwiceThePingRadiusBeforeTheEchoes)
{
    pingRadius = 7.5f; // no wall within 15 of the start: no echo
    const std::vector<GlCall> frame = framedCalls();

    fake::calls.clear();
    drawCirle(320, 240, 0.0f);
    drawCirle(320, 240, 7.5f);
    drawCirle(320, 240, 15.0f);
    const std::vector<GlCall> rings = fake::calls;

    // With no ring calls, the slice comparison below would hold for two empty lists.
    ASSERT_GT(rings.size(), 0u);
    EXPECT_EQ(slice(frame, 13, rings.size()), rings);
    EXPECT_EQ(frame.size(), 13 + rings.size() + 7);
    EXPECT_EQ(numSp, 0);
}

TEST_F(ShellTest, EchoDotsEachGetTheirOwnColourAndSizeThenThePlayerCoversThem)
{
    // Each echo and where it lands on screen, seen from the start (150, 150).
    const struct {
        // The third number is the brightness. The values -0.001 and 1.5 lie outside 0 to 1 and are
        // expected to reach glColor3f unclamped.
        SonarPoint echo;
        double screenX, screenY;
    } dots[] = {
        {{160, 150, 0.5f}, 330, 240},
        {{150, 100, -0.001f}, 320, 190},
        {{-5, 151, 1.5f}, 165, 241},
    };
    std::vector<GlCall> expected;
    numSp = 0;
    for (const auto& d : dots) {
        SP[numSp++] = d.echo;
        for (const GlCall& c :
             {call("glColor3f", {0, d.echo.brightness, 0}), call("glPointSize", {5}), call("glBegin", {GL_POINTS}),
              call("glVertex2f", {d.screenX, d.screenY}), call("glEnd")})
            expected.push_back(c);
    }
    SP[numSp] = SonarPoint{9999, 9999, 1.0f}; // past numSp: not drawn
    const std::vector<GlCall> frame = framedCalls();
    EXPECT_EQ(slice(frame, 13, expected.size()), expected);
    EXPECT_EQ(frame.size(), 13 + expected.size() + 7);
    // The last seven calls are the player's colour, glBegin, three corners, glEnd and the flush,
    // so index size - 6 is the glBegin after the last dot.
    EXPECT_EQ(frame[frame.size() - 6], call("glBegin", {GL_POLYGON}));
}

TEST_F(ShellTest, ReshapeSetsAOnePixelProjectionAndDrawsAFrameItself)
{
    pingRadius = 75.0f; // the outer ring touches the walls 150 away from the start
    const std::vector<GlCall> frame = framedCalls();
    const int echoesOfOneFrame = numSp;
    // Without an echo the doubled count below would compare 0 with 0 and prove nothing.
    ASSERT_GT(echoesOfOneFrame, 0);

    fake::calls.clear();
    winReshapeFcn(800, 600);
    const std::vector<GlCall> expectedStart = {
        call("glViewport", {0, 0, 800, 600}),
        call("glMatrixMode", {GL_PROJECTION}),
        call("glLoadIdentity"),
        call("gluOrtho2D", {0, 800, 600, 0}),
    };
    // Four projection calls come first, then the whole frame with five more calls for each echo
    // added, then one more glFlush. That last flush moves the player's colour from seven to eight
    // places before the end.
    const std::vector<GlCall> reshaped = fake::calls;
    EXPECT_EQ(slice(reshaped, 0, 4), expectedStart);
    EXPECT_EQ(reshaped.back(), call("glFlush"));
    EXPECT_EQ(winWidth, 800);
    EXPECT_EQ(winHeight, 600);
    EXPECT_EQ(numSp, 2 * echoesOfOneFrame) << "the reshape's own frame records its echoes again";
    // Same state as the first frame but the store, which now holds twice the dots.
    EXPECT_EQ(reshaped.size(), 4 + frame.size() + 5 * echoesOfOneFrame + 1);
    EXPECT_EQ(reshaped[4], call("glClear", {GL_COLOR_BUFFER_BIT}));
    EXPECT_EQ(reshaped[reshaped.size() - 8], call("glColor3f", {0, 1, 0})) << "the player, at the same place";
    EXPECT_EQ(reshaped[reshaped.size() - 6], call("glVertex2i", {320, 249}));
}

TEST_F(ShellTest, PlayerTrianglePointsDownAroundTheGivenPoint)
{
    // With y growing downwards the tip is 9 below the centre, at 20 + 9 = 29. The other two
    // corners are 9 above it, at 11, and 9 to either side.
    drawPlayer(10, 20);
    EXPECT_EQ(fake::calls, (std::vector<GlCall>{call("glColor3f", {0, 1, 0}), call("glBegin", {GL_POLYGON}),
                                                call("glVertex2i", {10, 29}), call("glVertex2i", {19, 11}),
                                                call("glVertex2i", {1, 11}), call("glEnd")}));
}

} // namespace
