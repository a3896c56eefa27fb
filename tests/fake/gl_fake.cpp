// The recording fake: the same prototypes as <GL/glut.h>, so the game links
// against it unchanged.
#include "gl_fake.h"

#include <GL/glut.h>

#include <initializer_list>
#include <stdexcept>

// Prints a call as it would look in source, such as glVertex2i(1, 2). The separator stays empty
// until an argument is out, so a call with only a text has no leading comma.
std::ostream& operator<<(std::ostream& out, const GlCall& call)
{
    out << call.fn << "(";
    const char* sep = "";
    for (double a : call.args) {
        out << sep << a;
        sep = ", ";
    }
    if (!call.text.empty())
        out << sep << '"' << call.text << '"';
    return out << ")";
}

namespace fake {

std::vector<GlCall> calls;
Glut glut;
bool recording = true;
void (*vertexHook)(float, float) = nullptr;

// Besides the calls, this drops the callbacks and menus and restarts the window count and menu
// ids. The hook goes too, or one test's hook would run on the next test's vertices.
void reset()
{
    calls.clear();
    glut = Glut{};
    recording = true;
    vertexHook = nullptr;
}

std::vector<GlCall> callsTo(const std::string& fn)
{
    std::vector<GlCall> found;
    for (const GlCall& c : calls)
        if (c.fn == fn)
            found.push_back(c);
    return found;
}

// Only the log depends on the recording flag. The GLUT functions below update their state outside
// this call, so callbacks and menus work with recording off.
static void record(const char* fn, std::initializer_list<double> args, const char* text = "")
{
    if (recording)
        calls.push_back(GlCall{fn, args, text});
}

// Turns a missing callback into an exception that names it, instead of a jump through a null
// pointer.
static void require(bool registered, const char* what)
{
    if (!registered)
        throw std::logic_error(std::string("no ") + what + " callback is registered");
}

void deliverDisplay()
{
    require(glut.display != nullptr, "display");
    glut.display();
}

void deliverReshape(int width, int height)
{
    require(glut.reshape != nullptr, "reshape");
    glut.reshape(width, height);
}

void deliverKey(unsigned char c, int mouseX, int mouseY)
{
    require(glut.keyboard != nullptr, "keyboard");
    glut.keyboard(c, mouseX, mouseY);
}

void deliverIdle()
{
    require(glut.idle != nullptr, "idle");
    glut.idle();
}

// Searches the menus in order of creation, and the first match wins when two entries share a
// label. Sub-menu entries are passed over because their value is a menu id, not a choice.
void chooseMenuEntry(const std::string& label)
{
    for (const Menu& menu : glut.menus)
        for (const MenuEntry& entry : menu.entries)
            if (!entry.isSubMenu && entry.label == label) {
                // The callback may create menus and so move the vector being looped over;
                // returning right after it keeps the loops from touching it again.
                menu.callback(entry.value);
                return;
            }
    throw std::logic_error("no menu entry labelled \"" + label + "\"");
}

// Ids start at 1, so id 1 is menus[0], and 0 means no menu has been created. The reference holds
// only until another menu is added.
static Menu& currentMenu()
{
    if (glut.currentMenu < 1 || glut.currentMenu > static_cast<int>(glut.menus.size()))
        throw std::logic_error("no current menu");
    return glut.menus[glut.currentMenu - 1];
}

} // namespace fake

using fake::glut;
using fake::record;

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    record("glClearColor", {r, g, b, a});
}
void glMatrixMode(GLenum mode)
{
    record("glMatrixMode", {static_cast<double>(mode)});
}
void glLoadIdentity()
{
    record("glLoadIdentity", {});
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    record("glViewport", {double(x), double(y), double(w), double(h)});
}
void glClear(GLbitfield mask)
{
    record("glClear", {static_cast<double>(mask)});
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    record("glColor3f", {r, g, b});
}
void glPointSize(GLfloat size)
{
    record("glPointSize", {size});
}
void glBegin(GLenum mode)
{
    record("glBegin", {static_cast<double>(mode)});
}
void glEnd()
{
    record("glEnd", {});
}
void glVertex2i(GLint x, GLint y)
{
    record("glVertex2i", {double(x), double(y)});
}
// The hook runs before the call is recorded, and glVertex2i does not reach it.
void glVertex2f(GLfloat x, GLfloat y)
{
    if (fake::vertexHook)
        fake::vertexHook(x, y);
    record("glVertex2f", {x, y});
}
void glFlush()
{
    record("glFlush", {});
}
void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    record("gluOrtho2D", {left, right, bottom, top});
}

void glutInit(int* pargc, char** argv)
{
    glut.initArgc = pargc;
    glut.initArgv = argv;
    record("glutInit", {double(*pargc)});
}

void glutInitDisplayMode(unsigned int mode)
{
    glut.displayMode = mode;
    record("glutInitDisplayMode", {double(mode)});
}

void glutInitWindowPosition(int x, int y)
{
    glut.windowX = x;
    glut.windowY = y;
    record("glutInitWindowPosition", {double(x), double(y)});
}

void glutInitWindowSize(int width, int height)
{
    glut.windowWidth = width;
    glut.windowHeight = height;
    record("glutInitWindowSize", {double(width), double(height)});
}

// Window ids count up from 1.
int glutCreateWindow(const char* title)
{
    glut.title = title;
    record("glutCreateWindow", {}, title);
    return ++glut.windowsCreated;
}

// The new menu becomes the current one, so entries added next go to it until another is created.
// The id is the size after the push: 1 for the first menu.
int glutCreateMenu(void (*callback)(int))
{
    glut.menus.push_back(fake::Menu{callback, {}});
    glut.currentMenu = static_cast<int>(glut.menus.size());
    record("glutCreateMenu", {});
    return glut.currentMenu;
}

void glutAddMenuEntry(const char* label, int value)
{
    fake::currentMenu().entries.push_back(fake::MenuEntry{label, value, false});
    record("glutAddMenuEntry", {double(value)}, label);
}

void glutAddSubMenu(const char* label, int subMenu)
{
    fake::currentMenu().entries.push_back(fake::MenuEntry{label, subMenu, true});
    record("glutAddSubMenu", {double(subMenu)}, label);
}

// Binds whichever menu is current at this moment; a second call for the same button replaces the
// first.
void glutAttachMenu(int button)
{
    glut.attachedMenus[button] = glut.currentMenu;
    record("glutAttachMenu", {double(button)});
}

void glutDisplayFunc(void (*callback)())
{
    glut.display = callback;
    record("glutDisplayFunc", {});
}

void glutReshapeFunc(void (*callback)(int, int))
{
    glut.reshape = callback;
    record("glutReshapeFunc", {});
}

void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    glut.keyboard = callback;
    record("glutKeyboardFunc", {});
}

// Null is a valid argument and stops the idle steps; the recorded 1 or 0 tells setting from
// clearing.
void glutIdleFunc(void (*callback)())
{
    glut.idle = callback;
    record("glutIdleFunc", {callback != nullptr ? 1.0 : 0.0});
}

// Only counts the request. No frame is drawn until the test calls deliverDisplay.
void glutPostRedisplay()
{
    ++glut.redisplayRequests;
    record("glutPostRedisplay", {});
}

// The real main loop never returns; this one returns so start-up can be tested.
void glutMainLoop()
{
    glut.mainLoopEntered = true;
    record("glutMainLoop", {});
}
