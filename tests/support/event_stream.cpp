/*
 * Turns byte pairs into events, delivers them to the game through the fake GLUT, and compares the
 * game's globals with a separately kept model after each one. playBytes decodes two bytes at a
 * time and hands the event to play, which notes the state, calls the callback, draws a frame if
 * one was requested and lets check compare before with after. The expected echo count and
 * brightness carry over from event to event, so events must reach the game through play. The first
 * broken rule stops a player for good. The game's state is global, so two players cannot run side
 * by side.
 */
#include "event_stream.h"

#include "Project.h"
#include "game_support.h"
#include "gl_fake.h"
#include "maze_tables.h"
#include "sonar/sonar.h"
#include "world/world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// The bytes' ranges of each kind of event, and the values they choose from.
constexpr std::uint8_t FAVOURITE_KEYS = 0, ANY_KEY = 64, IDLE_STEP = 128, MENU_CHOICE = 200, RESHAPE_TO = 215,
                       REDISPLAY = 225;
const char FAVOURITES[] = "wasdWASD ";
// The bytes carry positions in this table, so a new order changes what a given byte pair plays.
const int MENU_VALUES[] = {1, 2, 0, 3, -1, INT_MAX};
const int SIZES[][2] = {{0, 0}, {1, 1}, {300, 200}, {4096, 4096}, {640, 480}};

// Where a value is in its table, or -1.
int menuIndex(int value)
{
    for (int i = 0; i < static_cast<int>(std::size(MENU_VALUES)); ++i)
        if (MENU_VALUES[i] == value)
            return i;
    return -1;
}

int sizeIndex(int width, int height)
{
    for (int i = 0; i < static_cast<int>(std::size(SIZES)); ++i)
        if (SIZES[i][0] == width && SIZES[i][1] == height)
            return i;
    return -1;
}

int mod20(int v)
{
    // The % operator keeps the sign of its left side: -30 % 20 is -10, and adding 20 gives 10, the
    // same remainder as 150 has.
    return ((v % 20) + 20) % 20;
}

bool isMove(int c)
{
    return c == 'w' || c == 'W' || c == 's' || c == 'S' || c == 'a' || c == 'A' || c == 'd' || c == 'D';
}

// Where a move of this key would take the player, from (x, y).
std::pair<int, int> stepOf(int c, int x, int y)
{
    // Setting bit 0x20 folds upper case to lower. The caller checks isMove first, so the default
    // stands for D alone.
    switch (c | 0x20) {
    case 'w': return {x, y - 20};
    case 's': return {x, y + 20};
    case 'a': return {x - 20, y};
    default: return {x + 20, y};
    }
}

float fadedOnce(float brightness)
{
    // Subtracts in double and rounds to float, because checkEchoes compares the result exactly. A
    // value of 0.001 goes to about -0.001 and then stays there.
    return brightness >= 0.0f ? static_cast<float>(static_cast<double>(brightness) - 0.002) : brightness;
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
    if (kind < ANY_KEY)
        return Event{Event::KEY, FAVOURITES[value % 9], 0};
    if (kind < IDLE_STEP)
        return Event{Event::KEY, value, 0};
    if (kind < MENU_CHOICE)
        return Event{Event::IDLE, 0, 0};
    // A menu table position, 0 to 5, never leaves remainder 7, so encodeEvent can write either
    // kind without a clash: 7 is root menu 7, while 8 is map menu value 0.
    if (kind < RESHAPE_TO)
        return value % 8 == 7 ? Event{Event::ROOT_MENU, value, 0} : Event{Event::MENU, MENU_VALUES[value % 6], 0};
    if (kind < REDISPLAY) {
        const int* size = SIZES[value % 5];
        return Event{Event::RESHAPE, size[0], size[1]};
    }
    return Event{Event::DISPLAY, 0, 0};
}

std::array<std::uint8_t, 2> encodeEvent(const Event& e)
{
    // The table lookups report a missing value as -1, which lands here and throws, as does a key
    // above 255.
    const auto byte = [&](std::uint8_t kind, int value) {
        if (value < 0 || value > 255)
            throw std::invalid_argument("no bytes decode to " + describe(e));
        return std::array<std::uint8_t, 2>{kind, static_cast<std::uint8_t>(value)};
    };
    switch (e.kind) {
    case Event::KEY: {
        // strchr also matches the closing NUL, so key 0 would get position 9 and decode as 'w'. It
        // also narrows to char, so 256 + 'w' would match. The range test prevents both.
        const char* favourite = e.a > 0 && e.a < 256 ? std::strchr(FAVOURITES, e.a) : nullptr;
        return favourite ? byte(FAVOURITE_KEYS, static_cast<int>(favourite - FAVOURITES)) : byte(ANY_KEY, e.a);
    }
    case Event::IDLE: return byte(IDLE_STEP, 0);
    case Event::MENU: return byte(MENU_CHOICE, menuIndex(e.a));
    case Event::ROOT_MENU: return byte(MENU_CHOICE, e.a % 8 == 7 ? e.a : -1);
    case Event::RESHAPE: return byte(RESHAPE_TO, sizeIndex(e.a, e.b));
    case Event::DISPLAY: return byte(REDISPLAY, 0);
    }
    return byte(REDISPLAY, -1);
}

EventPlayer::EventPlayer()
{
    resetGame();
    fake::recording = false;
    char name[] = "sonar-maze";
    char* argv[] = {name, nullptr};
    sonarMazeMain(1, argv);
    fake::deliverReshape(640, 480); // GLUT reshapes before the first display
    fake::deliverDisplay();
    // The display just delivered answers the requests made during start-up, so the first event is
    // not charged with them.
    redisplaysServed_ = fake::glut.redisplayRequests;
    startX_ = playerX;
    startY_ = playerY;
}

void EventPlayer::play(const Event& e)
{
    if (!violation_.empty())
        return;
    const Before before{numSp, playerX, playerY, win, pingRadius, fake::glut.idle != nullptr};
    switch (e.kind) {
    case Event::KEY: fake::deliverKey(static_cast<unsigned char>(e.a), e.a * 7 % 640, e.a * 3 % 480); break;
    case Event::IDLE:
        if (fake::glut.idle) // GLUT calls idle only while one is registered
            fake::deliverIdle();
        break;
    case Event::MENU:
        fake::glut.menus[0].callback(e.a);
        for (const MazeTable& maze : MAZE_TABLES)
            if (e.a == maze.menuValue) {
                startX_ = maze.startX;
                startY_ = maze.startY;
            }
        break;
    case Event::ROOT_MENU: fake::glut.menus[1].callback(e.a); break;
    case Event::RESHAPE: fake::deliverReshape(e.a, e.b); break;
    case Event::DISPLAY: fake::deliverDisplay(); break;
    }
    // All requests made before GLUT serves them lead to one frame.
    bool framed = e.kind == Event::RESHAPE || e.kind == Event::DISPLAY;
    if (fake::glut.redisplayRequests != redisplaysServed_) {
        fake::deliverDisplay();
        // Read after the frame, so a request made while drawing counts as served and cannot cause
        // another frame on the next event.
        redisplaysServed_ = fake::glut.redisplayRequests;
        framed = true;
    }
    check(e, before, framed);
}

// Only a ping's start or its end empties the store; an idle step fades every
// echo once; the frames append echoes that lie on a wall of the maze loaded
// then, as bright as the radius they were found at gives.
void EventPlayer::checkEchoes(const Event& e, const Before& before, std::ostream& broke)
{
    const bool pingRunning = fake::glut.idle != nullptr;
    // A move that leaves the player in place was blocked, and a blocked move sends a ping just as
    // the space bar does.
    const bool keyStartsPing =
        e.kind == Event::KEY && (e.a == ' ' || (isMove(e.a) && playerX == before.playerX && playerY == before.playerY));
    if (keyStartsPing || (e.kind == Event::IDLE && before.pingRunning && !pingRunning))
        expectedCount_ = 0;
    else if (e.kind == Event::IDLE && before.pingRunning)
        for (int i = 0; i < expectedCount_; ++i)
            expectedBrightness_[i] = fadedOnce(expectedBrightness_[i]);
    if (numSp < expectedCount_) {
        broke << "the echo store fell from " << before.numSp << " to " << numSp << "; ";
        expectedCount_ = numSp;
    }
    const MazeTable& maze = MAZE_TABLES[map == 0 ? 0 : 1];
    int offWalls = 0;
    // Everything from the expected count up was added during this event. Only the first echo off
    // the walls is reported, and each new one is expected at radius / 150, so 75 gives 0.5.
    for (int i = expectedCount_; i < numSp && i < MAX_ECHOES; ++i) {
        if (!onWallOf(maze.points, maze.count, SP[i].x, SP[i].y) && offWalls++ == 0)
            broke << "echo " << i << " at " << SP[i].x << ", " << SP[i].y << " is on no wall; ";
        expectedBrightness_[i] = pingRadius / 150.0f;
    }
    expectedCount_ = std::max(0, std::min(numSp, MAX_ECHOES));
    for (int i = 0; i < expectedCount_; ++i)
        if (SP[i].brightness != expectedBrightness_[i]) {
            broke << "echo " << i << " has brightness " << SP[i].brightness << ", not " << expectedBrightness_[i]
                  << "; ";
            break;
        }
}

void EventPlayer::check(const Event& e, const Before& before, bool framed)
{
    std::ostringstream broke;
    const bool pingRunning = fake::glut.idle != nullptr;
    if (fake::glut.idle != nullptr && fake::glut.idle != &ping)
        broke << "an idle callback other than ping; ";
    if (onWall(playerX, playerY))
        broke << "player on a wall at " << playerX << ", " << playerY << "; ";
    // Half a unit keeps the tested point off the integer coordinates of the walls, where a ray
    // test is ambiguous.
    if (!insideOutline(playerX + 0.5, playerY + 0.5))
        broke << "player outside the outline at " << playerX << ", " << playerY << "; ";
    // Steps are 20 units, so 150 may become 170 or 130 but the remainder stays 10.
    if (mod20(playerX) != mod20(startX_) || mod20(playerY) != mod20(startY_))
        broke << "player off the 20-unit grid of its start; ";
    if (e.kind == Event::KEY) {
        const bool stayed = playerX == before.playerX && playerY == before.playerY;
        const bool pinged = pingRunning && pingRadius == 0.0f;
        if (isMove(e.a) &&
            !(stayed ? pinged : std::make_pair(playerX, playerY) == stepOf(e.a, before.playerX, before.playerY)))
            broke << "a move neither took one step nor sent a ping; ";
        if (e.a == ' ' && !(stayed && pinged))
            broke << "the space bar moved or sent no ping; ";
        if (!isMove(e.a) && e.a != ' ' &&
            (!stayed || pingRunning != before.pingRunning || pingRadius != before.pingRadius))
            broke << "a key that does nothing changed the game; ";
    }
    if (numSp < 0 || numSp > MAX_ECHOES)
        broke << "numSp " << numSp << "; ";
    checkEchoes(e, before, broke);
    // Written as a negated range so that NaN fails too. The radius must be a multiple of a half:
    // 7.5 doubles to 15, a whole number, while 7.3 would be reported.
    if (!(pingRadius >= 0.0f && pingRadius <= 299.5f) || pingRadius * 2.0f != std::floor(pingRadius * 2.0f))
        broke << "pingRadius " << pingRadius << "; ";
    if (!pingRunning && pingRadius != 0.0f)
        broke << "pingRadius " << pingRadius << " with no ping running; ";
    if ((map != 0 && map != 1) || (win != 0 && win != 1))
        broke << "map " << map << " win " << win << "; ";
    const MazeTable& maze = MAZE_TABLES[map == 0 ? 0 : 1];
    if (numObj != maze.count || std::memcmp(points, maze.points, sizeof(int[2]) * static_cast<size_t>(maze.count)) != 0)
        broke << "the loaded outline is not maze " << map + 1 << " as designed; ";
    // The goal flag: set by a frame that finds the player strictly inside,
    // cleared by a maze selection alone.
    const bool selected = e.kind == Event::MENU && (e.a == 1 || e.a == 2);
    const bool inGoal = maze.goal[0][0] < playerX && playerX < maze.goal[1][0] && maze.goal[0][1] < playerY &&
                        playerY < maze.goal[1][1];
    // A win carries over unless this event selected a maze, and a frame drawn with the player in
    // the goal sets it. Being in the goal without a frame changes nothing.
    const int expectedWin = ((before.win == 1 && !selected) || (framed && inGoal)) ? 1 : 0;
    if (win != expectedWin)
        broke << "win " << win << " where " << expectedWin << " was due; ";
    pingsEnded += before.pingRunning && !pingRunning ? 1 : 0;
    fullStores += numSp == MAX_ECHOES ? 1 : 0;
    // Counts events after which win is up, not arrivals: staying won for three events adds three.
    goalsReached += win;
    violation_ = broke.str();
    if (!violation_.empty())
        violation_ = "after " + describe(e) + ": " + violation_;
}

long playBytes(const std::uint8_t* data, std::size_t size, std::string* violation, EventPlayer* reached)
{
    // Constructing own restarts the game even when a player is passed in, so that player must
    // still match a fresh start.
    EventPlayer own;
    EventPlayer& player = reached ? *reached : own;
    // An odd last byte is ignored. Event 3 is read from bytes 6 and 7, so a break there returns 3.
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
