// What the page's live region says, decided without a browser: the side of
// a wall that refused a move, where the goal is from the player as far as
// the window shows it, what a ping's echo dots show, and what each frame
// says in turn. The library files are read as Emscripten reads them,
// through mergeInto.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { readLibrary } from './library-files.mjs';
import { describe, test } from 'node:test';
import { insideGoal, whereGoalLineLeads } from './goal-line.mjs';

const library = readLibrary(['library_sonar_announce.js', 'library_sonar_game_keys.js']);
const announce = library.$SonarAnnounce;
globalThis.SonarAnnounce = announce; // its functions name it, as in the page
globalThis.SonarGameKeys = library.$SonarGameKeys; // its walking keys

// The game's own rules, which reach the page through its frames: read from the game's header.
const WORLD = readFileSync(new URL('../../src/world/world.h', import.meta.url), 'utf8');
const rule = (name) => Number(WORLD.match(new RegExp(`constexpr int ${name} = (\\d+);`))[1]);
const RULES = { step: rule('MOVE_STEP'), viewCentreX: rule('VIEW_CENTRE_X'), viewCentreY: rule('VIEW_CENTRE_Y') };

const MAZE1_GOAL = [1410, 2280, 1470, 2340];
const frame = (playerX, playerY, { goal = MAZE1_GOAL, width = 640, height = 480 } = {}) =>
  ({ ...RULES, playerX, playerY, goal, windowWidth: width, windowHeight: height });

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
        const short = [x, y][axis] + sign * (Number(n) - 1) * RULES.step;
        assert.ok(!(MAZE1_GOAL[axis] < short && short < MAZE1_GOAL[axis + 2]),
          `from (${x}, ${y}), "${line}": ${Number(n) - 1} ${way} would already be inside`);
      }
    }
  });
});

// The echo store a ping leaves around a player at (px, py): every point of
// its two rings (the outer of each radius up to `radius`, the inner at half
// of it, as the ping grows by half a unit), drawn as the game's midpoint
// walk draws them, that lies exactly on a wall; as HEAP32 words, three an
// echo. Walls are ['across', y, x1, x2] or ['upright', x, y1, y2].
function echoStore([px, py], walls, radius = announce.FINDINGS_REACH) {
  const words = [];
  const onWall = (x, y) => walls.some(([kind, line, a, b]) => (kind === 'across' ? y === line && a <= x && x <= b
                                                                              : x === line && a <= y && y <= b));
  const ring = (r) => {
    for (let x = 0, y = r, p = 1 - r; x < y;) {
      x += 1;
      if (p < 0) p += 2 * x + 1;
      else { y -= 1; p += 2 * (x - y) + 1; }
      for (const [dx, dy] of [[x, y], [-x, y], [x, -y], [-x, -y], [y, x], [-y, x], [y, -x], [-y, -x]]) {
        if (Number.isInteger(px + dx) && Number.isInteger(py + dy) && onWall(px + dx, py + dy)) {
          words.push(px + dx, py + dy, 0);
        }
      }
    }
  };
  for (let r = 0.5; 2 * r <= radius; r += 0.5) { ring(r); ring(2 * r); }
  return words;
}

const AT = [1000, 1000];
const corridor = [['upright', 990, 800, 1200], ['upright', 1050, 800, 1200]]; // 10 left, 50 right, running up and down
const findings = (walls, { verbosity = 'full', width = 640, height = 480, radius, at = AT, pingedAt = at } = {}) => {
  const words = echoStore(pingedAt, walls, radius);
  const reach = radius === undefined ? announce.FINDINGS_REACH : Math.floor(radius) - 1;
  const found = announce.foundWalls(words, 0, words.length / 3, frame(...at, { width, height }), reach);
  return announce.findingsLine(found, verbosity, announce.FINDINGS_REACH);
};

describe('a ping\'s findings name the nearest wall across the way on each side, read from its echo dots', () => {
  for (const [what, walls, options, said] of [
    ['in a corridor running up and down', corridor, {}, 'Walls: 1 step left, 3 right. Open: up, down'],
    ['a wall a whole step up stops the first move; a unit more, the second',
      [['across', 980, 900, 1100], ['across', 1021, 900, 1100]], {}, 'Walls: 1 step up, 2 down. Open: left, right'],
    ['walls behind a nearer wall are not named', [['across', 940, 900, 1100], ['across', 880, 900, 1100], ['across', 820, 900, 1100]],
      {}, 'Walls: 3 steps up. Open: left, right, down'],
    ['a wall beside the way is not across it', [['upright', 1010, 700, 990]], {}, 'Open: left, right, up, down'],
    ['a wall ending on the way crosses it', [['across', 950, 1000, 1200]], {}, 'Walls: 3 steps up. Open: left, right, down'],
    ['a wall ending a step short of the way does not', [['across', 950, 1010, 1200]], {}, 'Open: left, right, up, down'],
    // The dots stay where the rings found them: the way from where the player now stands is judged by them.
    ['a step taken since the rings went by', [['across', 940, 900, 1100]], { at: [1020, 1000], pingedAt: AT }, 'Walls: 3 steps up. Open: left, right, down'],
    ['a doorway in the wall above is open', [['across', 940, 700, 970], ['across', 940, 1030, 1300]], {}, 'Open: left, right, up, down'],
    ['walled on every side', [['upright', 990, 900, 1100], ['upright', 1010, 900, 1100], ['across', 990, 900, 1100], ['across', 1015, 900, 1100]],
      {}, 'Walls: 1 step left, 1 right, 1 up, 1 down'],
    ['a wall just past the reach is not in yet', [['across', 799, 900, 1100], ['across', 1200, 900, 1100]], {}, 'Walls: 10 steps down. Open: left, right, up'],
    // The window shows 59 units below the player: a wall further down is not drawn, and that side is known open only so far.
    ['at the window\'s edge', [['across', 1100, 900, 1100]], { height: 300 }, 'Open: left, right, up, down for 2'],
    // The store filled at radius 70: nothing further was recorded.
    ['where the store filled before the reach', [...corridor, ['across', 1100, 900, 1100]], { radius: 70 },
      'Walls: 1 step left, 3 right. Open: up for 3, down for 3'],
    ['"near" names only the walls that stop the next move', corridor, { verbosity: 'near' }, 'Walls: 1 step left'],
    ['"near", and none that near', [['across', 950, 900, 1100]], { verbosity: 'near' }, 'No wall near'],
  ]) {
    test(`${what}: "${said}"`, () => assert.equal(findings(walls, options), said));
  }
});

// Frames one after another, each told only what changed; every frame is
// at maze 1's start with the corridor's walls in its echo store.
describe('what each frame says, in order, from it and the frames before', () => {
  const store = echoStore(AT, corridor);
  const played = (...changes) => {
    const seen = { loaded: false, won: 0, findingsDue: false };
    return changes.map(({ verbosity = 'full', ...change }) => announce.linesFor({
      ...frame(...AT), map: 0, mazeName: 'Map 1', chosen: [], refused: '', win: 0, goalAsked: false, pingsStarted: 0, pingRadius: 0,
      echoStore: 0, echoCount: store.length / 3, echoCapacity: store.length / 3 + 1, ...change }, seen, verbosity, store));
  };
  const CORRIDOR = 'Walls: 1 step left, 3 right. Open: up, down';
  for (const [what, frames, said] of [
    ['the maze at load, once', [{}, {}], [['Map 1'], []]],
    ['a maze chosen, each time, by its label', [{}, { chosen: ['Map 2'] }, { chosen: ['Map 2'] }],
      [['Map 1'], ['Map 2: back at the start'], ['Map 2: back at the start']]],
    ['the last move a wall refused in a frame', [{}, { refused: 'wa' }], [['Map 1'], ['Wall on the left']]],
    ['the goal reached once, and again after a new start', [{}, { win: 1 }, { win: 1 }, { chosen: ['Map 1'] }, { win: 1 }],
      [['Map 1'], ['Goal reached: the whole maze is shown'], [], ['Map 1: back at the start'], ['Goal reached: the whole maze is shown']]],
    ['G, where the goal is', [{}, { goalAsked: true }], [['Map 1'], ['The goal is not in sight']]],
    ['a ping\'s findings once its outer ring is 200 out, once a ping',
      [{}, { pingsStarted: 1, pingRadius: 0.5 }, { pingRadius: 99.5 }, { pingRadius: 100 }, { pingRadius: 100.5 }, { pingRadius: 150 }],
      [['Map 1'], [], [], [CORRIDOR], [], []]],
    ['a ping started again before its findings says them once, for the new ping',
      [{ pingsStarted: 1, pingRadius: 50 }, { pingsStarted: 1, pingRadius: 0.5 }, { pingRadius: 100 }, { pingRadius: 101 }],
      [['Map 1'], [], [CORRIDOR], []]],
    ['the findings where the store filled, open sides as far as it reached',
      [{ pingsStarted: 1, pingRadius: 35, echoCount: store.length / 3, echoCapacity: store.length / 3 }],
      [['Map 1', 'Walls: 1 step left, 3 right. Open: up for 3, down for 3']]],
    ['"near", and nothing when off', [{ pingsStarted: 1, pingRadius: 100, verbosity: 'near' }, { pingsStarted: 1, pingRadius: 100, verbosity: 'off' }],
      [['Map 1', 'Walls: 1 step left'], []]],
    ['all at once, in one order', [{ chosen: ['Map 1'], refused: 'w', win: 1, goalAsked: true, pingsStarted: 1, pingRadius: 100 }],
      [['Map 1', 'Map 1: back at the start', 'Wall above', 'Goal reached: the whole maze is shown', 'The goal is not in sight', CORRIDOR]]],
  ]) {
    test(what, () => assert.deepEqual(played(...frames), said));
  }
});
