// A ping's life from start to end, and the fading of its echoes.
#include "Project.h"
#include "game_fixture.h"
#include "sonar/sonar.h"

namespace {

using PingTest = GameTest;

TEST_F(PingTest, StartRegistersTheIdleStepAndEmptiesTheStoreWithoutRedrawing)
{
    pingRadius = 12.5f;
    numSp = 9;
    startPing();
    EXPECT_EQ(fake::calls, (std::vector<GlCall>{GlCall{"glutIdleFunc", {1}, ""}}));
    EXPECT_EQ(fake::glut.idle, &ping);
    EXPECT_EQ(pingRadius, 0.0f);
    EXPECT_EQ(numSp, 0);
}

TEST_F(PingTest, LastsSixHundredStepsEachRequestingARedisplay)
{
    startPing();
    for (int step = 1; step < 600; ++step) {
        fake::deliverIdle();
        ASSERT_EQ(pingRadius, 0.5f * step);
        ASSERT_EQ(fake::glut.redisplayRequests, step);
    }
    EXPECT_EQ(pingRadius, 299.5f);
    EXPECT_EQ(fake::glut.idle, &ping) << "still running at 299.5";

    numSp = 4; // whatever the last frames recorded
    fake::deliverIdle();
    EXPECT_EQ(fake::glut.redisplayRequests, 600) << "the last step redraws too";
    EXPECT_EQ(pingRadius, 0.0f);
    EXPECT_EQ(fake::glut.idle, nullptr);
    EXPECT_EQ(numSp, 0);

    fake::calls.clear();
    drawMap();
    EXPECT_TRUE(fake::callsTo("glVertex2f").empty()) << "no ring and no echo after the end";
}

TEST_F(PingTest, RestartMidPingBeginsAgainFromZeroForAFullPing)
{
    startPing();
    for (int step = 0; step < 300; ++step)
        fake::deliverIdle();
    numSp = 12;
    startPing();
    EXPECT_EQ(pingRadius, 0.0f);
    EXPECT_EQ(numSp, 0);
    for (int step = 0; step < 599; ++step)
        fake::deliverIdle();
    EXPECT_EQ(fake::glut.idle, &ping);
    fake::deliverIdle();
    EXPECT_EQ(fake::glut.idle, nullptr);
}

TEST_F(PingTest, StepsNeverLowerTheStoreBeforeTheEnd)
{
    startPing();
    numSp = MAX_ECHOES;
    for (int step = 1; step < 600; ++step) {
        fake::deliverIdle();
        ASSERT_EQ(numSp, MAX_ECHOES);
    }
}

struct FadeCase {
    const char* what;
    float start;
    int changes;      // how many steps alter it before it stops changing
    float lowerBound; // where it settles, within
    float upperBound;
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.what;
}

class FadeTest : public GameTest, public ::testing::WithParamInterface<FadeCase> {};

// Clamping, or fading negatives, changes these counts; subtracting in float, where they settle.
TEST_P(FadeTest, FadesInDoubleUntilBelowZeroThenKeepsItsValue)
{
    const FadeCase& c = GetParam();
    startPing();
    SP[0] = SonarPoint{1, 2, c.start};
    numSp = 1;
    int changes = 0;
    for (int step = 1; step < 600; ++step) {
        const float before = SP[0].brightness;
        fake::deliverIdle();
        if (SP[0].brightness != before)
            ++changes;
    }
    EXPECT_EQ(changes, c.changes) << c.what;
    EXPECT_GE(SP[0].brightness, c.lowerBound) << c.what;
    EXPECT_LE(SP[0].brightness, c.upperBound) << c.what;
    EXPECT_EQ(SP[0].x, 1);
    EXPECT_EQ(SP[0].y, 2);
}

// Full brightness still glows after 500 steps (5.8e-6), and the 501st takes it
// below zero. A fade in float ends 1e-9 lower on the first two rows, past their bounds.
INSTANTIATE_TEST_SUITE_P(Brightness, FadeTest,
                         ::testing::Values(FadeCase{"full", 1.0f, 501, -0.0019942243f, -0.0019942242f},
                                           FadeCase{"found at radius 30", 30.0f / 150.0f, 100, -5.07e-8f, -5.06e-8f},
                                           FadeCase{"zero", 0.0f, 1, static_cast<float>(-ECHO_FADE_STEP),
                                                    static_cast<float>(-ECHO_FADE_STEP)},
                                           FadeCase{"negative", -0.0005f, 0, -0.0005f, -0.0005f},
                                           FadeCase{"above one", 1.5f, 599, 1.5f - 0.0021f * 599,
                                                    1.5f - 0.0019f * 599}));

TEST_F(PingTest, FramesDuringAPingRecordEchoesThatTheNextStepFades)
{
    startPing();
    for (int step = 0; step < 150; ++step)
        fake::deliverIdle(); // radius 75: the outer ring touches the walls around the start
    drawMap();
    ASSERT_GT(numSp, 0);
    EXPECT_EQ(SP[0].brightness, 0.5f);
    fake::deliverIdle();
    EXPECT_EQ(SP[0].brightness, static_cast<float>(0.5 - ECHO_FADE_STEP));
}

} // namespace
