// Input through XTest: keys, the pointer, clicks and the pop-up menu, and
// what a window manager would send: resizes and close requests.
#include "x_session.h"
#include "x_session_internal.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <stdexcept>

using session::Clock;
using session::pause;

// The key is named by its X keysym, such as "a" or "space". Modifiers are pressed before it and
// released after it, so none stays held for the next tap.
void GameSession::tap(const std::string& keysym, bool shift, bool control)
{
    // A key code names a physical key, not a character, so a capital letter needs shift as well.
    // Zero means that no key carries the keysym.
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
        // A space has the keysym name "space", while lower-case letters and digits are their own
        // names. A capital is sent as its lower-case key with shift: W becomes tap("w", true).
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
    // Screen -1 stands for the screen the pointer is already on.
    XTestFakeMotionEvent(dpy_, -1, rootX, rootY, 0);
    XFlush(dpy_);
}

void GameSession::click(int button, int windowX, int windowY)
{
    int x, y;
    Window child;
    // XTest places the pointer in root coordinates, so the window's position has to be added
    // first.
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), windowX, windowY, &x, &y, &child);
    movePointer(x, y);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, 0);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, 0);
    XFlush(dpy_);
}

std::vector<XWindowAttributes> GameSession::viewableMenus() const
{
    std::vector<XWindowAttributes> menus;
    for (Window w : session::topLevelWindows(dpy_)) {
        XWindowAttributes a;
        // A menu window can exist without being on screen, so the name alone is not enough; the
        // map state tells which ones are open.
        if (session::nameOf(dpy_, w) == "freeglut menu" && XGetWindowAttributes(dpy_, w, &a) &&
            a.map_state == IsViewable)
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

    // Polls for at least n open menus and throws after ten seconds, so the front and back taken
    // from its result exist.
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
            // Multiplying before dividing makes the last step land exactly on the target: at i =
            // 20 the whole distance is added.
            movePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            pause(15);
        }
    };

    const XWindowAttributes root = waitMenus(1).front();
    // Half the height is the middle of the root menu's single row.
    const int rowY = root.y + root.height / 2;
    glide(x, y, root.x + 4, rowY);
    glide(root.x + 4, rowY, root.x + root.width - 4, rowY);
    // Takes the last menu listed as the sub-menu, which relies on the order topLevelWindows
    // returns.
    const XWindowAttributes sub = waitMenus(2).back();
    // The sub-menu is treated as two equal rows, and the formula gives the middle of one. With a
    // height of 40, entry 1 is 10 below the top and entry 2 is 30.
    const int targetY = sub.y + sub.height * (2 * entry - 1) / 4;
    // Goes sideways first and then down, so the pointer keeps to the root entry's row until it is
    // inside the sub-menu.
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
    // x and y are the root position of window point (200, 150), so this is window point (600,
    // 450), the resting place start also uses.
    movePointer(x + 400, y + 300);
}

void GameSession::resize(int width, int height)
{
    XResizeWindow(dpy_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the server has handled the request, not until the game has redrawn at the new
    // size.
    XSync(dpy_, False);
}

// Asks the game to close as a window manager does and returns at once; waitForExit tells whether
// it did.
void GameSession::requestClose()
{
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    // Format 32 makes the receiver read the data as longs, the member filled in below.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window_, False, NoEventMask, &ev);
    XFlush(dpy_);
}
