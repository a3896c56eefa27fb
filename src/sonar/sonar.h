// The sonar: rings drawn point by point that record an echo wherever a point
// lies exactly on a wall, and the ping that grows them from the idle callback.
// Its program-wide names (SP, numSp, pingRadius, SonarPoint) are the game's
// established interface and are kept as spelt.
#pragma once

#include "../world/world.h"

// One echo found by the sonar, in world coordinates.
struct SonarPoint {
    int x;
    int y;
    float brightness; // green intensity of its dot; above 1 shows as full green
};

constexpr int MAX_ECHOES = 1000; // capacity of the echo store

constexpr float PING_RADIUS_STEP = 0.5f;  // radius gained per idle step
constexpr double ECHO_FADE_STEP = 0.002;  // brightness lost per idle step
constexpr float PING_END_RADIUS = 300.0f; // the ping ends on reaching it

extern float pingRadius;          // radius of the running ping, 0 when none
extern SonarPoint SP[MAX_ECHOES]; // echo store
extern int numSp;                 // valid entries of SP

// One octant of the midpoint circle; x and y are the offsets of the last step.
struct MidpointWalk {
    float x;
    float y;
    float p;
};

MidpointWalk midpointStart(float radius);
bool midpointNext(MidpointWalk& walk);

// Spelt so on purpose: the name is the game's established interface.
void drawCirle(int centreX, int centreY, float radius);
// Called by drawCirle for each step; answers from the outline loaded at the call.
void circlePlotPoints(float centreX, float x, float centreY, float y);
void setPixel(float x, float y);

void startPing();
void ping();
