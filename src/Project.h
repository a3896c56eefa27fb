// The display shell: window set-up, projection, the frame and the root menu.
#pragma once

void init();
void winReshapeFcn(int width, int height);
void drawMap();
void drawPlayer(int x, int y);
void mainMenu(int value);
