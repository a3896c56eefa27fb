// Sonar maze: the entry point and the display shell. The player stays at the
// view centre while the maze, never drawn, moves around it; sonar rings find
// the walls, and reaching the white goal square reveals the whole outline.
#include "Project.h"
#include "sonar/sonar.h"
#include "world/world.h"

#include <GL/glut.h>

static const char WINDOW_TITLE[] = "Final Project (by Brisko)";
static const char MAP_MENU_LABEL[] = " Map (resets if current map is selected) ";

constexpr int PLAYER_HALF_SIZE = 9;
constexpr float ECHO_DOT_SIZE = 5.0f;

static int screenX(int worldX)
{
    return worldX - playerX + VIEW_CENTRE_X;
}
static int screenY(int worldY)
{
    return worldY - playerY + VIEW_CENTRE_Y;
}

void init()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    // A new context's projection is the identity, so no reset is needed here.
    gluOrtho2D(0.0, winWidth, winHeight, 0.0);
    glColor3f(1.0f, 0.0f, 0.0f);
    glFlush();
}

// One unit per pixel from the top-left corner at any size, so the player stays
// at pixel (320, 240) and a larger window shows more to the right and below.
void winReshapeFcn(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, width, height, 0.0);
    winWidth = width;
    winHeight = height;
    drawMap();
    glFlush();
}

// Points down the screen whatever the last move was.
void drawPlayer(int x, int y)
{
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_POLYGON);
    glVertex2i(x, y + PLAYER_HALF_SIZE);
    glVertex2i(x + PLAYER_HALF_SIZE, y - PLAYER_HALF_SIZE);
    glVertex2i(x - PLAYER_HALF_SIZE, y - PLAYER_HALF_SIZE);
    glEnd();
}

static void drawGoal()
{
    glPointSize(1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(screenX(end[0][0]), screenY(end[0][1]));
    glVertex2i(screenX(end[1][0]), screenY(end[0][1]));
    glVertex2i(screenX(end[1][0]), screenY(end[1][1]));
    glVertex2i(screenX(end[0][0]), screenY(end[1][1]));
    glEnd();
}

// Standing on an edge of the goal square does not count.
static bool playerInGoal()
{
    return end[0][0] < playerX && playerX < end[1][0] && end[0][1] < playerY && playerY < end[1][1];
}

static void drawOutline()
{
    glPointSize(1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    // The win is tested per vertex on purpose: every frame makes the pair, empty until the goal is reached.
    for (int i = 0; i < numObj; ++i)
        if (win == 1)
            glVertex2i(screenX(points[i][0]), screenY(points[i][1]));
    glEnd();
}

static void drawEchoes()
{
    // Up to a thousand dots a frame: the view's offset is taken once.
    const int offsetX = screenX(0), offsetY = screenY(0), count = numSp;
    for (int i = 0; i < count; ++i) {
        glColor3f(0.0f, SP[i].brightness, 0.0f);
        glPointSize(ECHO_DOT_SIZE);
        glBegin(GL_POINTS);
        glVertex2f(static_cast<float>(SP[i].x + offsetX), static_cast<float>(SP[i].y + offsetY));
        glEnd();
    }
}

// Every frame is drawn from scratch: the rings record the echoes they find,
// and those are drawn in the same frame.
void drawMap()
{
    if (map == 0)
        initMap();
    else
        initMap2();
    glClear(GL_COLOR_BUFFER_BIT);
    drawGoal();
    if (playerInGoal())
        win = 1;
    drawOutline();
    for (int i = 0; i < 3; ++i)
        drawCirle(VIEW_CENTRE_X, VIEW_CENTRE_Y, static_cast<float>(i) * pingRadius);
    drawEchoes();
    drawPlayer(VIEW_CENTRE_X, VIEW_CENTRE_Y);
    glFlush();
}

void mainMenu(int)
{
    glutPostRedisplay();
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(winWidth, winHeight);
    glutCreateWindow(WINDOW_TITLE);

    const int mapMenu = glutCreateMenu(mapSubMenu);
    glutAddMenuEntry("Map 1", 1);
    glutAddMenuEntry("Map 2", 2);
    glutCreateMenu(mainMenu);
    glutAddSubMenu(MAP_MENU_LABEL, mapMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    init();
    glutDisplayFunc(drawMap);
    glutReshapeFunc(winReshapeFcn);
    glutKeyboardFunc(key);
    glutMainLoop();
    return 0;
}
