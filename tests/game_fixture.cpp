#include "game_fixture.h"

#include <queue>

void loadOutline(const std::vector<std::pair<int, int>>& outline)
{
    numObj = 0;
    for (const auto& [x, y] : outline) {
        points[numObj][0] = x;
        points[numObj][1] = y;
        ++numObj;
    }
}

void loadSquareOutline()
{
    loadOutline({{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}});
}

std::map<Position, int> reachablePositions(int menuValue)
{
    resetGame();
    fake::recording = false;
    mapSubMenu(menuValue);
    drawMap(); // loads the chosen maze, as the frame after the choice does
    std::map<Position, int> moves;
    std::queue<Position> open;
    const Position start{playerX, playerY};
    moves[start] = 0;
    open.push(start);
    while (!open.empty()) {
        const Position p = open.front();
        open.pop();
        for (unsigned char c : {'w', 's', 'a', 'd'}) {
            playerX = p.first;
            playerY = p.second;
            key(c, 0, 0);
            if (moves.emplace(Position{playerX, playerY}, moves[p] + 1).second)
                open.push({playerX, playerY});
        }
    }
    return moves;
}
