// The sonar: rings drawn point by point that record an echo wherever a point
// lies exactly on a wall, and the ping that grows them from the idle callback.
#pragma once

constexpr float PING_RADIUS_STEP = 0.5f;  // radius gained per idle step
constexpr double ECHO_FADE_STEP = 0.002;  // brightness lost per idle step
constexpr float PING_END_RADIUS = 300.0f; // the ping ends on reaching it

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
