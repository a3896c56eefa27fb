// A ring step on its own, called first thing in a fresh process before any
// ring has been drawn: it must return, and record what the outline loaded at
// that moment gives. Each case runs in a child that starts this test binary
// anew, so nothing earlier in this process has drawn a ring for it.
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

struct FirstStep {
    const char* name;
    float x, y; // the step's offsets, around the view centre
    std::vector<Position> records;
};

// The square outline, walls x = 0, x = 300, y = 0, y = 300, the player at (150, 150).
const FirstStep FIRST_STEPS[] = {
    {"OnFourWalls", 1, 150, {{151, 300}, {149, 300}, {151, 0}, {149, 0}, {300, 151}, {0, 151}, {300, 149}, {0, 149}}},
    {"OffEveryWall", 1, 149, {}},
    {"AtTheFourCorners",
     150,
     150,
     {{300, 300},
      {300, 300},
      {0, 300},
      {0, 300},
      {300, 0},
      {300, 0},
      {0, 0},
      {0, 0},
      {300, 300},
      {300, 300},
      {0, 300},
      {0, 300},
      {300, 0},
      {300, 0},
      {0, 0},
      {0, 0}}},
};

// In the child: exits 0 when the step records exactly the expected echoes.
[[noreturn]] void runFirstStep(const FirstStep& step)
{
    alarm(20); // a lookup that never ends fails the case instead of hanging it
    resetGame();
    loadSquareOutline();
    pingRadius = 75.0f;
    circlePlotPoints(VIEW_CENTRE_X, step.x, VIEW_CENTRE_Y, step.y);
    bool same = numSp == static_cast<int>(step.records.size());
    for (int i = 0; same && i < numSp; ++i)
        same = SP[i].x == step.records[i].first && SP[i].y == step.records[i].second && SP[i].brightness == 0.5f;
    if (!same) {
        std::fprintf(stderr, "%d records:", numSp);
        for (int i = 0; i < numSp; ++i)
            std::fprintf(stderr, " (%d, %d, %g)", SP[i].x, SP[i].y, SP[i].brightness);
        std::fprintf(stderr, "\n");
    }
    std::exit(same ? 0 : 1);
}

void PrintTo(const FirstStep& step, std::ostream* out)
{
    *out << step.name;
}

class FirstStepTest : public ::testing::TestWithParam<FirstStep> {};

TEST_P(FirstStepTest, RecordsWhatTheLoadedOutlineGives)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child runs this binary from its start
    EXPECT_EXIT(runFirstStep(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(FreshProcess, FirstStepTest, ::testing::ValuesIn(FIRST_STEPS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
