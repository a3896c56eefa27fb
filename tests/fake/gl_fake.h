// A recording stand-in for the GL, GLU and GLUT functions the game calls.
// Linked in place of the real libraries, it keeps every call with its
// arguments in order, the registered callbacks and the menus, and lets a test
// deliver the events GLUT would.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

struct GlCall {
    std::string fn;
    std::vector<double> args; // every int and float the game passes is exact as a double
    std::string text;         // title or menu label, where the call has one

    bool operator==(const GlCall& other) const { return fn == other.fn && args == other.args && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const GlCall& call);

namespace fake {

struct MenuEntry {
    std::string label;
    int value; // the entry's value, or the sub-menu's id
    bool isSubMenu;
};

struct Menu {
    void (*callback)(int);
    std::vector<MenuEntry> entries;
};

struct Glut {
    int* initArgc = nullptr;
    char** initArgv = nullptr;
    unsigned displayMode = 0xffffffffu;
    int windowX = -1, windowY = -1, windowWidth = -1, windowHeight = -1;
    std::string title;
    int windowsCreated = 0;
    std::vector<Menu> menus; // menu id n is menus[n - 1]
    int currentMenu = 0;
    std::map<int, int> attachedMenus; // mouse button -> menu id
    void (*display)() = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*idle)() = nullptr;
    int redisplayRequests = 0;
    bool mainLoopEntered = false;
};

extern std::vector<GlCall> calls;
extern Glut glut;
extern bool recording;                       // off: the functions still keep GLUT's state but record no calls
extern void (*vertexHook)(float x, float y); // sees every glVertex2f, recording or not

void reset();

// Calls of one function only, in order.
std::vector<GlCall> callsTo(const std::string& fn);

// Events as GLUT delivers them to the registered callbacks.
void deliverDisplay();
void deliverReshape(int width, int height);
void deliverKey(unsigned char c, int mouseX = 0, int mouseY = 0);
void deliverIdle();
// Chooses the entry with this label: GLUT calls the menu that holds it.
void chooseMenuEntry(const std::string& label);

} // namespace fake
