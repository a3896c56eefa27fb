// A player who cannot see and keeps the sound off reaches both goals from
// what a screen reader would speak alone: the page's live region. It knows
// the rules (every move is one step of 20; a wall refuses a move and says
// its side; a ping's findings name, on each side, the move on which the
// nearest wall would stop it, or that side open for 10 moves; G says where
// the goal is while it is inside the window) and nothing of the maze. It
// keeps a map of its own, pings from the edge of what it knows before
// stepping into the unknown, and heads for the goal once G has placed it:
// within twice the moves of the player who sees (senses.test.mjs), whose
// figures it reads from SONAR_PLAYED. Afterwards the game's own state says
// whether the goal was reached, and whether the player's map put it where
// the game has it. Chromium.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { whereGoalLineLeads } from './game-page.mjs';
import { MAZES, MOVE, cell, checkGame, edge, hands, newMap, next, openMaze, play, readPlayed } from './players.mjs';
import { waitUntil } from './waits.mjs';

const WALL_SAID = { w: 'Wall above', s: 'Wall below', a: 'Wall on the left', d: 'Wall on the right' };
const SIDE_KEY = { left: 'a', right: 'd', up: 'w', down: 's' };
const FINDINGS = /^(Walls|Open): /;
const OPEN_MOVES = 10;     // a side said open, with no count, is open for this many moves
const ASK_EVERY = 6;       // moves away from where G was last asked, in cells, before asking again

// What a findings line says of each side: {side: {wall: n}} where the nth
// move that way is stopped, {side: {open: n}} where n moves are free.
function readFindings(line) {
  const sides = {};
  const [, walls = '', open = ''] = line.match(/^(?:Walls: (.*?))?(?:\.? ?Open: (.*))?$/);
  for (const [, n, side] of walls.matchAll(/(\d+)(?: steps?)? (left|right|up|down)/g)) sides[side] = { wall: Number(n) };
  for (const part of open.split(', ').filter(Boolean)) {
    const [, side, n] = part.match(/^(left|right|up|down)(?: for (\d+))?$/);
    sides[side] = { open: n ? Number(n) : OPEN_MOVES };
  }
  return sides;
}

// Plays from the maze's start until the goal is reached; returns what it took
// and where it believes it stands, in cells from the start.
async function playBySpeech(page, { mostKeys }) {
  // The lines the live region was given since the last key, with that key's own.
  const press = hands(page, () => window.heard.splice(0));
  const counts = { keys: 0, bumps: 0, pings: 0, asked: 0 };
  const map = newMap();
  let goal = null, askedAt = null;
  const player = { map, counts, at: [0, 0], reached: false, looked: new Set() };
  const hear = (lines) => { if (lines.some((l) => l.startsWith('Goal reached'))) player.reached = true; };
  // Waits for the findings of the ping just started, from where the player stands.
  const understandFindings = async () => {
    await waitUntil(page, (pattern) => window.heard.some((l) => new RegExp(pattern).test(l)), FINDINGS.source, 'a ping\'s findings');
    const lines = await page.evaluate(() => window.heard.splice(0));
    hear(lines);
    const sides = readFindings(lines.find((l) => FINDINGS.test(l)));
    for (const [side, { wall, open }] of Object.entries(sides)) {
      const key = SIDE_KEY[side];
      let c = player.at;
      for (let i = 1; i < (wall ?? open + 1); i++) { c = next(c, key); map.open(c); }
      if (wall) map.walls.add(edge(c, key));
    }
    player.looked.add(cell(player.at));
  };
  player.look = async () => {
    counts.pings++;
    hear(await press(' '));
    await understandFindings();
  };
  const ask = async () => {
    askedAt = player.at;
    counts.asked++;
    const lines = await press('g');
    hear(lines);
    const line = lines.find((l) => l.startsWith('Goal:'));
    if (!line) return;
    goal = whereGoalLineLeads(line, player.at.map((c) => c * MOVE)).map((c) => c / MOVE); // in cells, as the player's map
    map.grow(goal);
  };
  player.move = async (key) => {
    counts.keys++;
    const lines = await press(key);
    hear(lines);
    const walled = lines.filter((l) => l.startsWith('Wall') && !FINDINGS.test(l));
    assert.ok(walled.every((l) => l === WALL_SAID[key]), `"${key}" from ${cell(player.at)} was answered "${walled}", not its own side`);
    if (walled.length) {
      counts.bumps++;
      map.walls.add(edge(player.at, key));
      await understandFindings(); // the bump pinged: its findings are this cell's look
      return;
    }
    player.at = next(player.at, key);
    map.open(player.at);
  };
  player.wanted = () => (goal ? (c) => cell(c) === cell(goal) : null);
  player.beforePlan = async () => {
    const { at } = player;
    if (!askedAt || !goal && Math.max(Math.abs(at[0] - askedAt[0]), Math.abs(at[1] - askedAt[1])) >= ASK_EVERY) await ask();
    assert.ok(!goal || player.reached || cell(at) !== cell(goal), `at ${cell(at)}, where G placed the goal, and no "Goal reached" was said`);
  };
  await player.look();
  await play(player, { mostKeys, goal: () => `G placed at ${cell(goal)}` });
  return { ...counts, at: player.at, cells: map.free.size };
}

test('a findings line is read as the page says it', () => {
  for (const [line, sides] of [
    ['Walls: 1 step up, 3 right. Open: left, down', { up: { wall: 1 }, right: { wall: 3 }, left: { open: 10 }, down: { open: 10 } }],
    ['Walls: 2 steps left', { left: { wall: 2 } }],
    ['Open: left, right, up for 3, down for 2', { left: { open: 10 }, right: { open: 10 }, up: { open: 3 }, down: { open: 2 } }],
  ]) assert.deepEqual(readFindings(line), sides, line);
});

for (const maze of MAZES) {
  test(`by speech alone, with sound off, a player who cannot see reaches the goal of ${maze.name}, chosen from the keyboard menu, ` +
       'within twice the moves of the player who sees', async () => {
    const seen = readPlayed(maze, 'sight');
    assert.ok(seen, `the player who sees did not reach the goal of ${maze.name}: no moves to measure speech against`);
    const { page, close } = await openMaze(maze, (p) => p.evaluate(() => {
      window.heard = [];
      new MutationObserver((changes) => {
        // A line said again at once ends in a no-break space, for Orca's sake: the same line.
        for (const change of changes) for (const line of change.addedNodes) window.heard.push(line.textContent.trim());
      }).observe(document.getElementById('announcements'), { childList: true });
    }));
    await page.evaluate(() => window.heard.splice(0));
    const began = Date.now();
    const played = await playBySpeech(page, { mostKeys: 2 * seen.keys + 1 });
    const seconds = (Date.now() - began) / 1000;
    console.log(`${maze.name}, by speech: ${played.keys} moves, ${played.bumps} bumps, ${played.pings} pings, ${played.asked} times G, ` +
                `${played.cells} cells known, ${seconds.toFixed(0)} s; by sight: ${seen.keys} moves`);
    await checkGame(page, maze, played.at);
    await close();
    assert.ok(played.keys <= 2 * seen.keys, `by speech, ${played.keys} moves to the goal of ${maze.name}: more than twice the ${seen.keys} by sight`);
  });
}
