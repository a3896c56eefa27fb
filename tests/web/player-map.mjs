// The long runs' players' map, in cells of one move from the start, and the
// ways through it: what every player shares that needs no browser, so that
// the model of the players (scripts/player-model.mjs) plans on it too.

export const STEPS = { w: [0, -1], s: [0, 1], a: [-1, 0], d: [1, 0] };
export const MOVE = 20; // one step of the game, in pixels

export const cell = ([x, y]) => `${x},${y}`;
export const edge = (at, key) => `${cell(at)}${key}`;
export const next = ([x, y], key) => [x + STEPS[key][0], y + STEPS[key][1]];
export const inside = ([x, y], b) => x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3];

// The player's map, in cells from the start: cells known open, moves known
// refused (edges), and bounds two cells beyond what it knows, which a way
// through the unknown stays inside.
export function newMap() {
  const map = { free: new Set(['0,0']), walls: new Set(), bounds: [0, 0, 0, 0] };
  map.grow = ([x, y]) => {
    const b = map.bounds;
    b[0] = Math.min(b[0], x - 2); b[1] = Math.min(b[1], y - 2);
    b[2] = Math.max(b[2], x + 2); b[3] = Math.max(b[3], y + 2);
  };
  map.open = (c) => { map.free.add(cell(c)); map.grow(c); };
  return map;
}

// The sides of a cell the map knows nothing of: no wall there, and the cell beyond not known open.
export const unknownSides = (c, { free, walls }) =>
  [...'wasd'].filter((k) => !walls.has(edge(c, k)) && !free.has(cell(next(c, k))));

// The shortest way through what the player knows, to a cell `wanted` names:
// known free cells only, or, towards a goal placed, unknown ones too.
export function way(from, wanted, { free, walls, bounds, throughUnknown }) {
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
