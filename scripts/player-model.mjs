#!/usr/bin/env node
// A model of the long runs' players, to find where their moves go in seconds
// where a browser takes minutes: the mazes read from the game's source, the
// game's movement rule, the planner of tests/web/players.mjs on its map
// (tests/web/player-map.mjs), and for each sense what a look tells it:
//   sight    every cell and wall within 300 px and inside the window;
//   near     the same within 175 px, as far as the player who hears listens;
//   hearing  on each side, the cells nearer than that side's nearest wall,
//            and, where that wall answers straight from the side within
//            62 px, the move it stops.
// The goal is placed at a look (and, for the eyes, at a move) once inside the
// window. Sound's timing, G and what a bump's ping tells are left out. Each
// maze is played in 24 orders of breaking ties between equally near cells (the
// browser's players always take w, a, s, d), and the moves are printed for
// each sense, with the ratio of hearing to sight in each order.
// --tie-break takes, of unknown cells about as near, the one farthest from the start.
//   node scripts/player-model.mjs [--tie-break] [--orders N]
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { MOVE, STEPS, cell, edge, inside, newMap, next, unknownSides } from '../tests/web/player-map.mjs';

const SIDES = { left: 'a', right: 'd', above: 'w', below: 's' };
const WINDOW = [320, 240];      // half the window: the goal is placed once inside it
const SURE_WINDOW = [310, 230]; // the part of the window a look is sure of
const LISTEN = 175;             // how far the player who hears listens, in px
const HEAR_MARGIN = 8;          // px short of a side's nearest wall that a cell is sure to be open
const STRAIGHT = 0.93;          // a first echo this straight walls the move that way
const NEAR_WALL = 21, FAR_WALL = 62, WALL_GRID = 10;
const MOST_KEYS = 5000;

const source = readFileSync(fileURLToPath(new URL('../src/world/world.cpp', import.meta.url)), 'utf8');
// A table of the game's source, such as MAZE1_GOAL[2][2], as its pairs of numbers.
const pairs = (name) => {
  const numbers = source.match(new RegExp(`${name}(?:\\[\\d*\\])+ = \\{([^;]*)\\};`))[1].replace(/\/\/[^\n]*/g, '').match(/-?\d+/g).map(Number);
  return Array.from({ length: numbers.length / 2 }, (_, i) => [numbers[2 * i], numbers[2 * i + 1]]);
};
const MAZES = [1, 2].map((n) => {
  const outline = pairs(`MAZE${n}_OUTLINE`);
  return { name: `maze ${n}`, walls: outline.slice(1).map((p, i) => [outline[i], p]), goal: pairs(`MAZE${n}_GOAL`), start: pairs(`MAZE${n}_START`)[0] };
});

const within = (v, a, b) => (a <= b ? a <= v && v <= b : b <= v && v <= a);
const sideOf = (dx, dy) => (Math.abs(dx) >= Math.abs(dy) ? (dx < 0 ? 'left' : 'right') : (dy < 0 ? 'above' : 'below'));

// The game's rule: a move is the whole step, both ends included, and a wall across it, its own ends included, stops it.
const stops = (maze, [x, y], key) => {
  const [dx, dy] = STEPS[key];
  return maze.walls.some(([a, b]) => {
    if (dy) return a[1] === b[1] && within(x, a[0], b[0]) && (dy < 0 ? a[1] <= y && y <= a[1] + MOVE : a[1] - MOVE <= y && y <= a[1]);
    return a[0] === b[0] && within(y, a[1], b[1]) && (dx < 0 ? a[0] <= x && x <= a[0] + MOVE : a[0] - MOVE <= x && x <= a[0]);
  });
};

// Where a ring of radius r around p meets the walls, as offsets from p.
function ringPoints(maze, [px, py], r) {
  const found = [];
  for (const [a, b] of maze.walls) {
    const upright = a[0] === b[0], across = upright ? a[0] - px : a[1] - py;
    if (Math.abs(across) > r) continue;
    const along = Math.sqrt(r * r - across * across);
    for (const h of [along, -along]) {
      if (upright && within(py + h, a[1], b[1])) found.push([across, h]);
      if (!upright && within(px + h, a[0], b[0])) found.push([h, across]);
    }
  }
  return found;
}

function hear(maze, at, pixel) {
  const p = pixel(at), first = {}, open = [], walls = [];
  for (let r = 7; r <= LISTEN; r++) {
    for (const q of ringPoints(maze, p, r)) {
      const side = sideOf(...q), straight = Math.max(Math.abs(q[0]), Math.abs(q[1])) / r;
      if (!first[side] || first[side].r === r && straight > first[side].straight) first[side] = { r, straight };
    }
  }
  const reach = (side) => first[side]?.r ?? LISTEN;
  const span = Math.ceil(LISTEN / MOVE);
  for (let cx = -span; cx <= span; cx++) {
    for (let cy = -span; cy <= span; cy++) {
      if (Math.hypot(cx * MOVE, cy * MOVE) + HEAR_MARGIN < reach(sideOf(cx, cy))) open.push([at[0] + cx, at[1] + cy]);
    }
  }
  for (const [side, key] of Object.entries(SIDES)) {
    const echo = first[side];
    if (!echo || echo.straight < STRAIGHT || echo.r > FAR_WALL) continue;
    const free = echo.r <= NEAR_WALL ? 0 : Math.ceil(Math.round(echo.r / WALL_GRID) * WALL_GRID / MOVE) - 1;
    walls.push(edge(at.map((c, i) => c + free * STEPS[key][i]), key));
  }
  return { open, walls };
}

const see = (radius) => (maze, at, pixel) => {
  const open = [], walls = [];
  const sure = (c) => {
    const [dx, dy] = [(c[0] - at[0]) * MOVE, (c[1] - at[1]) * MOVE];
    return Math.hypot(dx, dy) < radius - 8 && Math.abs(dx) < SURE_WINDOW[0] && Math.abs(dy) < SURE_WINDOW[1];
  };
  for (let cx = -16; cx <= 16; cx++) {
    for (let cy = -12; cy <= 12; cy++) {
      const c = [at[0] + cx, at[1] + cy];
      if (!sure(c)) continue;
      open.push(c);
      for (const key of 'wasd') if (sure(next(c, key)) && stops(maze, pixel(c), key)) walls.push(edge(c, key));
    }
  }
  return { open, walls };
};
const SENSES = { sight: { look: see(300), seesAsItMoves: true }, near: { look: see(LISTEN), seesAsItMoves: true }, hearing: { look: hear } };

// The orders of breaking ties: a fixed stream of shuffles of w, a, s, d, drawn once a plan.
function tieOrders(seed) {
  let state = seed * 7919 + 1;
  const random = () => (state = (state * 16807) % 2147483647) / 2147483647;
  return () => {
    const keys = [...'wasd'];
    if (!seed) return keys;
    for (let i = 3; i > 0; i--) {
      const j = Math.floor(random() * (i + 1));
      [keys[i], keys[j]] = [keys[j], keys[i]];
    }
    return keys;
  };
}

function play(maze, sense, seed, tieBreak) {
  const pixel = (c) => [maze.start[0] + MOVE * c[0], maze.start[1] + MOVE * c[1]];
  const goalCentre = [(maze.goal[0][0] + maze.goal[1][0]) / 2, (maze.goal[0][1] + maze.goal[1][1]) / 2];
  const inGoal = (c) => { const [x, y] = pixel(c); return x >= maze.goal[0][0] && x <= maze.goal[1][0] && y >= maze.goal[0][1] && y <= maze.goal[1][1]; };
  const TIE_WEIGHT = tieBreak ? 0.01 : 0; // a step for every 100 cells farther from the start
  const map = newMap(), { free, walls, bounds } = map, looked = new Set(), order = tieOrders(seed);
  let at = [0, 0], keys = 0, goalPlaced = false;
  const placeGoal = () => {
    const [x, y] = pixel(at);
    if (goalPlaced || Math.abs(goalCentre[0] - x) >= WINDOW[0] || Math.abs(goalCentre[1] - y) >= WINDOW[1]) return;
    goalPlaced = true;
    map.grow(goalCentre.map((v, i) => Math.round((v - maze.start[i]) / MOVE)));
  };
  const look = () => {
    const { open: cells, walls: stopped } = SENSES[sense].look(maze, at, pixel);
    cells.forEach(map.open);
    stopped.forEach((w) => walls.add(w));
    placeGoal();
  };
  const move = (key) => {
    keys++;
    if (stops(maze, pixel(at), key)) { walls.add(edge(at, key)); return; }
    at = next(at, key);
    map.open(at);
    if (SENSES[sense].seesAsItMoves) placeGoal();
  };
  // The shortest way to the goal once placed (through the unknown inside the
  // bounds), else to the nearest known cell with an unknown side.
  const plan = () => {
    const seen = new Map([[cell(at), null]]), queue = [[at, 0]], keysInOrder = order();
    // No known cell is farther from the start than the bounds' farthest corner.
    const farthest = Math.hypot(Math.max(-bounds[0], bounds[2]), Math.max(-bounds[1], bounds[3]));
    let best = null;
    for (let i = 0; i < queue.length; i++) {
      const [c, steps] = queue[i];
      if (goalPlaced) { if (inGoal(c)) { best = { c }; break; } }
      else {
        if (best && steps - TIE_WEIGHT * farthest >= best.cost) break;
        if (unknownSides(c, map).length) {
          const cost = steps - TIE_WEIGHT * Math.hypot(...c);
          if (!best || cost < best.cost) best = { c, cost };
        }
      }
      for (const k of keysInOrder) {
        const to = next(c, k);
        if (walls.has(edge(c, k)) || seen.has(cell(to))) continue;
        if (!free.has(cell(to)) && !(goalPlaced && inside(to, bounds))) continue;
        seen.set(cell(to), { from: cell(c), k });
        queue.push([to, steps + 1]);
      }
    }
    if (!best) return null;
    const way = [];
    for (let c = cell(best.c); seen.get(c); c = seen.get(c).from) way.unshift(seen.get(c).k);
    return way;
  };
  const lookHere = () => { if (looked.has(cell(at))) return false; looked.add(cell(at)); look(); return true; };
  lookHere();
  while (!inGoal(at)) {
    if (keys > MOST_KEYS) return Infinity;
    const way = plan();
    if (!way) { if (lookHere()) continue; return Infinity; }
    let i = 0;
    for (; i < way.length && free.has(cell(next(at, way[i]))); i++) {
      const from = cell(at);
      move(way[i]);
      if (inGoal(at) || cell(at) === from) break;
    }
    if (inGoal(at) || i < way.length && free.has(cell(next(at, way[i])))) continue;
    if (lookHere()) continue;
    const key = i < way.length ? way[i] : unknownSides(at, map)[0];
    if (key) move(key);
  }
  return keys;
}

const args = process.argv.slice(2);
const tieBreak = args.includes('--tie-break');
const orders = Number(args[args.indexOf('--orders') + 1] ?? 24) || 24;
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)]}, ${sorted[0]} to ${sorted.at(-1)}`;
};
const ratios = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const count = (most) => values.filter((v) => v <= most).length;
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(2)}, ${sorted[0].toFixed(2)} to ${sorted.at(-1).toFixed(2)}; ` +
         `within 1.5 in ${count(1.5)} of ${values.length} orders, within 2 in ${count(2)}`;
};
const moves = MAZES.map((maze) => Object.fromEntries(Object.keys(SENSES).map((sense) =>
  [sense, Array.from({ length: orders }, (_, i) => play(maze, sense, i + 1, tieBreak))])));
console.log(`${orders} orders of breaking ties${tieBreak ? ', unknown cells about as near taken farthest from the start' : ''}`);
MAZES.forEach((maze, m) => {
  for (const sense of Object.keys(SENSES)) console.log(`${maze.name}, ${sense}: ${spread(moves[m][sense])} moves`);
  console.log(`${maze.name}, hearing over sight: ${ratios(moves[m].hearing.map((h, i) => h / moves[m].sight[i]))}`);
});
const together = (sense, i) => moves[0][sense][i] + moves[1][sense][i];
console.log(`both mazes, hearing over sight: ${ratios(moves[0].hearing.map((_, i) => together('hearing', i) / together('sight', i)))}`);
