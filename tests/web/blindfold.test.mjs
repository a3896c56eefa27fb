// A player who cannot see and keeps the sound off reaches both goals from
// what a screen reader would speak alone: the page's live region. It knows
// the rules (every move is one step of 20; a wall refuses a move and says
// its side; G says where the goal is while it is inside the window) and
// nothing of the maze. It feels its way along the walls, keeping a map of
// its own, and heads for the goal once G has placed it. Afterwards the
// game's own state says whether the goal was reached, and whether the
// player's map put it where the game has it. Chromium.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { whereGoalLineLeads } from './game-page.mjs';
import { MAZES, MOVE, cell, checkGame, edge, hands, newMap, next, openMaze, play } from './players.mjs';

const WALL_SAID = { w: 'Wall above', s: 'Wall below', a: 'Wall on the left', d: 'Wall on the right' };
const ASK_EVERY = 6;       // moves away from where G was last asked, in cells, before asking again
const MOST_KEYS = 40_000;  // a player still wandering after this many is lost

// Plays from the maze's start until the goal is reached; returns what it took
// and where it believes it stands, in cells from the start.
async function playBySpeech(page) {
  // The lines the live region was given for each key.
  const press = hands(page, () => window.heard.splice(0));
  const counts = { keys: 0, bumps: 0, asked: 0 };
  const map = newMap();
  let goal = null, askedAt = null;
  const player = { map, counts, at: [0, 0], reached: false };
  const hear = (lines) => { if (lines.some((l) => l.startsWith('Goal reached'))) player.reached = true; };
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
    const walled = lines.filter((l) => l.startsWith('Wall'));
    assert.ok(walled.every((l) => l === WALL_SAID[key]), `"${key}" from ${cell(player.at)} was answered "${walled}", not its own side`);
    if (walled.length) {
      counts.bumps++;
      map.walls.add(edge(player.at, key));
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
  await play(player, { mostKeys: MOST_KEYS, goal: () => `G placed at ${cell(goal)}` });
  return { ...counts, at: player.at, cells: map.free.size };
}

for (const maze of MAZES) {
  test(`by speech alone, with sound off, a player who cannot see reaches the goal of ${maze.name}, chosen from the keyboard menu`, async () => {
    const { page, close } = await openMaze(maze, (p) => p.evaluate(() => {
      window.heard = [];
      new MutationObserver((changes) => {
        for (const change of changes) for (const line of change.addedNodes) window.heard.push(line.textContent);
      }).observe(document.getElementById('announcements'), { childList: true });
    }));
    await page.evaluate(() => window.heard.splice(0));
    const began = Date.now();
    const played = await playBySpeech(page);
    const seconds = (Date.now() - began) / 1000;
    console.log(`${maze.name}, by speech: ${played.keys} moves, ${played.bumps} bumps, ${played.asked} times G, ` +
                `${played.cells} cells felt, ${seconds.toFixed(0)} s`);
    await checkGame(page, maze, played.at);
    await close();
  });
}
