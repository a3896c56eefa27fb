#include "x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/wait.h>

namespace {

const char TITLE[] = "Final Project (by Brisko)";
using Clock = std::chrono::steady_clock;

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Xvfb picks a free display number itself and reports it through a pipe.
pid_t startServer(int& displayNumber)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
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
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        setenv("DISPLAY", displayName.c_str(), 1);
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str())); // the child execs at once, so the string outlives its use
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

std::string nameOf(Display* dpy, Window w)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(dpy, w, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

std::vector<Window> topLevelWindows(Display* dpy)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

// Windows come and go while we look at them, so errors on other windows are
// expected; an error on the game's own window is recorded, and fails the wait.
Window watchedWindow = 0;
std::string windowXError;

int recordXError(Display* dpy, XErrorEvent* error)
{
    if (watchedWindow != 0 && error->resourceid == watchedWindow && windowXError.empty()) {
        char text[256];
        XGetErrorText(dpy, error->error_code, text, sizeof text);
        windowXError = std::string(text) + " (request " + std::to_string(error->request_code) + ")";
    }
    return 0;
}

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

} // namespace

int Image::count(const std::function<bool(Rgb)>& match) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += match(p) ? 1 : 0;
    return n;
}

void Image::writePng(const std::string& path) const
{
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const Rgb& p : pixels) {
        rgb.push_back(static_cast<unsigned char>(p.r));
        rgb.push_back(static_cast<unsigned char>(p.g));
        rgb.push_back(static_cast<unsigned char>(p.b));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

// Plain PPM, which a test in another language reads in a few lines.
void Image::writePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (const Rgb& p : pixels)
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool isPlayerPixel(int x, int y)
{
    return 311 <= x && x <= 329 && 231 <= y && y <= 249;
}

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
    for (int tries = 0; !dpy_ && tries < 100; ++tries) {
        dpy_ = XOpenDisplay(displayName.c_str());
        if (!dpy_)
            pause(50);
    }
    if (!dpy_)
        throw std::runtime_error("cannot open " + displayName);
    watchedWindow = 0;
    windowXError.clear();
    XSetErrorHandler(recordXError);

    if (probeHeap)
        openHeapProbe();
    const char* binary = build == RELEASE   ? SONAR_MAZE_RELEASE_BINARY
                         : build == STEPPED ? SONAR_MAZE_STEPPED_BINARY
                                            : SONAR_MAZE_BINARY;
    if (access(binary, X_OK) != 0)
        throw std::runtime_error(std::string("no game binary at ") + binary);
    stderrPath_ = temporaryPath("sonar-stderr-XXXXXX");
    game_ = startGame(displayName, binary, heapProbePath_, environment, stderrPath_);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!window_ && Clock::now() < deadline) {
        throwIfGameFailed();
        for (Window w : topLevelWindows(dpy_))
            if (nameOf(dpy_, w) == TITLE)
                window_ = w;
        if (!window_)
            pause(50);
    }
    if (!window_)
        throw std::runtime_error("the game's window did not appear");
    if (!waitFor([](const Image& img) { return img.width == 640 && img.at(320, 240) == GREEN; },
                 std::chrono::seconds(30)))
        throw std::runtime_error("the game's first frame did not appear");
    watchedWindow = window_; // before it is mapped, reading it is an error by design
    int x, y;
    Window child;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    movePointer(x + 600, y + 450); // keys go to the window under the pointer
}

// The game's probe publishes its live heap bytes into this shared word.
void GameSession::openHeapProbe()
{
    heapProbePath_ = temporaryPath("sonar-heap-XXXXXX");
    const int fd = open(heapProbePath_.c_str(), O_RDWR);
    if (fd < 0)
        throw std::runtime_error("cannot open the heap probe's file " + heapProbePath_);
    void* shared = MAP_FAILED;
    if (ftruncate(fd, sizeof(std::int64_t)) == 0)
        shared = mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED)
        throw std::runtime_error("cannot map the heap probe's file");
    heapBytes_ = static_cast<const std::int64_t*>(shared);
}

long long GameSession::liveHeapBytes() const
{
    if (!heapBytes_)
        return -1;
    pause(100); // the probe publishes every 20 ms
    return __atomic_load_n(heapBytes_, __ATOMIC_ACQUIRE);
}

GameSession::~GameSession()
{
    stop();
}

void GameSession::stop()
{
    if (heapBytes_)
        munmap(const_cast<std::int64_t*>(heapBytes_), sizeof(std::int64_t));
    heapBytes_ = nullptr;
    if (!heapProbePath_.empty())
        unlink(heapProbePath_.c_str());
    heapProbePath_.clear();
    if (gameRunning()) {
        kill(game_, SIGKILL);
        waitpid(game_, nullptr, 0);
        game_ = -1;
    }
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
    watchedWindow = 0;
    if (!stderrPath_.empty())
        unlink(stderrPath_.c_str());
    stderrPath_.clear();
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    server_ = -1;
}

Image GameSession::capture() const
{
    XWindowAttributes attrs;
    XGetWindowAttributes(dpy_, window_, &attrs);
    Image img;
    XImage* x = XGetImage(dpy_, window_, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!x)
        return img;
    img.width = attrs.width;
    img.height = attrs.height;
    img.pixels.reserve(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int xx = 0; xx < img.width; ++xx) {
            const unsigned long p = XGetPixel(x, xx, y);
            img.pixels.push_back(Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
        }
    XDestroyImage(x);
    return img;
}

std::string GameSession::stderrTail(int lines) const
{
    std::ifstream in(stderrPath_);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(line);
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
    if (!windowXError.empty()) {
        pause(200); // a game that is ending takes its window with it: say that rather than the X error
        if (!gameRunning())
            throwIfGameFailed();
        throw std::runtime_error("X reported an error on the game's window: " + windowXError +
                                 "; the last of the game's stderr:" + stderrTail(10));
    }
}

bool GameSession::waitFor(const std::function<bool(const Image&)>& condition, std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    do {
        throwIfGameFailed();
        const Image img = capture();
        if (img.width > 0 && condition(img))
            return true;
        pause(40);
    } while (Clock::now() < deadline);
    return false;
}

Image GameSession::settled() const
{
    throwIfGameFailed();
    Image last = capture();
    for (int tries = 0; tries < 200; ++tries) {
        pause(150);
        throwIfGameFailed();
        Image next = capture();
        if (next == last)
            return next;
        last = std::move(next);
    }
    throw std::runtime_error("the window kept changing for 30 s: no settled picture");
}

void GameSession::tap(const std::string& keysym, bool shift, bool control)
{
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str()));
    if (code == 0)
        throw std::invalid_argument("no key for " + keysym);
    const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
    const KeyCode controlCode = XKeysymToKeycode(dpy_, XK_Control_L);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftCode, True, 0);
    if (control)
        XTestFakeKeyEvent(dpy_, controlCode, True, 0);
    XTestFakeKeyEvent(dpy_, code, True, 0);
    XTestFakeKeyEvent(dpy_, code, False, 0);
    if (control)
        XTestFakeKeyEvent(dpy_, controlCode, False, 0);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftCode, False, 0);
    XFlush(dpy_);
}

void GameSession::type(const std::string& keys)
{
    for (char c : keys) {
        if (c == ' ')
            tap("space");
        else if (c >= 'A' && c <= 'Z')
            tap(std::string(1, static_cast<char>(c - 'A' + 'a')), true);
        else
            tap(std::string(1, c));
    }
}

void GameSession::movePointer(int rootX, int rootY)
{
    XTestFakeMotionEvent(dpy_, -1, rootX, rootY, 0);
    XFlush(dpy_);
}

void GameSession::click(int button, int windowX, int windowY)
{
    int x, y;
    Window child;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), windowX, windowY, &x, &y, &child);
    movePointer(x, y);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, 0);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, 0);
    XFlush(dpy_);
}

std::vector<XWindowAttributes> GameSession::viewableMenus() const
{
    std::vector<XWindowAttributes> menus;
    for (Window w : topLevelWindows(dpy_)) {
        XWindowAttributes a;
        if (nameOf(dpy_, w) == "freeglut menu" && XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable)
            menus.push_back(a);
    }
    return menus;
}

// Press and release the right button where no entry is, glide along the root
// entry into the map sub-menu, then click the wanted entry with the left button.
void GameSession::chooseMapEntry(int entry)
{
    int x, y;
    Window child;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 200, 150, &x, &y, &child);
    movePointer(x, y);
    XTestFakeButtonEvent(dpy_, 3, True, 0);
    XFlush(dpy_);
    pause(200);
    XTestFakeButtonEvent(dpy_, 3, False, 0);
    XFlush(dpy_);

    auto waitMenus = [&](size_t n) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        std::vector<XWindowAttributes> menus;
        while ((menus = viewableMenus()).size() < n && Clock::now() < deadline)
            pause(20);
        if (menus.size() < n)
            throw std::runtime_error("the menu did not open");
        return menus;
    };
    auto glide = [&](int fromX, int fromY, int toX, int toY) {
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            movePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            pause(15);
        }
    };

    const XWindowAttributes root = waitMenus(1).front();
    const int rowY = root.y + root.height / 2;
    glide(x, y, root.x + 4, rowY);
    glide(root.x + 4, rowY, root.x + root.width - 4, rowY);
    const XWindowAttributes sub = waitMenus(2).back();
    const int targetY = sub.y + sub.height * (2 * entry - 1) / 4;
    glide(root.x + root.width - 4, rowY, sub.x + sub.width / 2, rowY);
    glide(sub.x + sub.width / 2, rowY, sub.x + sub.width / 2, targetY);
    pause(100);
    XTestFakeButtonEvent(dpy_, 1, True, 0);
    XTestFakeButtonEvent(dpy_, 1, False, 0);
    XFlush(dpy_);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!viewableMenus().empty() && Clock::now() < deadline)
        pause(20);
    if (!viewableMenus().empty())
        throw std::runtime_error("the menu stayed open after choosing Map " + std::to_string(entry));
    movePointer(x + 400, y + 300);
}

void GameSession::resize(int width, int height)
{
    XResizeWindow(dpy_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(dpy_, False);
}

void GameSession::requestClose()
{
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window_, False, NoEventMask, &ev);
    XFlush(dpy_);
}

void GameSession::signalGame(int signal) const
{
    if (game_ > 0)
        kill(game_, signal);
}

bool GameSession::gameRunning() const
{
    if (game_ <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(game_, &status, WNOHANG);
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
    return gameRunning() ? -1 : gameStatus_;
}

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

void GameSession::killServer()
{
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}
