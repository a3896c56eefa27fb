// A ping: 600 idle steps in which the ring radius grows from 0 to 300 and the
// echoes fade. It runs exactly while ping is GLUT's idle callback.
#include "sonar.h"

#include <GL/glut.h>

float pingRadius = 0.0f;
SonarPoint SP[MAX_ECHOES];
int numSp = 0;

// Starts a ping, or starts the running one over; pings never queue up.
void startPing()
{
    glutIdleFunc(ping);
    pingRadius = 0.0f;
    numSp = 0;
}

// The fade is done in double and stored back as float; a brightness already
// below zero is left alone, so nothing is clamped.
static void fadeEchoes()
{
    for (int i = 0; i < numSp; ++i)
        if (SP[i].brightness >= 0.0f)
            SP[i].brightness = static_cast<float>(static_cast<double>(SP[i].brightness) - ECHO_FADE_STEP);
}

// The end test follows the redisplay request, so radius 300 is never drawn.
void ping()
{
    pingRadius += PING_RADIUS_STEP;
    fadeEchoes();
    glutPostRedisplay();
    if (pingRadius == PING_END_RADIUS) {
        pingRadius = 0.0f;
        glutIdleFunc(nullptr);
        numSp = 0;
    }
}
