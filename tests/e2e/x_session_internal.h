// What the parts of GameSession share: one clock, one pause, and the X and
// file helpers more than one of them needs.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace session {

using Clock = std::chrono::steady_clock;

void pause(int ms);
std::string nameOf(Display* dpy, Window w);
std::vector<Window> topLevelWindows(Display* dpy);
std::string temporaryPath(const char* pattern);

// Errors on other windows are expected while windows come and go; one on the
// watched window is kept, and fails the next wait.
void watchWindowErrors(Window w);
const std::string& windowError();

} // namespace session
