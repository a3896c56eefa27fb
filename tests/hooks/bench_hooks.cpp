// What the browser benchmark calls in the page: the worst frame and a whole
// ping, as the desktop's benchmark times them, with the GPU waited for.
#include "bench_scene.h"

#include <GL/gl.h>
#include <emscripten.h>

extern "C" {

EMSCRIPTEN_KEEPALIVE double benchWorstFrameMs(int times)
{
    enterScene(MAZE2_BUSY);
    const double start = emscripten_get_now();
    for (int i = 0; i < times; ++i) {
        frameAt(299.5f);
        glFinish();
    }
    return (emscripten_get_now() - start) / times;
}

// 600 steps back to back, a frame each; the page's own timers play no part.
EMSCRIPTEN_KEEPALIVE double benchWholePingSeconds()
{
    enterScene(MAZE2_BUSY);
    const double start = emscripten_get_now();
    startPing();
    for (int step = 0; step < 600; ++step) {
        ping();
        drawMap();
        glFinish();
    }
    return (emscripten_get_now() - start) / 1000;
}

EMSCRIPTEN_KEEPALIVE float benchPingRadius()
{
    return pingRadius;
}
}
