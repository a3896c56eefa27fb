// The worst frame drawn by the game with real GL, against its floor: the same
// call stream replayed with no game logic. Both are timed to completion with
// glFinish (here only; the game never waits for the GPU). Also times a whole
// ping and the game's CPU use at rest. Run under an X server (make bench
// starts Xvfb).
#include "bench_scene.h"

#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum Op { CLEAR, POINT_SIZE, COLOR, BEGIN, END, VERTEX_I, VERTEX_F, FLUSH };

// Arguments are all kept as float: the clear mask and primitive codes are integers small enough
// for a float to hold exactly, so replay can cast them back. Arguments a call lacks stay 0.
struct Call {
    Op op;
    float a, b, c;
};

std::vector<Call> loadCalls(const char* path)
{
    std::ifstream in(path);
    std::vector<Call> calls;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string fn;
        float a = 0, b = 0, c = 0;
        // A line with fewer than three numbers, such as a bare glEnd, fails the later extractions
        // and leaves those values at 0.
        words >> fn >> a >> b >> c;
        static const std::pair<const char*, Op> ops[] = {
            {"glClear", CLEAR}, {"glPointSize", POINT_SIZE}, {"glColor3f", COLOR},     {"glBegin", BEGIN},
            {"glEnd", END},     {"glVertex2i", VERTEX_I},    {"glVertex2f", VERTEX_F}, {"glFlush", FLUSH}};
        // A function name missing from the table is dropped silently, so a new GL call in the
        // game's frame needs an entry in Op, here and in replay, or the floor comes out too cheap.
        for (const auto& [name, op] : ops)
            if (fn == name)
                calls.push_back(Call{op, a, b, c});
    }
    return calls;
}

void replay(const std::vector<Call>& calls)
{
    for (const Call& c : calls) {
        switch (c.op) {
        case CLEAR: glClear(static_cast<GLbitfield>(c.a)); break;
        case POINT_SIZE: glPointSize(c.a); break;
        case COLOR: glColor3f(c.a, c.b, c.c); break;
        case BEGIN: glBegin(static_cast<GLenum>(c.a)); break;
        case END: glEnd(); break;
        case VERTEX_I: glVertex2i(static_cast<GLint>(c.a), static_cast<GLint>(c.b)); break;
        case VERTEX_F: glVertex2f(c.a, c.b); break;
        case FLUSH: glFlush(); break;
        }
    }
}

using Clock = std::chrono::steady_clock;

// The glFinish is inside the loop, so each draw's GPU work is complete before the next one begins
// and the average covers finished frames.
template <typename F>
double secondsPer(int times, F&& draw)
{
    const auto start = Clock::now();
    for (int i = 0; i < times; ++i) {
        draw();
        glFinish();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / times;
}

// Takes its own copy because sorting reorders it. The list must not be empty; for an even count
// this is the upper middle value, index 20 of 40.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field of the stat line is the command name in parentheses, which may itself
    // contain spaces, so parsing resumes after the last closing one, at field 3. Skipping 11
    // fields (3 to 13) leaves utime and stime, counted in clock ticks.
    std::istringstream fields(s.substr(s.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void cpuAtRest()
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(SONAR_MAZE_BINARY, SONAR_MAZE_BINARY, static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it shares by copy with the benchmark.
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // start-up and first frames
    const double before = cpuSecondsOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double after = cpuSecondsOf(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("game at rest: %.3f s of CPU in 2 s\n", after - before);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gl_bench CALLS-FILE\n");
        return 2;
    }
    const std::vector<Call> floor = loadCalls(argv[1]);
    // GLUT is told of the program name alone, so it does not try to interpret the calls file
    // argument.
    int glutArgc = 1;
    glutInit(&glutArgc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(640, 480);
    glutCreateWindow("sonar-maze benchmark");
    init();
    // No reshape callback is registered here and the main loop never runs, so the viewport is set
    // by hand.
    glViewport(0, 0, 640, 480);
    enterScene(MAZE2_BUSY);

    std::vector<double> frames, floors;
    for (int round = 0; round < 40; ++round) { // interleaved, so drift hits both alike
        frames.push_back(secondsPer(20, [] { frameAt(299.5f); }));
        floors.push_back(secondsPer(20, [&] { replay(floor); }));
    }
    const double frame = median(frames), base = median(floors);
    std::printf("worst frame (maze 2, radius 299.5, %zu GL calls): %.3f ms\n", floor.size(), frame * 1e3);
    std::printf("its GL floor, replayed:                          %.3f ms\n", base * 1e3);
    std::printf("frame / floor: %.3f\n", frame / base);

    enterScene(MAZE2_BUSY);
    const auto start = Clock::now();
    startPing();
    for (int step = 0; step < 600; ++step) {
        // The idle callback that startPing registers is never delivered without the main loop, so
        // ping is called directly. After 600 steps of 0.5 the radius reaches 300 and resets, so
        // the last frame has no rings.
        ping();
        drawMap();
        glFinish();
    }
    std::printf("one whole ping (600 steps, a frame each, maze 2): %.2f s\n",
                std::chrono::duration<double>(Clock::now() - start).count());
    cpuAtRest();
    return 0;
}
