// A player who cannot see and keeps the sound off reaches both goals from
// what a screen reader would speak alone: the page's live region. It knows
// the rules (every move is one step of 20; a wall refuses a move and says
// its side; G says where the goal is while it is inside the window) and
// nothing of the maze. It feels its way along the walls, keeping a map of
// its own, and heads for the goal once G has placed it. Afterwards the
// game's own state says whether the goal was reached, and whether the
// player's map put it where the game has it. Chromium.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { chromium } from './node_modules/playwright/index.mjs';
import { chromiumLaunchOptions } from './engines/chromium.mjs';
import { waitForGame, whereGoalLineLeads } from './game-page.mjs';
import { serveSite } from './serve-site.mjs';
import { waitUntil } from './waits.mjs';

const STEPS = { w: [0, -1], s: [0, 1], a: [-1, 0], d: [1, 0] };
const WALL_SAID = { w: 'Wall above', s: 'Wall below', a: 'Wall on the left', d: 'Wall on the right' };
const MOVE = 20;
const ASK_EVERY = 6;       // moves away from where G was last asked, in cells, before asking again
const MOST_KEYS = 40_000;  // a player still wandering after this many is lost

// One browser and one site for both mazes, started with the first.
let started;
const start = () => (started ??= Promise.all([serveSite(), chromium.launch(chromiumLaunchOptions)]));
after(async () => {
  if (!started) return;
  const [site, browser] = await started;
  await browser.close();
  await site.close();
});

const cell = ([x, y]) => `${x},${y}`;
const edge = (at, key) => `${cell(at)}${key}`;
const next = ([x, y], key) => [x + STEPS[key][0], y + STEPS[key][1]];

// The player's senses and hands: keys pressed, and the lines the live region was given for them.
function hands(page) {
  const counts = { keys: 0, bumps: 0, asked: 0 };
  const press = async (key) => {
    const before = await page.evaluate(() => sonarTest.typed().length);
    await page.keyboard.press(key);
    // The frame that takes the key says what it has to say; the hook only tells when that frame came.
    return page.evaluate((n) => new Promise((done, fail) => {
      const until = performance.now() + 10_000;
      const look = () => {
        if (sonarTest.typed().length > n) done(window.heard.splice(0));
        else if (performance.now() > until) fail(new Error('no frame took the key within 10 s'));
        else setTimeout(look, 1);
      };
      look();
    }), before);
  };
  return { counts, press };
}

// The shortest way through what the player knows, to a cell `wanted` names:
// known free cells only, or, towards a goal G placed, unknown ones too.
function way(from, wanted, { free, walls, bounds, throughUnknown }) {
  const seen = new Map([[cell(from), null]]);
  const queue = [from];
  for (let i = 0; i < queue.length; i++) {
    const at = queue[i];
    if (wanted(at)) {
      const keys = [];
      for (let c = cell(at); seen.get(c); c = seen.get(c).from) keys.unshift(seen.get(c).key);
      return keys;
    }
    for (const key of 'wasd') {
      const to = next(at, key);
      if (walls.has(edge(at, key)) || seen.has(cell(to))) continue;
      if (!free.has(cell(to)) && !(throughUnknown && inside(to, bounds))) continue;
      seen.set(cell(to), { from: cell(at), key });
      queue.push(to);
    }
  }
  return null;
}
const inside = ([x, y], b) => x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3];

// Plays from the maze's start until the goal is reached; returns what it took
// and where it believes it stands, in cells from the start.
async function playBySpeech(page) {
  const { counts, press } = hands(page);
  const free = new Set(['0,0']), walls = new Set();
  let at = [0, 0], goal = null, askedAt = null, reached = false;
  const bounds = [0, 0, 0, 0];
  const grow = ([x, y]) => {
    bounds[0] = Math.min(bounds[0], x - 2); bounds[1] = Math.min(bounds[1], y - 2);
    bounds[2] = Math.max(bounds[2], x + 2); bounds[3] = Math.max(bounds[3], y + 2);
  };
  const hear = (lines) => { if (lines.some((l) => l.startsWith('Goal reached'))) reached = true; };
  const ask = async () => {
    askedAt = at;
    counts.asked++;
    const lines = await press('g');
    hear(lines);
    const line = lines.find((l) => l.startsWith('Goal:'));
    if (!line) return;
    goal = whereGoalLineLeads(line, at.map((c) => c * MOVE)).map((c) => c / MOVE); // in cells, as the player's map
    grow(goal);
  };
  const move = async (key) => {
    counts.keys++;
    const lines = await press(key);
    hear(lines);
    const walled = lines.filter((l) => l.startsWith('Wall'));
    assert.ok(walled.every((l) => l === WALL_SAID[key]), `"${key}" from ${cell(at)} was answered "${walled}", not its own side`);
    if (walled.length) {
      counts.bumps++;
      walls.add(edge(at, key));
      return;
    }
    at = next(at, key);
    free.add(cell(at));
    grow(at);
  };

  await ask();
  while (!reached) {
    assert.ok(counts.keys < MOST_KEYS, `lost: ${counts.keys} moves and the goal not reached (${free.size} cells known)`);
    if (!goal && Math.max(Math.abs(at[0] - askedAt[0]), Math.abs(at[1] - askedAt[1])) >= ASK_EVERY) await ask();
    assert.ok(!goal || cell(at) !== cell(goal), `at ${cell(at)}, where G placed the goal, and no "Goal reached" was said`);
    const known = { free, walls, bounds };
    // Towards the goal once placed, through what may be open; else to the nearest cell with a side not yet felt.
    const keys = goal
      ? way(at, (c) => cell(c) === cell(goal), { ...known, throughUnknown: true })
      : way(at, (c) => [...'wasd'].some((k) => !walls.has(edge(c, k)) && !free.has(cell(next(c, k)))), known);
    assert.ok(keys, goal ? `no way left to the goal G placed at ${cell(goal)}` : `nothing left to feel: ${free.size} cells, no goal seen`);
    if (!keys.length) { // here: feel the first side not yet felt
      const key = [...'wasd'].find((k) => !walls.has(edge(at, k)) && !free.has(cell(next(at, k))));
      if (key) await move(key);
      continue;
    }
    // Walk what is known to be open; the first step into the unknown is felt, then the way is planned again.
    for (const key of keys) {
      const unknown = !free.has(cell(next(at, key)));
      await move(key);
      if (unknown || reached) break;
    }
  }
  return { ...counts, at, cells: free.size };
}

const MAZES = [
  { name: 'maze 1', downs: 0, start: [150, 150] },
  { name: 'maze 2', downs: 1, start: [300, 900] },
];

for (const maze of MAZES) {
  test(`by speech alone, with sound off, a player who cannot see reaches the goal of ${maze.name}, chosen from the keyboard menu`, async () => {
    const [site, browser] = await start();
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${site.url}test/`);
    await waitForGame(page);
    await page.evaluate(() => {
      window.heard = [];
      new MutationObserver((changes) => {
        for (const change of changes) for (const line of change.addedNodes) window.heard.push(line.textContent);
      }).observe(document.getElementById('announcements'), { childList: true });
    });
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('ArrowRight');
    for (let i = 0; i < maze.downs; i++) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await waitUntil(page, () => window.heard.some((l) => l.endsWith('back at the start')), null, 'the maze chosen');
    await page.evaluate(() => window.heard.splice(0));
    const began = Date.now();
    const played = await playBySpeech(page);
    const seconds = (Date.now() - began) / 1000;
    console.log(`${maze.name}, by speech: ${played.keys} moves, ${played.bumps} bumps, ${played.asked} times G, ` +
                `${played.cells} cells felt, ${seconds.toFixed(0)} s`);
    const game = await page.evaluate(() => ({ win: Module._gameWin(), map: Module._gameMap(), x: Module._gamePlayerX(), y: Module._gamePlayerY() }));
    assert.equal(game.map, maze.downs, `${maze.name} was played`);
    assert.equal(game.win, 1, 'the game says the goal is reached');
    assert.deepEqual([game.x, game.y], [maze.start[0] + played.at[0] * MOVE, maze.start[1] + played.at[1] * MOVE],
      'the player stands where its own map says: it never took a wall for a step, nor a step for a wall');
    await context.close();
  });
}
