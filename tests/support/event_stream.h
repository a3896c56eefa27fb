// Plays the game through the test seam from a stream of bytes, as GLUT would
// deliver events one at a time, and checks after every event that the game is
// in a state it may be in. The randomized test and the fuzzer share it.
#pragma once

#include "sonar/sonar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct Event {
    enum Kind { KEY, IDLE, MENU, ROOT_MENU, RESHAPE, DISPLAY } kind;
    int a, b;
};

std::string describe(const Event& e);

// Two bytes make one event. Half the keys are W, A, S, D in either case or
// the space bar; the other half may be any character code, 0 to 255.
Event decodeEvent(std::uint8_t kind, std::uint8_t value);
// The two bytes that decode to the event; throws std::invalid_argument for
// an event no bytes decode to (a map menu value or a size outside the tables).
std::array<std::uint8_t, 2> encodeEvent(const Event& e);

class EventPlayer {
public:
    // Starts the game afresh through its main and the first reshape.
    EventPlayer();

    // Delivers one event, then serves any redisplay it asked for with a frame.
    void play(const Event& e);

    // Empty while every invariant holds, otherwise what broke.
    const std::string& violation() const { return violation_; }

    // What the events reached, to show the sequence went somewhere.
    int pingsEnded = 0;
    int fullStores = 0; // events after which all 1000 echoes were stored
    int goalsReached = 0;

private:
    struct Before {
        int numSp, playerX, playerY, win;
        float pingRadius;
        bool pingRunning;
    };
    void check(const Event& e, const Before& before, bool framed);
    void checkEchoes(const Event& e, const Before& before, std::ostream& broke);

    int startX_, startY_; // start of the maze selected last
    int redisplaysServed_ = 0;
    // What each stored echo must be: its brightness, found from the radius it
    // was recorded at and the fade steps since, and the maze it lies in.
    int expectedCount_ = 0;
    float expectedBrightness_[MAX_ECHOES];
    std::string violation_;
};

// Plays a whole byte stream; returns the index of the first event that broke
// an invariant, or -1.
long playBytes(const std::uint8_t* data, std::size_t size, std::string* violation = nullptr,
               EventPlayer* player = nullptr);
