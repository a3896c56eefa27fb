// Plays the desktop game in a private Xvfb and writes what its window shows
// at the quiet moments the browser build is compared with, pixel for pixel:
// each maze's first frame and the goal reached in maze 1. Also writes the
// route to that goal, found with the game's own movement rule.
#include "support/maze_search.h"
#include "x_session.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_scenes OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::string route = searchMaze(1).routeToGoal;
    std::ofstream(dir + "/maze1-route.txt") << route << '\n';
    {
        GameSession game(GameSession::RELEASE);
        game.settled().writePpm(dir + "/maze1-start.ppm");
        game.chooseMapEntry(2);
        game.settled().writePpm(dir + "/maze2-start.ppm");
    }
    {
        GameSession game(GameSession::RELEASE);
        game.type(route);
        game.settled().writePpm(dir + "/maze1-goal.ppm");
    }
    std::printf("wrote the desktop's scenes and the route to maze 1's goal in %s\n", dir.c_str());
    return 0;
}
