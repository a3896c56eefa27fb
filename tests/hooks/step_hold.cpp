// Linked into a test build of the real game with --wrap=glutIdleFunc and
// --wrap=glutDisplayFunc, so a test can hold the game after a given number of
// idle steps and read what every frame left in the echo store.
// SONAR_HOLD_STEPS="1,100,211": once step 1's frame is drawn the game stops
// calling its idle callback (keys, menus and frames go on) until it gets
// SIGUSR1, then runs on to step 100, and so on. SONAR_FRAME_LOG names a file
// that gets a line per frame ("frame STEPS ECHOES DIGEST"), per hold
// ("held STEPS") and per change of the idle callback ("idle ping", "idle off").
// A wrap rather than a preload: it reaches the echo store through the game's
// own declarations, with no symbol lookup in the binary.
#include "sonar/sonar.h"
#include "support/echo_digest.h"
#include "world/world.h"

#include <GL/glut.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" void __real_glutIdleFunc(void (*func)());
extern "C" void __real_glutDisplayFunc(void (*func)());

namespace {

constexpr int MAX_HOLDS = 64;
long holds[MAX_HOLDS];
int holdCount = 0;
int nextHold = 0;
volatile std::sig_atomic_t releases = 0;
long steps = 0;
bool announced = false;
void (*gameIdle)() = nullptr;
void (*gameDisplay)() = nullptr;
std::FILE* frameLog = nullptr;

void release(int)
{
    releases = releases + 1;
}

void logLine(const char* format, long a, long b = 0, unsigned long c = 0)
{
    if (!frameLog)
        return;
    std::fprintf(frameLog, format, a, b, c);
    std::fflush(frameLog);
}

bool held()
{
    if (nextHold >= holdCount || steps != holds[nextHold])
        return false;
    if (!announced) {
        logLine("held %ld\n", steps);
        announced = true;
    }
    if (releases <= nextHold)
        return true;
    ++nextHold;
    announced = false;
    return held(); // two holds at one step
}

void steppedIdle()
{
    if (held()) {
        usleep(1000);
        return;
    }
    ++steps;
    gameIdle();
}

void loggedDisplay()
{
    gameDisplay();
    if (frameLog)
        logLine("frame %ld %ld %08lx\n", steps, numSp, echoDigest(SP, numSp));
}

__attribute__((constructor)) void readSettings()
{
    if (const char* path = std::getenv("SONAR_FRAME_LOG"))
        frameLog = std::fopen(path, "w");
    for (const char* s = std::getenv("SONAR_HOLD_STEPS"); s && *s && holdCount < MAX_HOLDS;) {
        char* next = nullptr;
        holds[holdCount++] = std::strtol(s, &next, 10);
        s = *next == ',' ? next + 1 : next;
    }
    std::signal(SIGUSR1, release);
}

} // namespace

extern "C" void __wrap_glutIdleFunc(void (*func)())
{
    gameIdle = func;
    logLine(func ? "idle ping\n" : "idle off\n", 0);
    __real_glutIdleFunc(func ? steppedIdle : nullptr);
}

extern "C" void __wrap_glutDisplayFunc(void (*func)())
{
    gameDisplay = func;
    __real_glutDisplayFunc(func ? loggedDisplay : nullptr);
}
