// Finding the game's windows, reading them back, and X's errors on them.
#include "x_session.h"
#include "x_session_internal.h"

#include <X11/Xutil.h>

#include <stdexcept>

namespace session {

// A window without a name gives an empty string. Xlib allocates the name, so it is copied into the
// result before being freed.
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

// Asks the server afresh on each call and returns the root's direct children, bottom of the stack
// first; a failed query gives an empty list.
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

namespace {

Window watchedWindow = 0;
std::string watchedWindowError;

int recordXError(Display* dpy, XErrorEvent* error)
{
    // Only the first error is kept, since later ones are often just its consequences; 0 means no
    // window is watched yet.
    if (watchedWindow != 0 && error->resourceid == watchedWindow && watchedWindowError.empty()) {
        char text[256];
        XGetErrorText(dpy, error->error_code, text, sizeof text);
        watchedWindowError = std::string(text) + " (request " + std::to_string(error->request_code) + ")";
    }
    // Returning lets the test carry on, where Xlib's default handler would end the process.
    return 0;
}

} // namespace

// Xlib has one error handler per process, so a new call replaces the watched window and forgets
// the error kept for the old one.
void watchWindowErrors(Window w)
{
    watchedWindow = w;
    watchedWindowError.clear();
    XSetErrorHandler(recordXError);
}

const std::string& windowError()
{
    return watchedWindowError;
}

} // namespace session

using session::Clock;
using session::pause;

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
            // Reads the pixel as 0xRRGGBB: 0x336699 becomes 51, 102, 153.
            img.pixels.push_back(Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
        }
    XDestroyImage(x);
    return img;
}

// The condition is tried before the clock is read, so even a zero timeout gets one look at the
// window.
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
    // 200 tries with a 150 ms pause make the 30 s named in the error, not counting the captures
    // themselves.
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
