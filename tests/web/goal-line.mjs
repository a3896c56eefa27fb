// Where the page's spoken goal line leads, read as a player reads it, and the
// goal's inside: plain functions, which node's own cases load without a browser's tools.
// Where the walk a "Goal: 6 steps right, 2 steps up" line names leads from (x, y).
export function whereGoalLineLeads(line, [x, y]) {
  for (const [, n, way] of line.matchAll(/(\d+) steps? (left|right|up|down)/g)) {
    const d = Number(n) * 20; // one move of the game
    if (way === 'left') x -= d; else if (way === 'right') x += d; else if (way === 'up') y -= d; else y += d;
  }
  return [x, y];
}

// Whether (x, y) is strictly inside the goal's corners [x1, y1, x2, y2], as the game's test has it.
export const insideGoal = ([x, y], goal) => goal[0] < x && x < goal[2] && goal[1] < y && y < goal[3];
