// Records the worst frame's GL calls (maze 2, the largest rings of a ping,
// every ring point tested) through the fake, for the real-GL benchmark to
// replay as the floor: the same calls with none of the game's work.
#include "bench_scene.h"
#include "gl_fake.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_capture FILE\n");
        return 2;
    }
    fake::reset();
    fake::recording = false;
    enterScene(MAZE2_BUSY);
    fake::recording = true;
    fake::calls.clear();
    frameAt(299.5f);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    for (const GlCall& c : fake::calls) {
        std::fprintf(out, "%s", c.fn.c_str());
        for (double a : c.args)
            std::fprintf(out, " %.9g", a);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
    std::printf("captured %zu GL calls of the worst frame (%d echoes) into %s\n", fake::calls.size(), numSp, argv[1]);
    return 0;
}
