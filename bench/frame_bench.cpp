// The cost of the game's own work in a frame, with GL replaced by the
// recording fake (recording off, so only the game's logic is measured).
#include "bench_scene.h"
#include "gl_fake.h"

#include <benchmark/benchmark.h>

static void frame(benchmark::State& state, Scene scene)
{
    fake::reset();
    fake::recording = false;
    enterScene(scene);
    const float radius = static_cast<float>(state.range(0)) / 2.0f;
    for (auto _ : state)
        frameAt(radius);
    state.counters["echoes"] = numSp;
}
BENCHMARK_CAPTURE(frame, maze1, MAZE1_BUSY)->Arg(0)->Arg(150)->Arg(300)->Arg(450)->Arg(599);
BENCHMARK_CAPTURE(frame, maze2, MAZE2_BUSY)->Arg(0)->Arg(150)->Arg(300)->Arg(450)->Arg(599);

// A whole ping: 600 idle steps with the frame each one asks for.
static void wholePing(benchmark::State& state, Scene scene)
{
    fake::reset();
    fake::recording = false;
    enterScene(scene);
    for (auto _ : state) {
        startPing();
        for (int step = 0; step < 600; ++step) {
            fake::deliverIdle();
            drawMap();
        }
    }
}
BENCHMARK_CAPTURE(wholePing, maze1, MAZE1_BUSY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholePing, maze2, MAZE2_BUSY)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
