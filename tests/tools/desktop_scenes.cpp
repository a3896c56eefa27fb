// Plays the desktop game in a private Xvfb and writes what its window shows
// at the moments the browser build is compared with, pixel for pixel:
// - at rest: each maze's first frame, maze 1 three steps right, and the
//   goal reached in maze 1, with
//   the route to it found by the game's own movement rule, and the
//   shortest walk that ends in different places in the two mazes;
// - in motion: the test build held after given idle steps of a ping (see
//   step_hold.cpp), with keys typed at some holds, and every frame's echo
//   store from the ping's start to its end. motion.json lists these scenes
//   for the browser's tests, which play each the same way.
// It also writes where the page's sound is judged (sound-places.json), found
// by the same movement rule, and the fewest moves to each maze's goal by that
// rule (fewest-moves.json), which the players who see or hear are measured
// against.
#include "picture_checks.h"
#include "support/maze_search.h"
#include "support/maze_tables.h"
#include "x_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Hold {
    long step;
    const char* keys; // typed while held, one frame each
};

struct MotionScene {
    const char* name;
    int map;
    const char* before;      // walked before the space press
    std::vector<Hold> holds; // the window is written at each, after its keys
};

// A ping from maze 1's start, held where the store first fills (step 211)
// and one step before the end; one restarted by space; one walked through;
// one in maze 2; one three steps right of the start, as a phone's buttons play it.
const MotionScene MOTION_SCENES[] = {
    {"ping", 1, "", {{1, ""}, {100, ""}, {211, ""}, {400, ""}, {599, ""}}},
    {"restart", 1, "", {{150, " "}, {250, ""}}},
    {"walk", 1, "", {{60, "dd"}, {160, "s"}, {300, ""}}},
    {"maze2", 2, "", {{120, ""}, {300, ""}}},
    {"right3", 1, "ddd", {Hold{300, ""}}},
};

std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int countLines(const std::string& path, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : linesOf(path))
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Polls the log until done() holds; fails with `never` after two minutes, or at once if the game ends.
template <typename Done>
void waitForLog(const GameSession& game, Done done, const std::string& never)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(never);
        if (!game.gameRunning())
            throw std::runtime_error("the game ended; the last of its stderr:" + game.stderrTail(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void waitForLines(const GameSession& game, const std::string& log, const std::string& prefix, int count)
{
    waitForLog(
        game, [&] { return countLines(log, prefix) >= count; },
        "the game never logged \"" + prefix + "\" " + std::to_string(count) + " times");
}

void playMotion(const MotionScene& scene, const std::string& dir)
{
    const std::string log = dir + "/motion-" + scene.name + ".log";
    std::string steps;
    for (const Hold& hold : scene.holds)
        steps += (steps.empty() ? "" : ",") + std::to_string(hold.step);
    GameSession game(GameSession::STEPPED, false, {"SONAR_FRAME_LOG=" + log, "SONAR_HOLD_STEPS=" + steps});
    if (scene.map == 2)
        game.chooseMapEntry(2);
    game.type(scene.before);
    game.settled();
    game.type(" ");
    for (const Hold& hold : scene.holds) {
        waitForLines(game, log, "held " + std::to_string(hold.step), 1);
        // One key at a time: GLUT would merge the redisplays of keys that
        // arrive together into one frame.
        for (const char* key = hold.keys; *key; ++key) {
            const int frames = countLines(log, "frame ");
            game.type(std::string(1, *key));
            waitForLines(game, log, "frame ", frames + 1);
        }
        game.settled().writePpm(dir + "/motion-" + scene.name + "-" + std::to_string(hold.step) + ".ppm");
        game.signalGame(SIGUSR1);
    }
    // The ping's last step removes the idle callback; its frame follows.
    waitForLines(game, log, "idle off", 1);
    waitForLog(
        game, [&] { return linesOf(log).back().rfind("frame ", 0) == 0; },
        std::string(scene.name) + ": no frame after the ping's end");
    // Every frame from the space press to the end of the ping.
    std::ofstream frames(dir + "/motion-" + scene.name + ".frames");
    bool started = false;
    for (const std::string& line : linesOf(log)) {
        started = started || line == "idle ping";
        if (started && line.rfind("frame ", 0) == 0)
            frames << line << '\n';
    }
}

std::string motionJson()
{
    std::ostringstream json;
    json << "[\n";
    for (const MotionScene& scene : MOTION_SCENES) {
        json << (&scene == MOTION_SCENES ? "" : ",\n") << "  {\"name\": \"" << scene.name
             << "\", \"map\": " << scene.map << ", \"before\": \"" << scene.before << "\", \"holds\": [";
        for (const Hold& hold : scene.holds)
            json << (&hold == scene.holds.data() ? "" : ", ") << "{\"step\": " << hold.step << ", \"keys\": \""
                 << hold.keys << "\"}";
        json << "]}";
    }
    json << "\n]\n";
    return json.str();
}

// Maze 1's outline, and where the route to its goal stands one step short,
// for the browser's check that the outline is still hidden there.
std::string maze1Json(const std::string& route)
{
    const MazeTable& maze = MAZE_TABLES[0];
    const Position shortOfGoal = positionAfter(1, route.substr(0, route.size() - 1));
    std::ostringstream json;
    json << "{\"oneStepShort\": [" << shortOfGoal.first << ", " << shortOfGoal.second << "], \"points\": [";
    for (int i = 0; i < maze.count; ++i)
        json << (i ? ", " : "") << "[" << maze.points[i][0] << ", " << maze.points[i][1] << "]";
    json << "]}\n";
    return json.str();
}

// Where the page's sound is judged, in maze 1, each found by the game's own
// movement rule as the place fewest moves from the start that fits:
// - left, right, above, below: the nearest wall lies on that side, 60 to 140
//   pixels away, and no wall elsewhere is within 50 pixels more, so the
//   first echoes of a ping come from that wall alone;
// - refused: a place with a move the walls refuse there;
// - free: the start, with a move it allows.
struct WallPoint {
    int x, y;
    double distance;
};

WallPoint nearestPointOfWall(const MazeTable& maze, int i, Position p)
{
    const int* a = maze.points[i];
    const int* b = maze.points[i + 1];
    const int x = std::clamp(p.first, std::min(a[0], b[0]), std::max(a[0], b[0])); // the walls are level or upright
    const int y = std::clamp(p.second, std::min(a[1], b[1]), std::max(a[1], b[1]));
    return {x, y, std::hypot(x - p.first, y - p.second)};
}

std::string sideOf(int dx, int dy)
{
    if (std::abs(dx) >= 2 * std::abs(dy))
        return dx < 0 ? "left" : "right";
    if (std::abs(dy) >= 2 * std::abs(dx))
        return dy < 0 ? "above" : "below";
    return "";
}

// The side of the place's nearest wall, or "" where it does not stand alone.
std::string loneNearestWallSide(const MazeTable& maze, Position p, WallPoint& nearest)
{
    nearest = nearestPointOfWall(maze, 0, p);
    for (int i = 1; i + 1 < maze.count; ++i) {
        const WallPoint w = nearestPointOfWall(maze, i, p);
        if (w.distance < nearest.distance)
            nearest = w;
    }
    const std::string side = sideOf(nearest.x - p.first, nearest.y - p.second);
    if (side.empty() || nearest.distance < 60 || nearest.distance > 140)
        return "";
    for (int i = 0; i + 1 < maze.count; ++i) {
        const WallPoint w = nearestPointOfWall(maze, i, p);
        if (w.distance < nearest.distance + 50 && sideOf(w.x - p.first, w.y - p.second) != side)
            return "";
    }
    return side;
}

std::string soundPlacesJson(const MazeSearch& search)
{
    std::map<std::string, std::pair<Position, WallPoint>> places;
    std::string refusedKeys, refusedKey;
    int refusedMoves = -1;
    for (const auto& [p, reached] : search.reached) {
        WallPoint wall{};
        const std::string side = loneNearestWallSide(MAZE_TABLES[0], p, wall);
        if (!side.empty() && (!places.count(side) || search.reached.at(places[side].first).moves > reached.moves))
            places[side] = {p, wall};
        if (refusedMoves >= 0 && refusedMoves <= reached.moves)
            continue;
        const std::string route = routeTo(search, p);
        for (const char* key : {"w", "a", "s", "d"})
            if (positionAfter(1, route + key) == p) {
                refusedKeys = route, refusedKey = key, refusedMoves = reached.moves;
                break;
            }
    }
    std::ostringstream json;
    json << "{";
    for (const char* side : {"left", "right", "above", "below"}) {
        if (!places.count(side))
            throw std::runtime_error(std::string("maze 1 has no place whose lone nearest wall is ") + side);
        const auto& [p, wall] = places[side];
        json << "\"" << side << "\": {\"keys\": \"" << routeTo(search, p) << "\", \"player\": [" << p.first << ", "
             << p.second << "], \"wall\": [" << wall.x << ", " << wall.y << "], \"distance\": " << wall.distance
             << "},\n";
    }
    const std::string freeKey = positionAfter(1, "d") != search.start ? "d" : "a";
    json << "\"refused\": {\"keys\": \"" << refusedKeys << "\", \"key\": \"" << refusedKey << "\"},\n"
         << "\"free\": {\"keys\": \"\", \"key\": \"" << freeKey << "\"}}\n";
    return json.str();
}

// The two mazes' starts look alike at rest. The shortest walk from the start
// whose last key moves in one maze and meets a wall in the other tells them
// apart: the browser plays it after a menu choice to see which maze it got.
// positions: where the walk ends in maze 1 and in maze 2, in world terms.
std::string mazesApartJson()
{
    const Position start1 = positionAfter(1, ""), start2 = positionAfter(2, "");
    const auto apart = [&](const std::string& walk) {
        const Position in1 = positionAfter(1, walk), in2 = positionAfter(2, walk);
        return std::make_pair(in1.first - start1.first != in2.first - start2.first ||
                                  in1.second - start1.second != in2.second - start2.second,
                              std::make_pair(in1, in2));
    };
    std::vector<std::string> walks{""};
    std::set<Position> reached{start1}; // in maze 1, where both still agree
    for (std::size_t next = 0; next < walks.size(); ++next) {
        for (const char key : {'w', 'a', 's', 'd'}) {
            const std::string walk = walks[next] + key;
            const auto [differ, at] = apart(walk);
            if (!differ) {
                if (reached.insert(at.first).second)
                    walks.push_back(walk);
                continue;
            }
            std::ostringstream json;
            json << "{\"keys\": \"" << walk << "\", \"positions\": [[" << at.first.first << ", " << at.first.second
                 << "], [" << at.second.first << ", " << at.second.second << "]]}\n";
            return json.str();
        }
    }
    throw std::runtime_error("every walk ends alike in the two mazes");
}

// Each maze's fewest key presses from its start to strictly inside its goal.
std::string fewestMovesJson(const MazeSearch& maze1, const MazeSearch& maze2)
{
    std::ostringstream json;
    json << "{\"maze 1\": {\"moves\": " << maze1.routeToGoal.size() << ", \"route\": \"" << maze1.routeToGoal
         << "\"},\n \"maze 2\": {\"moves\": " << maze2.routeToGoal.size() << ", \"route\": \"" << maze2.routeToGoal
         << "\"}}\n";
    return json.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_scenes OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    const MazeSearch maze1 = searchMaze(1);
    std::ofstream(dir + "/maze1-route.txt") << maze1.routeToGoal << '\n';
    std::ofstream(dir + "/maze1-outline.json") << maze1Json(maze1.routeToGoal);
    std::ofstream(dir + "/sound-places.json") << soundPlacesJson(maze1);
    std::ofstream(dir + "/mazes-apart.json") << mazesApartJson();
    std::ofstream(dir + "/fewest-moves.json") << fewestMovesJson(maze1, searchMaze(2));
    {
        GameSession game(GameSession::RELEASE);
        game.settled().writePpm(dir + "/maze1-start.ppm");
        game.type("ddd");
        game.settled().writePpm(dir + "/maze1-ddd.ppm");
        game.chooseMapEntry(2);
        game.settled().writePpm(dir + "/maze2-start.ppm");
    }
    {
        GameSession game(GameSession::RELEASE);
        game.type(maze1.routeToGoal);
        // A stall on a loaded machine must not give a reference from the middle of the route.
        const Position goal = positionAfter(1, maze1.routeToGoal);
        if (!game.waitFor([&](const Image& img) { return outlineShown(img, goal); }, std::chrono::seconds(120)))
            throw std::runtime_error("the outline never showed at the end of the route to maze 1's goal");
        game.settled().writePpm(dir + "/maze1-goal.ppm");
    }
    for (const MotionScene& scene : MOTION_SCENES)
        playMotion(scene, dir);
    std::ofstream(dir + "/motion.json") << motionJson();
    std::printf("wrote the desktop's scenes at rest and in motion, and the route to maze 1's goal, in %s\n",
                dir.c_str());
    return 0;
}
