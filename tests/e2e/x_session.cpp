// A session's processes: a private Xvfb and the game on it, started, watched
// and ended, with the game's stderr kept for the failure messages.
#include "x_session.h"
#include "support/game_support.h"
#include "x_session_internal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace session {

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Creates the file as well as naming it, so the caller owns it and must unlink it. The pattern has
// to end in six X characters, which mkstemp replaces in place.
std::string temporaryPath(const char* pattern)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + pattern;
    const int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a file in " + path);
    close(fd);
    return path;
}

} // namespace session

using session::Clock;
using session::pause;

namespace {

// Xvfb picks a free display number itself and reports it through a pipe.
pid_t startServer(int& displayNumber)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        // The child keeps only the write end, which stays open across exec so that Xvfb can write
        // its display number to it.
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit ends the child without running the exit handlers
        // and stream flushes it inherited from the test process.
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see end of file
    // when Xvfb dies early.
    close(fds[1]);
    std::string number;
    char ch;
    // Reads up to the newline, so "99" and a newline give display 99; end of file before any digit
    // means that no server came up.
    while (read(fds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    displayNumber = std::stoi(number);
    return pid;
}

pid_t startGame(const std::string& displayName, const char* binary, const std::string& heapProbe,
                const std::vector<std::string>& environment, const std::string& stderrPath)
{
    // The environment is changed in the child only, so the test process and later sessions keep
    // their own.
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        setenv("DISPLAY", displayName.c_str(), 1);
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str())); // the child execs at once, so the string outlives its use
        // The library is preloaded only when there is a file for it to publish into.
        if (!heapProbe.empty()) {
            setenv("LD_PRELOAD", SONAR_HEAP_PROBE_LIBRARY, 1);
            setenv("SONAR_HEAP_PROBE", heapProbe.c_str(), 1);
        }
        // Mesa and the X libraries keep memory to the end; the game itself allocates nothing.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

} // namespace

// C++ runs no destructor for an object whose constructor threw, so the cleanup has to happen here.
GameSession::GameSession(Build build, bool probeHeap, const std::vector<std::string>& environment)
{
    try {
        start(build, probeHeap, environment);
    } catch (...) {
        stop(); // no server or game outlives a session that failed to start
        throw;
    }
}

void GameSession::start(Build build, bool probeHeap, const std::vector<std::string>& environment)
{
    int number = 0;
    server_ = startServer(number);
    const std::string displayName = ":" + std::to_string(number);
    // The server may not accept connections yet, so opening is retried up to 100 times, 50 ms
    // apart, about five seconds.
    for (int tries = 0; !dpy_ && tries < 100; ++tries) {
        dpy_ = XOpenDisplay(displayName.c_str());
        if (!dpy_)
            pause(50);
    }
    if (!dpy_)
        throw std::runtime_error("cannot open " + displayName);
    session::watchWindowErrors(0);

    // Comes before the game is started, as the probe's path is part of its environment.
    if (probeHeap)
        openHeapProbe();
    const char* binary = build == RELEASE   ? SONAR_MAZE_RELEASE_BINARY
                         : build == STEPPED ? SONAR_MAZE_STEPPED_BINARY
                                            : SONAR_MAZE_BINARY;
    if (access(binary, X_OK) != 0)
        throw std::runtime_error(std::string("no game binary at ") + binary);
    stderrPath_ = session::temporaryPath("sonar-stderr-XXXXXX");
    game_ = startGame(displayName, binary, heapProbePath_, environment, stderrPath_);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!window_ && Clock::now() < deadline) {
        // Checked on every pass, so a game that dies at startup is reported at once with its
        // stderr instead of after the full 30 seconds.
        throwIfGameFailed();
        for (Window w : session::topLevelWindows(dpy_))
            if (session::nameOf(dpy_, w) == GAME_WINDOW_TITLE)
                window_ = w;
        if (!window_)
            pause(50);
    }
    if (!window_)
        throw std::runtime_error("the game's window did not appear");
    // A window can exist before anything is drawn in it. The green pixel at the centre, where the
    // player is drawn, shows that a frame has arrived.
    if (!waitFor([](const Image& img) { return img.width == 640 && img.at(320, 240) == GREEN; },
                 std::chrono::seconds(30)))
        throw std::runtime_error("the game's first frame did not appear");
    session::watchWindowErrors(window_); // before it is mapped, reading it is an error by design
    int x, y;
    Window child;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    movePointer(x + 600, y + 450); // keys go to the window under the pointer
}

GameSession::~GameSession()
{
    stop();
}

// Each step tests its own member and resets it, so this works after a partial start, after
// killServer and when called twice. The game goes before the display and the server it depends on.
void GameSession::stop()
{
    closeHeapProbe();
    if (gameRunning()) {
        kill(game_, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(game_, nullptr, 0);
        game_ = -1;
    }
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
    session::watchWindowErrors(0);
    if (!stderrPath_.empty())
        unlink(stderrPath_.c_str());
    stderrPath_.clear();
    if (server_ > 0) {
        // SIGTERM, unlike SIGKILL, lets Xvfb remove its lock file and socket.
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    server_ = -1;
}

std::string GameSession::stderrTail(int lines) const
{
    std::ifstream in(stderrPath_);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(line);
        // Keeps a sliding window of the newest lines: with lines = 2, reading a, b, c leaves b and
        // c.
        if (static_cast<int>(kept.size()) > lines)
            kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& line : kept)
        text += "\n  " + line;
    return text.empty() ? " (nothing)" : text;
}

void GameSession::throwIfGameFailed() const
{
    if (!gameRunning())
        throw std::runtime_error("the game ended with status " + std::to_string(gameStatus_) +
                                 "; the last of its stderr:" + stderrTail(10));
    if (!session::windowError().empty()) {
        pause(200); // a game that is ending takes its window with it: say that rather than the X error
        // The game is known to have ended here, so the inner call takes the first branch and
        // throws with the exit status.
        if (!gameRunning())
            throwIfGameFailed();
        throw std::runtime_error("X reported an error on the game's window: " + session::windowError() +
                                 "; the last of the game's stderr:" + stderrTail(10));
    }
}

void GameSession::signalGame(int signal) const
{
    // kill treats 0 and -1 as groups of processes, so a game that is not running must not get this
    // far.
    if (game_ > 0)
        kill(game_, signal);
}

// Also collects the game's exit. The first call after the end stores the status and sets game_ to
// -1; later calls return false without waiting on a process id the system may have reused.
bool GameSession::gameRunning() const
{
    if (game_ <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(game_, &status, WNOHANG);
    // With WNOHANG, 0 means the child exists and has not ended.
    if (r == 0)
        return true;
    if (r == game_)
        gameStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    game_ = -1;
    return false;
}

int GameSession::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (gameRunning() && Clock::now() < deadline)
        pause(20);
    // Asks once more after the deadline, so an exit during the last pause still counts. A result
    // of -1 means the game is still running.
    return gameRunning() ? -1 : gameStatus_;
}

// Gives -1 when the game has ended, since no status file can then be opened, or when the file has
// no VmRSS line.
long GameSession::residentKiB() const
{
    std::FILE* status = std::fopen(("/proc/" + std::to_string(game_) + "/status").c_str(), "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Expects an open display and a running server. The test's own connection is closed first, because
// Xlib by default ends the process that finds its connection broken. Clearing both members makes
// stop skip them.
void GameSession::killServer()
{
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}
