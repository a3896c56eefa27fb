// Runs the real game in a private Xvfb and plays it through XTest: keys,
// clicks, the pop-up menu, window resizes and close requests, with the
// window's pixels read back by XGetImage. Its parts: x_session.cpp the
// processes, x_windows.cpp the windows and X's errors, x_input.cpp the input,
// heap_probe_reader.cpp the heap probe.
#pragma once

#include "image.h"

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameSession {
public:
    // The test build with its sanitizers, the release build that ships, or
    // the test build that can hold the game after a number of idle steps
    // (tests/hooks/step_hold.cpp).
    enum Build { SANITIZED, RELEASE, STEPPED };
    // Starts Xvfb and the game, and waits for the first frame; with
    // probeHeap, a preloaded probe publishes the game's live heap bytes.
    // environment: "NAME=value" settings for the game's process.
    explicit GameSession(Build build = SANITIZED, bool probeHeap = false,
                         const std::vector<std::string>& environment = {});
    ~GameSession(); // ends both, as a constructor that fails does

    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Display* display() const { return dpy_; }
    Window window() const { return window_; }

    Image capture() const;
    // Polls the window until the condition holds; false after the timeout.
    // Throws at once when the game has ended or X reports an error on its
    // window, with the exit status and the last lines of the game's stderr.
    bool waitFor(const std::function<bool(const Image&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(120)) const;
    // Waits until two captures a while apart agree and returns the last;
    // throws when the window keeps changing.
    Image settled() const;

    void tap(const std::string& keysym, bool shift = false, bool control = false);
    void type(const std::string& keys); // plain characters: letters, digits, space
    void click(int button, int windowX, int windowY);
    void chooseMapEntry(int entry); // 1 "Map 1", 2 "Map 2"; throws when the menu stays open
    void resize(int width, int height);
    void requestClose();
    // Waits for the game to end; its exit status, or -1 if it did not end in time.
    int waitForExit(std::chrono::milliseconds timeout);
    bool gameRunning() const;
    void signalGame(int signal) const;
    std::string stderrTail(int lines) const; // the last lines the game wrote to stderr
    long residentKiB() const;                // the game's resident memory
    long long liveHeapBytes() const;         // what malloc holds for the game (with probeHeap), or -1
    void killServer();

private:
    void start(Build build, bool probeHeap, const std::vector<std::string>& environment);
    void throwIfGameFailed() const;
    void stop();
    void movePointer(int rootX, int rootY);
    void openHeapProbe();
    void closeHeapProbe();
    std::vector<XWindowAttributes> viewableMenus() const;

    pid_t server_ = -1;
    mutable pid_t game_ = -1;
    mutable int gameStatus_ = -1;
    std::string stderrPath_;
    Display* dpy_ = nullptr;
    Window window_ = 0;
    std::string heapProbePath_;
    const std::int64_t* heapBytes_ = nullptr;
};
