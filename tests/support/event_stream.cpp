#include "event_stream.h"

#include "Project.h"
#include "gl_fake.h"
#include "game_support.h"
#include "sonar/sonar.h"
#include "world/world.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

extern "C" int sonarMazeMain(int argc, char** argv);

namespace {

const int MENU_VALUES[] = {1, 2, 0, 3, -1, INT_MAX};
const int SIZES[][2] = {{0, 0}, {1, 1}, {300, 200}, {4096, 4096}, {640, 480}};

int maze1[MAX_POINTS][2], maze2[MAX_POINTS][2];
int maze1Count = 0, maze2Count = 0;

void rememberLayouts()
{
    if (maze1Count != 0)
        return;
    initMap();
    std::memcpy(maze1, points, sizeof points);
    maze1Count = numObj;
    initMap2();
    std::memcpy(maze2, points, sizeof points);
    maze2Count = numObj;
}

int mod20(int v)
{
    return ((v % 20) + 20) % 20;
}

} // namespace

std::string describe(const Event& e)
{
    std::ostringstream out;
    switch (e.kind) {
    case Event::KEY:
        if (e.a > 32 && e.a < 127)
            out << "key '" << static_cast<char>(e.a) << "'";
        else
            out << "key " << e.a;
        break;
    case Event::IDLE: out << "idle"; break;
    case Event::MENU: out << "map menu " << e.a; break;
    case Event::ROOT_MENU: out << "root menu " << e.a; break;
    case Event::RESHAPE: out << "reshape " << e.a << "x" << e.b; break;
    case Event::DISPLAY: out << "display"; break;
    }
    return out.str();
}

Event decodeEvent(std::uint8_t kind, std::uint8_t value)
{
    if (kind < 128) {
        static const char favourites[] = "wasdWASD ";
        const int c = value < 180 ? favourites[value % 9] : value;
        return Event{Event::KEY, c, 0};
    }
    if (kind < 200)
        return Event{Event::IDLE, 0, 0};
    if (kind < 215)
        return value % 8 == 7 ? Event{Event::ROOT_MENU, value, 0} : Event{Event::MENU, MENU_VALUES[value % 6], 0};
    if (kind < 225) {
        const int* size = SIZES[value % 5];
        return Event{Event::RESHAPE, size[0], size[1]};
    }
    return Event{Event::DISPLAY, 0, 0};
}

EventPlayer::EventPlayer()
{
    rememberLayouts();
    resetGame();
    fake::recording = false;
    char name[] = "sonar-maze";
    char* argv[] = {name, nullptr};
    sonarMazeMain(1, argv);
    fake::deliverReshape(640, 480); // GLUT reshapes before the first display
    fake::deliverDisplay();
    redisplaysServed_ = fake::glut.redisplayRequests;
}

void EventPlayer::play(const Event& e)
{
    if (!violation_.empty())
        return;
    const int numSpBefore = numSp;
    const bool pingWasRunning = fake::glut.idle != nullptr;
    switch (e.kind) {
    case Event::KEY: fake::deliverKey(static_cast<unsigned char>(e.a), e.a * 7 % 640, e.a * 3 % 480); break;
    case Event::IDLE:
        if (fake::glut.idle) // GLUT calls idle only while one is registered
            fake::deliverIdle();
        break;
    case Event::MENU:
        fake::glut.menus[0].callback(e.a);
        if (e.a == 1 || e.a == 2) {
            startX_ = e.a == 1 ? 150 : 300;
            startY_ = e.a == 1 ? 150 : 900;
        }
        break;
    case Event::ROOT_MENU: fake::glut.menus[1].callback(e.a); break;
    case Event::RESHAPE: fake::deliverReshape(e.a, e.b); break;
    case Event::DISPLAY: fake::deliverDisplay(); break;
    }
    // All requests made before GLUT serves them lead to one frame.
    if (fake::glut.redisplayRequests != redisplaysServed_) {
        fake::deliverDisplay();
        redisplaysServed_ = fake::glut.redisplayRequests;
    }
    check(e, numSpBefore, pingWasRunning);
}

void EventPlayer::check(const Event& e, int numSpBefore, bool pingWasRunning)
{
    std::ostringstream broke;
    const bool pingRunning = fake::glut.idle != nullptr;
    if (fake::glut.idle != nullptr && fake::glut.idle != &ping)
        broke << "an idle callback other than ping; ";
    if (onWall(playerX, playerY))
        broke << "player on a wall at " << playerX << ", " << playerY << "; ";
    if (!insideOutline(playerX + 0.5, playerY + 0.5))
        broke << "player outside the outline at " << playerX << ", " << playerY << "; ";
    if (mod20(playerX) != mod20(startX_) || mod20(playerY) != mod20(startY_))
        broke << "player off the 20-unit grid of its start; ";
    if (numSp < 0 || numSp > MAX_ECHOES)
        broke << "numSp " << numSp << "; ";
    // Only a ping's start (from a key) or its end empties the store.
    const bool mayEmpty = e.kind == Event::KEY || (pingWasRunning && !pingRunning);
    if (numSp < numSpBefore && !(mayEmpty && numSp == 0))
        broke << "numSp fell from " << numSpBefore << " to " << numSp << "; ";
    if (!(pingRadius >= 0.0f && pingRadius <= 299.5f) || pingRadius * 2.0f != std::floor(pingRadius * 2.0f))
        broke << "pingRadius " << pingRadius << "; ";
    if (!pingRunning && pingRadius != 0.0f)
        broke << "pingRadius " << pingRadius << " with no ping running; ";
    if ((map != 0 && map != 1) || (win != 0 && win != 1))
        broke << "map " << map << " win " << win << "; ";
    const int(*layout)[2] = map == 0 ? maze1 : maze2;
    const int count = map == 0 ? maze1Count : maze2Count;
    if (numObj != count || std::memcmp(points, layout, sizeof(int[2]) * static_cast<size_t>(count)) != 0)
        broke << "the loaded outline is not maze " << map + 1 << "; ";
    pingsEnded += pingWasRunning && !pingRunning ? 1 : 0;
    fullStores += numSp == MAX_ECHOES ? 1 : 0;
    goalsReached += win;
    violation_ = broke.str();
    if (!violation_.empty())
        violation_ = "after " + describe(e) + ": " + violation_;
}

long playBytes(const std::uint8_t* data, std::size_t size, std::string* violation, EventPlayer* reached)
{
    EventPlayer own;
    EventPlayer& player = reached ? *reached : own;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        player.play(decodeEvent(data[i], data[i + 1]));
        if (!player.violation().empty()) {
            if (violation)
                *violation = player.violation();
            return static_cast<long>(i / 2);
        }
    }
    return -1;
}
