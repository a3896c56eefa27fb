// What every player of the long runs shares, whatever its senses: one
// browser for all its mazes, the maze chosen by the keyboard menu, hands that
// press a key and wait for the frame that takes it, a map of its own in cells
// of one move from the start, and one planner over that map. The planner
// heads for the goal once the player has placed it, through what may be open;
// until then it goes to the nearest known cell with a side it knows nothing
// of. There a player that can sense from afar looks (or listens) once; a
// step into the unknown is felt.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after } from 'node:test';
import { chromium } from './node_modules/playwright/index.mjs';
import { chromiumLaunchOptions } from './engines/chromium.mjs';
import { waitForGame } from './game-page.mjs';
import { serveSite } from './serve-site.mjs';
import { waitUntil } from './waits.mjs';
import { MOVE, cell, next, unknownSides, way } from './player-map.mjs';

export { MOVE, STEPS, cell, edge, newMap, next } from './player-map.mjs';

export const MAZES = [
  { name: 'maze 1', downs: 0 },
  { name: 'maze 2', downs: 1 },
];

// What a player of each sense took, left in SONAR_PLAYED by its case for
// the players who measure themselves against it (ctest's fixtures order them).
export const playedFile = (maze, sense) => join(process.env.SONAR_PLAYED, `${maze.name} by ${sense}.json`);
export const readPlayed = (maze, sense) => (process.env.SONAR_PLAYED && existsSync(playedFile(maze, sense)) ?
  JSON.parse(readFileSync(playedFile(maze, sense), 'utf8')) : undefined);

// SONAR_PLAYER_TRACE=1 prints every move and look as it is made.
const began = Date.now();
export const trace = (...what) => {
  if (process.env.SONAR_PLAYER_TRACE) process.stderr.write(`${((Date.now() - began) / 1000).toFixed(1)} s: ${what.join(' ')}\n`);
};

// One browser and one site for every maze of a test file, started with the first.
let started;
export const startBrowser = () => (started ??= Promise.all([serveSite(), chromium.launch(chromiumLaunchOptions)]));
after(async () => {
  if (!started) return;
  const [site, browser] = await started;
  await browser.close();
  await site.close();
});

// A new test page with the maze chosen from the keyboard menu: the menu at
// the player, its entry's sub-menu, the maze's entry. `ready(page)` runs on
// the page first, before any key (a player's own listeners). Resolves once
// the frame that takes the choice is drawn, where the game puts the player
// at the maze's start.
export async function openMaze(maze, ready = async () => {}) {
  const [site, browser] = await startBrowser();
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${site.url}test/`);
  await waitForGame(page);
  await ready(page);
  await page.evaluate(() => {
    window.mazeChosen = false;
    SonarState.listen((frame) => {
      if (!frame.chosen.length) return;
      window.mazeChosen = true;
      window.mazeStart = [frame.playerX, frame.playerY];
    });
  });
  await page.keyboard.press('Shift+F10');
  await page.keyboard.press('ArrowRight');
  for (let i = 0; i < maze.downs; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await waitUntil(page, () => window.mazeChosen, null, 'the maze chosen');
  return { page, close: () => context.close() };
}

// Where the game has the player, in cells from the maze's start.
export const gameCell = (page) => page.evaluate((move) =>
  `${(Module._gamePlayerX() - window.mazeStart[0]) / move},${(Module._gamePlayerY() - window.mazeStart[1]) / move}`, MOVE);

// What the game itself says once a player is done, and its checks: the maze
// played, the goal reached, and the player standing where its own map says.
export async function checkGame(page, maze, at) {
  const game = await page.evaluate(() => ({ win: Module._gameWin(), map: Module._gameMap(), x: Module._gamePlayerX(), y: Module._gamePlayerY(),
                                             start: window.mazeStart }));
  assert.equal(game.map, maze.downs, `${maze.name} was played`);
  assert.equal(game.win, 1, 'the game says the goal is reached');
  assert.deepEqual([game.x, game.y], [game.start[0] + at[0] * MOVE, game.start[1] + at[1] * MOVE],
    'the player stands where its own map says: it never took a wall for a step, nor a step for a wall');
}

// The player's hands: press(key) presses it and waits for the frame that
// takes it; then `after`, if given, runs on the page and press returns its answer.
export function hands(page, after = null) {
  return async (key) => {
    const before = await page.evaluate(() => sonarTest.typed().length);
    await page.keyboard.press(key);
    // The hook only tells when that frame came.
    await page.evaluate((n) => new Promise((done, fail) => {
      const until = performance.now() + 10_000;
      const look = () => {
        if (sonarTest.typed().length > n) done();
        else if (performance.now() > until) fail(new Error('no frame took the key within 10 s'));
        else setTimeout(look, 1);
      };
      look();
    }), before);
    return after ? page.evaluate(after) : undefined;
  };
}

// Plays until player.reached. The player gives:
//   map (newMap), at (its cell, which move keeps), reached, counts.keys;
//   move(key): presses a move key, and keeps the map and `at`;
//   wanted(): a test of the cells inside the goal, once placed, else null;
//   look(): optional, senses from here what the map may learn; `looked`,
//     the cells looked from, is the player's if it has one (a player may
//     look on its own, as it moves);
//   beforePlan(): optional, runs before each plan;
//   settle(): optional, after a walk through known cells: makes sure of
//     where the walk led (a player may judge its moves after the fact), and
//     says whether that was not as planned.
// `goal()` says where the goal is believed to be, for a failure's message.
export async function play(player, { mostKeys, goal }) {
  const { map } = player;
  const looked = player.looked ?? new Set();
  const lookHere = async () => {
    if (!player.look || looked.has(cell(player.at))) return false;
    looked.add(cell(player.at));
    await player.look();
    return true;
  };
  while (!player.reached) {
    assert.ok(player.counts.keys < mostKeys, `lost: ${player.counts.keys} moves and the goal not reached (${map.free.size} cells known, at ${cell(player.at)} by its map)`);
    await player.beforePlan?.();
    if (player.reached) break;
    const wanted = player.wanted();
    const keys = wanted ? way(player.at, wanted, { ...map, throughUnknown: true })
                        : way(player.at, (c) => unknownSides(c, map).length > 0, map);
    if (!keys && await lookHere()) continue;
    assert.ok(keys, wanted ? `no way left to the goal ${goal()}` : `nothing left to explore: ${map.free.size} cells, no goal placed`);
    // Walk what is known to be open, as long as each move is taken.
    let i = 0;
    for (; i < keys.length && map.free.has(cell(next(player.at, keys[i]))); i++) {
      const from = player.at;
      await player.move(keys[i]);
      if (player.reached || cell(player.at) === cell(from)) break;
    }
    if (await player.settle?.()) continue;
    if (player.reached || i < keys.length && map.free.has(cell(next(player.at, keys[i])))) continue;
    // The first step into the unknown: sensed from here first, once; then felt.
    if (await lookHere()) continue;
    const key = i < keys.length ? keys[i] : unknownSides(player.at, map)[0];
    if (key) await player.move(key);
  }
}
