// Writes the README's pictures from the real game: the start, a ping in
// flight, and the outline revealed at the goal.
#include "support/maze_search.h"
#include "x_session.h"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

static bool showsRingsAndEchoes(const Image& img)
{
    const int echoes = img.count([](Rgb p) { return p.r == 0 && p.b == 0 && p.g > 0 && p.g < 255; });
    return echoes > 400 && img.count([](Rgb p) { return p == RING_BLUE; }) > 1000;
}

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : "docs";
    const std::string route = searchMaze(1).routeToGoal;
    {
        GameSession game;
        game.settled().writePng(dir + "/start.png");
        game.type(route.substr(0, 60)); // into the maze, with walls on every side
        game.settled();
        game.type(" ");
        if (!game.waitFor(showsRingsAndEchoes, 120s)) {
            std::fprintf(stderr, "screenshots: the ping never showed rings and echoes\n");
            return 1;
        }
        game.capture().writePng(dir + "/ping.png");
    }
    {
        GameSession game;
        game.type(route);
        game.settled().writePng(dir + "/goal.png");
    }
    std::printf("wrote %s/start.png, %s/ping.png and %s/goal.png\n", dir.c_str(), dir.c_str(), dir.c_str());
    return 0;
}
