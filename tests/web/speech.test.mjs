// What the page's live region says, decided without a browser: the side of
// a wall that refused a move, and where the goal is from the player as far
// as the window shows it. The library file is read as Emscripten reads it,
// through mergeInto.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { insideGoal, whereGoalLineLeads } from './goal-line.mjs';

const library = {};
new Function('mergeInto', 'LibraryManager', readFileSync(new URL('../../web/library_sonar_announce.js', import.meta.url), 'utf8'))(
  (into, from) => Object.assign(into, from), { library });
const announce = library.$SonarAnnounce;
globalThis.SonarAnnounce = announce; // its functions name it, as in the page

const MAZE1_GOAL = [1410, 2280, 1470, 2340];
const frame = (playerX, playerY, { goal = MAZE1_GOAL, width = 640, height = 480 } = {}) =>
  ({ playerX, playerY, goal, windowWidth: width, windowHeight: height });

describe('a refused move says the side of its wall', () => {
  for (const [refused, said] of [
    ['w', 'Wall above'], ['S', 'Wall below'], ['a', 'Wall on the left'], ['D', 'Wall on the right'],
    ['wd', 'Wall on the right'], // two refused in one frame: the last is said
    ['', null]]) {
    test(`"${refused}": ${said}`, () => assert.equal(announce.wallLine(refused), said));
  }
});

describe('G says where the goal is, while any of it is in the window', () => {
  for (const [what, player, options, said] of [
    ['far away, at the start of maze 1', [150, 150], {}, 'The goal is not in sight'],
    ['straight below, near the bottom edge', [1430, 2100], {}, 'Goal: 10 steps down'],
    ['up and to the left', [1630, 2500], {}, 'Goal: 9 steps left, 9 steps up'],
    ['on the corner\'s own lines, which the strict test leaves outside', [1410, 2280], {}, 'Goal: 1 step right, 1 step down'],
    ['two steps right and two down', [1390, 2260], {}, 'Goal: 2 steps right, 2 steps down'],
    ['inside it', [1430, 2300], {}, 'Goal: here'],
    // The window's left edge at x 1470, the square's right side: nothing of it shows.
    ['just past the left edge', [1790, 2300], {}, 'The goal is not in sight'],
    ['one pixel of it at the left edge', [1789, 2300], {}, 'Goal: 16 steps left'],
    ['just past the bottom edge', [1430, 2040], {}, 'The goal is not in sight'],
    // The player stays at (320, 240) whatever the size: a wider window shows more to the right.
    ['past the right edge of a 640-wide window', [700, 2300], {}, 'The goal is not in sight'],
    ['inside a 1280-wide one', [700, 2300], { width: 1280 }, 'Goal: 36 steps right'],
  ]) {
    test(`${what}: "${said}"`, () => assert.equal(announce.goalLine(frame(...player, options)), said));
  }

  test('the steps named, from every place on the grid that sees it, end strictly inside the goal', () => {
    const misses = [];
    for (let x = 1010; x <= 1870; x += 20) {
      for (let y = 1990; y <= 2630; y += 20) {
        const line = announce.goalLine(frame(x, y));
        if (line === announce.GOAL_OUT_OF_SIGHT) continue;
        const end = whereGoalLineLeads(line, [x, y]);
        if (!insideGoal(end, MAZE1_GOAL)) misses.push(`from (${x}, ${y}) "${line}" ends at (${end})`);
      }
    }
    assert.deepEqual(misses, [], 'every named walk ends inside the goal');
  });

  test('the fewest steps are named: one fewer on an axis stops short of the goal on that axis', () => {
    for (const [x, y] of [[1430, 2100], [1630, 2500], [1270, 2300], [1390, 2260]]) {
      const line = announce.goalLine(frame(x, y));
      for (const [, n, way] of line.matchAll(/(\d+) steps? (left|right|up|down)/g)) {
        const axis = way === 'left' || way === 'right' ? 0 : 1, sign = way === 'right' || way === 'down' ? 1 : -1;
        const short = [x, y][axis] + sign * (Number(n) - 1) * announce.STEP;
        assert.ok(!(MAZE1_GOAL[axis] < short && short < MAZE1_GOAL[axis + 2]),
          `from (${x}, ${y}), "${line}": ${Number(n) - 1} ${way} would already be inside`);
      }
    }
  });
});
