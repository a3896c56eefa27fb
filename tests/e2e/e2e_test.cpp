// The real game in a real X server, played as a person would.
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "picture_checks.h"
#include "support/game_support.h"
#include "support/maze_search.h"
#include "support/maze_tables.h"
#include "world/world.h"
#include "x_session.h"

#include <X11/XKBlib.h>

#include <memory>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Accepts any shade of pure green, since echoes fade. Blue rings and the white outline fail the
// test, but the player passes it, so callers have to leave the player out.
bool isEcho(Rgb p)
{
    return p.r == 0 && p.b == 0 && p.g > 0;
}

// The rectangle includes x0 and y0 but not x1 and y1, and is clipped to the image, so the defaults
// cover the whole window.
int echoPixels(const Image& img, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            if (!isPlayerPixel(x, y) && isEcho(img.at(x, y)))
                ++n;
    return n;
}

char opposite(char move)
{
    switch (move) {
    case 'w': return 's';
    case 's': return 'w';
    case 'a': return 'd';
    default: return 'a';
    }
}

// The player's area may hold green or black; a pixel anywhere else must be black, so a ring, an
// echo or a bit of the goal or outline fails it.
bool onlyThePlayer(const Image& img)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgb p = img.at(x, y);
            if (p != BLACK && !(isPlayerPixel(x, y) && p == GREEN))
                return false;
        }
    return true;
}

// Each test gets a fresh game process and the picture of its settled start. Many tests compare a
// later picture with firstFrame to show that everything has returned to the starting look.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual build() is called from SetUp and not from a constructor, so the choice made
        // by EachBuild takes effect.
        game = std::make_unique<GameSession>(build());
        firstFrame = game->settled();
    }

    virtual GameSession::Build build() const { return GameSession::SANITIZED; }

    // Walks maze 1 to strictly inside its goal; returns the player's position.
    Position walkIntoGoal()
    {
        const std::string route = searchMaze(1).routeToGoal;
        game->type(route);
        // The position is worked out from the route, not read from the game; the outline showing
        // at the matching place on screen is what confirms it.
        const Position at = positionAfter(1, route);
        EXPECT_TRUE(game->waitFor([&](const Image& img) { return outlineShown(img, at); }, 60s));
        return at;
    }

    std::unique_ptr<GameSession> game;
    Image firstFrame;
};

// The cases that also run against the release binary, the one that ships.
class EachBuild : public EndToEnd, public ::testing::WithParamInterface<GameSession::Build> {
protected:
    GameSession::Build build() const override { return GetParam(); }
};

TEST_F(EndToEnd, WindowHasItsTitleSizeAndPlace)
{
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(game->display(), game->window(), &name));
    EXPECT_STREQ(name, GAME_WINDOW_TITLE);
    XFree(name);
    XWindowAttributes a;
    XGetWindowAttributes(game->display(), game->window(), &a);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    int x, y;
    Window child;
    // Asks for the window's origin in root coordinates, because the x and y in its attributes are
    // relative to its parent, which need not be the root.
    XTranslateCoordinates(game->display(), game->window(), DefaultRootWindow(game->display()), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

TEST_P(EachBuild, FirstFrameIsTheGreenTriangleAloneOnBlackPointingDown)
{
    EXPECT_TRUE(onlyThePlayer(firstFrame));
    // Counts green pixels on one row around the player. The triangle runs from a base 18 wide at y
    // 231 to its apex at y 249, so row 232 should be about 17 wide and row 247 about 2. Its area
    // is 162, which leaves room above the limit of 120 for rasterisation differences.
    auto greenRun = [&](int y) {
        int n = 0;
        for (int x = 300; x < 340; ++x)
            n += firstFrame.at(x, y) == GREEN ? 1 : 0;
        return n;
    };
    EXPECT_GE(greenRun(232), 15) << "the wide base is at the top";
    EXPECT_LE(greenRun(247), 4) << "the apex is at the bottom";
    EXPECT_GT(greenRun(247), 0);
    EXPECT_GT(firstFrame.count([](Rgb p) { return p == GREEN; }), 120);
}

TEST_F(EndToEnd, ReachingTheGoalRevealsTheOutlineForGood)
{
    const MazeSearch search = searchMaze(1);
    const std::string& route = search.routeToGoal;
    // Everything but the last move, which is the one that enters the goal.
    const std::string approach = route.substr(0, route.size() - 1);
    game->type(approach);
    Position at = positionAfter(1, approach);
    // The same shift the game applies when drawing: world position minus player plus view centre.
    // The four probes below each touch one side of a goal square 60 units wide.
    const int gx = search.goal[0][0] - at.first + VIEW_CENTRE_X;
    const int gy = search.goal[0][1] - at.second + VIEW_CENTRE_Y;
    ASSERT_TRUE(game->waitFor(
        [&](const Image& img) {
            return whiteNear(img, gx + 30, gy) && whiteNear(img, gx + 30, gy + 60) && whiteNear(img, gx, gy + 45) &&
                   whiteNear(img, gx + 60, gy + 45);
        },
        60s))
        << "the goal square, drawn where the view puts it";
    EXPECT_TRUE(outlineHidden(game->settled(), at)) << "one step short of the goal: no outline yet";

    game->type(route.substr(route.size() - 1));
    at = positionAfter(1, route);
    ASSERT_TRUE(game->waitFor([&](const Image& img) { return outlineShown(img, at); }, 60s));

    // The route enters the goal with its last move, so the first step back already leaves it. The
    // frame's goal test only ever sets win and does not clear it on leaving, so the outline has to
    // remain.
    const char back = opposite(route.back());
    game->type(std::string(3, back));
    at = positionAfter(1, route + std::string(3, back));
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return outlineShown(img, at); }, 60s))
        << "the outline stays after walking out";
}

TEST_P(EachBuild, SpaceSendsBlueRingsThatLeaveGreenEchoesAndThenVanish)
{
    game->type(" ");
    EXPECT_TRUE(game->waitFor([](const Image& img) { return img.count([](Rgb p) { return p == RING_BLUE; }) > 50; }));
    // The walls of the start room are 150 away: left (x 170 on screen), right (470), top (90).
    EXPECT_TRUE(game->waitFor([](const Image& img) { return echoPixels(img, 160, 0, 181, 480) > 10; }));
    // The largest ring has twice pingRadius, so it first touches walls 150 away at pingRadius 75,
    // after 150 idle steps. Its echoes start at brightness 75 / 150 = 0.5 and lose 0.002 a step,
    // which leaves them visible long enough to be caught by polling.
    EXPECT_TRUE(game->waitFor([](const Image& img) { return echoPixels(img, 460, 0, 481, 480) > 10; }));
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 180s))
        << "nothing of the ping remains once it ends";
}

TEST_F(EndToEnd, WalkingIntoAWallPingsWithoutMoving)
{
    game->type("wwwwwww"); // up to y 10, a step short of the wall y 0
    game->settled();
    // From y 10 a step up would cover 10 down to -10 and cross the wall at y 0, so the move is
    // refused and starts a ping although the space bar was not pressed.
    game->type("w");
    EXPECT_TRUE(game->waitFor([](const Image& img) { return img.count([](Rgb p) { return p == RING_BLUE; }) > 50; }));
    // Standing at y 10, the wall shows 10 pixels above the player; had the
    // player moved onto it, it would show at the player's own height.
    ASSERT_TRUE(game->waitFor([](const Image& img) { return echoPixels(img, 200, 226, 440, 235) > 10; }));
    // The wall's echoes belong at y 0 - 10 + 240 = 230, and a dot 5 pixels wide stays clear of row
    // 236. The columns are wide enough to catch the wall on both sides of the player.
    EXPECT_EQ(echoPixels(game->capture(), 200, 236, 440, 256), 0);
    // This holds although the player is now 140 units above the start: the player is always drawn
    // at the view centre, and the hidden maze leaves nothing else to see.
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 180s));
}

TEST_F(EndToEnd, OtherKeysAndTheLeftAndMiddleButtonsChangeNothing)
{
    // With the outline revealed, any movement shifts the picture. On the first frame a stray step
    // could pass unnoticed.
    walkIntoGoal();
    const Image before = game->settled();
    for (const char* k : {"x", "Return", "Escape", "Left", "Right", "Up", "Down", "F1", "Tab"})
        game->tap(k);
    // Buttons 1 and 2 are left and middle; the menu is attached to the right button.
    game->click(1, 100, 100);
    game->click(2, 500, 400);
    const Image after = game->settled();
    EXPECT_TRUE(after == before);

    game->type("d"); // everything but the player moves exactly one step left
    ASSERT_TRUE(game->waitFor([&](const Image& img) { return !(img == before); }, 30s));
    const Image moved = game->settled();
    int compared = 0, differing = 0;
    // A step right of 20 brings the pixel formerly at x + 20 to x, so the scan stops 20 columns
    // short of the edge. The player does not move on screen, so its area is skipped in both
    // pictures.
    for (int y = 0; y < moved.height; ++y)
        for (int x = 0; x + 20 < moved.width; ++x) {
            if (isPlayerPixel(x, y) || isPlayerPixel(x + 20, y))
                continue;
            ++compared;
            differing += moved.at(x, y) != before.at(x + 20, y) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

TEST_P(EachBuild, MapTwoStartsTheSecondMazeWithTheOutlineHidden)
{
    // Reaching the goal first makes the next check meaningful: the outline is showing, so the
    // picture can only match firstFrame if the menu choice hides it again.
    walkIntoGoal();
    game->chooseMapEntry(2);
    ASSERT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 30s));
    game->type(" ");
    // Maze 2's start (300, 900) has a wall 180 to its left, x 140 on screen, spanning the rows
    // between its walls above and below (screen y 60 and 420); maze 1's would be at x 170.
    EXPECT_TRUE(game->waitFor([](const Image& img) { return echoPixels(img, 130, 100, 151, 380) > 10; }));
    // Rings may be crossing this area at the moment of capture, but blue pixels are not counted as
    // echoes.
    EXPECT_EQ(echoPixels(game->capture(), 160, 100, 181, 380), 0) << "maze 1's left wall is not there";
}

TEST_P(EachBuild, MapOneInMazeOneResetsToTheFirstFrame)
{
    walkIntoGoal();
    game->chooseMapEntry(1);
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 30s));
}

TEST_F(EndToEnd, ResizingKeepsThePlayerAtTheSameSpotFromTheTopLeft)
{
    walkIntoGoal();
    std::string back; // retrace the route to the start, where walls lie just beyond 640 x 480
    // Inserting each flipped move at the front reverses the order as well, so a route "dds" gives
    // "waa".
    for (char c : searchMaze(1).routeToGoal)
        back.insert(back.begin(), opposite(c));
    game->type(back);
    const Position start{150, 150};
    ASSERT_TRUE(game->waitFor([&](const Image& img) { return outlineShown(img, start); }, 60s));
    const Image small = game->settled();
    game->resize(800, 600);
    ASSERT_TRUE(game->waitFor([](const Image& img) { return img.width == 800 && img.height == 600; }, 30s));
    const Image large = game->settled();
    // The 640 x 480 corner common to both sizes must match pixel for pixel, which rules out both
    // scaling and recentring.
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differing += large.at(x, y) != small.at(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    int whiteBeyond = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            whiteBeyond += (x >= 640 || y >= 480) && large.at(x, y) == WHITE ? 1 : 0;
    EXPECT_GT(whiteBeyond, 100) << "more of the maze shows to the right and below";
    EXPECT_TRUE(outlineShown(large, start));

    // The player's triangle spans x 311 to 329 and y 231 to 249, wholly outside a 300 x 200
    // window.
    game->resize(300, 200);
    ASSERT_TRUE(game->waitFor([](const Image& img) { return img.width == 300 && img.height == 200; }, 30s));
    EXPECT_EQ(game->settled().count([](Rgb p) { return p == GREEN; }), 0) << "the player is outside the window";
}

TEST_F(EndToEnd, ClosingTheWindowEndsTheGameWithStatusZero)
{
    game->requestClose();
    EXPECT_EQ(game->waitForExit(20s), 0);
}

TEST_F(EndToEnd, ABurstOfRandomKeysLeavesTheGameRunningAndAnswering)
{
    // The fixed seed makes the key choices repeatable from run to run.
    std::mt19937 random(20261216);
    int minCode, maxCode;
    XDisplayKeycodes(game->display(), &minCode, &maxCode);
    std::vector<std::string> keys;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym sym = XkbKeycodeToKeysym(game->display(), static_cast<KeyCode>(code), 0, 0);
        const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
        // Key symbols from 0xff00 up include modifiers, function keys and cursor keys; the few
        // control keys wanted are added by name below.
        if (name && sym < 0xff00) // printable characters
            keys.emplace_back(name);
    }
    for (const char* control : {"Return", "Escape", "Tab", "BackSpace", "Delete"})
        keys.emplace_back(control);
    ASSERT_GT(keys.size(), 40u);
    for (int i = 0; i < 2000; ++i)
        game->tap(keys[random() % keys.size()], random() % 3 == 0, random() % 7 == 0);
    // Waits until the X server has processed all the key events sent, before asking whether the
    // game is still alive.
    XSync(game->display(), False);
    EXPECT_TRUE(game->gameRunning());
    // The random keys may have left the player anywhere and a ping running, so maze 1 is reset
    // first; without that the final comparison with firstFrame could not be relied on.
    game->chooseMapEntry(1);
    game->type(" ");
    EXPECT_TRUE(game->waitFor([](const Image& img) { return img.count([](Rgb p) { return p == RING_BLUE; }) > 50; }));
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 180s));
    EXPECT_TRUE(game->gameRunning());
}

bool pingShows(const Image& img)
{
    return img.count([](Rgb p) { return p == RING_BLUE; }) > 0;
}

// A window in which the ping has not yet begun also satisfies this, so wait for pingShows first.
bool pingOver(const Image& img)
{
    return img.count([](Rgb p) { return p == RING_BLUE; }) == 0 && echoPixels(img) == 0;
}

// Compares each of the last lastPings samples with the one before it, so there must be more
// samples than lastPings: with 20 and 10 it looks at indices 10 to 19, starting from sample 9.
// Growth of exactly step does not count.
int pingsThatGrew(const std::vector<long long>& afterEachPing, size_t lastPings, long long step)
{
    int grew = 0;
    for (size_t i = afterEachPing.size() - lastPings; i < afterEachPing.size(); ++i)
        grew += afterEachPing[i] - afterEachPing[i - 1] > step;
    return grew;
}

TEST_F(EndToEnd, SoakOfTwentyPingsAndFiveThousandMovesKeepsMemoryFlat)
{
    // Replaces the sanitized game that SetUp started, so the memory figures are those of the
    // release build. firstFrame still comes from the sanitized one and is compared again at the
    // end.
    game = std::make_unique<GameSession>(GameSession::RELEASE, true);
    game->type(" ");
    ASSERT_TRUE(game->waitFor(pingShows, 60s));
    ASSERT_TRUE(game->waitFor(pingOver, 180s));
    // The first samples are taken after a complete ping, so start-up allocations are not counted
    // as growth.
    std::vector<long long> resident{game->residentKiB()};
    std::vector<long long> heap{game->liveHeapBytes()};
    ASSERT_GT(heap[0], 0) << "the heap probe is not running in the game";

    std::mt19937 random(5000);
    for (int ping = 1; ping < 20; ++ping) {
        std::string moves;
        // Integer division gives 263 + 1 = 264 moves in each of the 19 rounds, 5016 in all.
        // Refused moves start pings too, but a new ping restarts the running one, so each round
        // ends with the single ping of its closing space.
        for (int i = 0; i < 5000 / 19 + 1; ++i)
            moves += "wasd"[random() % 4];
        game->type(moves + " ");
        ASSERT_TRUE(game->waitFor(pingShows, 60s)) << "ping " << ping;
        ASSERT_TRUE(game->waitFor(pingOver, 180s)) << "ping " << ping;
        resident.push_back(game->residentKiB());
        heap.push_back(game->liveHeapBytes());
    }
    std::string figures;
    for (size_t i = 0; i < resident.size(); ++i)
        figures += " " + std::to_string(resident[i]) + "/" + std::to_string(heap[i]);
    std::printf("after each ping, resident KiB / live heap bytes:%s\n", figures.c_str());
    // Mesa fills its caches over the first pings and may take a step or two of
    // memory later at moments of its own; a leak grows the memory with every ping.
    EXPECT_LE(pingsThatGrew(heap, 10, 4096), 2) << "of the last 10 pings, those after which the heap grew by 4 KiB";
    EXPECT_LE(pingsThatGrew(resident, 10, 256), 5)
        << "of the last 10 pings, those after which resident memory grew by 256 KiB";

    game->chooseMapEntry(1); // still answering
    EXPECT_TRUE(game->waitFor([&](const Image& img) { return img == firstFrame; }, 30s));
}

TEST_F(EndToEnd, LosingTheXServerEndsTheGameWithAnError)
{
    game->killServer();
    const int status = game->waitForExit(10s);
    // The status -1 stands for a game that had not exited in time, so it is checked apart from the
    // demand for a nonzero exit status.
    EXPECT_NE(status, -1) << "the game must not hang without its X server";
    EXPECT_NE(status, 0);
}

// Runs every EachBuild case once per binary, with the build's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Builds, EachBuild, ::testing::Values(GameSession::SANITIZED, GameSession::RELEASE),
                         [](const auto& info) { return info.param == GameSession::RELEASE ? "release" : "sanitized"; });

} // namespace
