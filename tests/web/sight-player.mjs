// The player who sees: the canvas alone, as a sighted player watches it,
// through eyes installed on the page that read its pixels and nothing else.
// It keeps a map of its own and plays with the planner of players.mjs,
// looking (a ping, watched to its end) from the edge of what it knows.
import { insideGoal } from './game-page.mjs';
import { MOVE, STEPS, edge, hands, newMap, next, play, trace } from './players.mjs';

// The player's eyes, installed on the page before its first key: they read
// the canvas's pixels and nothing else. The player stands at pixel (320,
// 239): a point of the game at (x, y) is drawn in pixel column x, row y - 1,
// and a line one column to the left. Echo dots are 5 pixels wide, the
// rings blue, the goal a white square; the player's own green triangle is
// what is green at rest.
export function installEyes() {
  const W = 640, H = 480, CX = 320, CY = 239;
  const gl = Module.ctx, rgba = new Uint8Array(W * H * 4);
  const read = () => gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  // Pixel i counts from the top row; the GL buffer's rows go up from the bottom.
  const at = (i) => ((H - 1 - Math.floor(i / W)) * W + i % W) * 4;
  const isGreen = (k) => !rgba[k] && rgba[k + 1] && !rgba[k + 2];
  read();
  const triangle = new Uint8Array(W * H);
  for (let i = 0; i < W * H; i++) triangle[i] = isGreen(at(i)) ? 1 : 0;

  // What one look at the screen shows: the nearest ring's radius (null for
  // none), the white square's pixels as [left, top, right, bottom], and how
  // many pixels are white (the whole outline shows once the goal is reached).
  // With `dots`, a mask of green seen before, it adds the green seen now and
  // counts what is new.
  const glance = (dots = null) => {
    read();
    let ring = Infinity, whites = 0, newGreen = 0;
    const box = [W, H, -1, -1];
    for (let i = 0; i < W * H; i++) {
      const k = at(i), red = rgba[k], green = rgba[k + 1], blue = rgba[k + 2];
      if (!red && !green && blue) ring = Math.min(ring, Math.hypot(i % W - CX, Math.floor(i / W) - CY));
      else if (red === 255 && green === 255 && blue === 255) {
        const c = i % W, r = Math.floor(i / W);
        whites++;
        box[0] = Math.min(box[0], c); box[1] = Math.min(box[1], r); box[2] = Math.max(box[2], c); box[3] = Math.max(box[3], r);
      } else if (dots && !red && green && !blue && !triangle[i] && !dots[i]) { dots[i] = 1; newGreen++; }
    }
    return { ring: ring === Infinity ? null : ring, square: whites ? box : null, whites, newGreen };
  };

  // Where the dots' centres are: every pixel whose 5 x 5 block is green (a
  // pixel under the triangle may be), the triangle's own inside aside; as
  // offsets in pixels of the game from the player.
  const centres = (dots) => {
    const seen = (c, r) => dots[r * W + c] || triangle[r * W + c];
    const found = [];
    for (let r = 2; r < H - 2; r++) for (let c = 2; c < W - 2; c++) {
      if (!seen(c, r)) continue;
      let all = true, under = 0;
      for (let dr = -2; dr <= 2 && all; dr++) for (let dc = -2; dc <= 2 && all; dc++) {
        all = seen(c + dc, r + dr);
        under += triangle[(r + dr) * W + c + dc];
      }
      if (all && under < 13) found.push([c - CX, r - CY]);
    }
    return found;
  };

  // The game runs a turn of its own between two of these: the eyes look at
  // every turn of a ping's start, where the dots of near walls come and go
  // within a few turns, and less often as the rings grow and their dots
  // stay longer.
  const channel = new MessageChannel(), waiting = [];
  channel.port1.onmessage = () => waiting.shift()();
  const turns = async (n) => {
    for (let i = 0; i < n; i++) await new Promise((done) => { waiting.push(done); channel.port2.postMessage(null); });
  };
  const keyDown = () => new Promise((done) => addEventListener('keydown', done, { capture: true, once: true }));
  window.eyes = {
    glance: () => glance(),
    // The screen before the next key, and a dozen turns after it is taken.
    // Before it is sent, not as it is taken: the page draws a ping's first
    // steps inside the key's own handler.
    afterKey: async () => {
      const { ring } = glance();
      await keyDown();
      await turns(12);
      return { ...glance(), ringBefore: ring };
    },
    // Watches the ping the next key starts until its outer ring is beyond
    // the window's corners or the rings are gone. Returns the dots' centres,
    // and how far out every wall has been found: the outer ring's radius at
    // the look before the last one that showed new dots (after that the dots
    // may have stopped for want of room, not of walls).
    watch: async () => {
      await keyDown();
      const dots = new Uint8Array(W * H);
      let reach = 0, before = 0, sawRing = false, view = { ring: null };
      for (let looks = 0; looks < 1000; looks++) {
        await turns(Math.max(1, Math.round(0.4 * (view.ring ?? 0))));
        view = glance(dots);
        if (view.ring === null ? sawRing : view.ring * 2 > 400) break;
        sawRing ||= view.ring !== null;
        if (view.newGreen) reach = before;
        before = view.ring === null ? 0 : 2 * view.ring;
      }
      return { centres: centres(dots), reach, view };
    },
  };
}

// What the player who sees knows of the walls: the lines its dots lie on,
// runs of dots no further apart than GAP along a row or a column, in pixels
// from the start.
const GAP = 24;
function wallLines(points) {
  const rows = new Map(), columns = new Map(), lines = { across: [], upright: [] };
  for (const [x, y] of points) {
    if (!rows.has(y)) rows.set(y, []);
    if (!columns.has(x)) columns.set(x, []);
    rows.get(y).push(x);
    columns.get(x).push(y);
  }
  const inRun = new Set();
  const runs = (groups, into, name) => {
    for (const [line, values] of groups) {
      values.sort((a, b) => a - b);
      for (let i = 0; i < values.length;) {
        let j = i;
        while (j + 1 < values.length && values[j + 1] - values[j] <= GAP) j++;
        if (values[j] - values[i] >= 2) {
          into.push({ line, low: values[i], high: values[j] });
          for (let k = i; k <= j; k++) inRun.add(name === 'row' ? `${values[k]},${line}` : `${line},${values[k]}`);
        }
        i = j + 1;
      }
    }
  };
  runs(rows, lines.across, 'row');
  runs(columns, lines.upright, 'column');
  // A dot in no run may be either: it stops moves both ways.
  for (const [x, y] of points) {
    if (inRun.has(`${x},${y}`)) continue;
    lines.across.push({ line: y, low: x, high: x });
    lines.upright.push({ line: x, low: y, high: y });
  }
  return lines;
}

// The game's rule, as a player knows it: a move is the whole step of 20,
// both ends included, and a wall across it, its own ends included, stops it.
function stops(lines, [x, y], key) {
  const [dx, dy] = STEPS[key];
  const [walls, along, from] = dy ? [lines.across, x, y] : [lines.upright, y, x];
  const way = dx + dy; // -1 up or left, 1 down or right
  return walls.some((w) => w.low <= along && along <= w.high &&
                           (way < 0 ? w.line <= from && from <= w.line + MOVE : w.line - MOVE <= from && from <= w.line));
}

const WINDOW_HALF = [310, 230]; // the part of the window a look can be sure of, from the player
const REACH_MARGIN = 8;
const WON_WHITES = 400; // more white than the square's outline: the whole maze is shown

export async function playBySight(page, { mostKeys }) {
  const press = hands(page);
  // Presses a key with the eyes on the screen, and returns what they saw.
  const pressWatching = async (key, watch) => {
    const seen = page.evaluate(watch);
    await press(key);
    return seen;
  };
  const counts = { keys: 0, bumps: 0, pings: 0 };
  const map = newMap();
  const dots = new Map(); // every dot's centre seen, in pixels from the start
  let goal = null;        // the goal's corners, in pixels from the start
  const player = { map, counts, at: [0, 0], reached: false };
  const here = () => player.at.map((c) => c * MOVE);
  const see = (view) => {
    if (view.whites > WON_WHITES) player.reached = true;
    const s = view.square;
    // Only a whole square tells where the goal is: one cut by the window's edge does not.
    if (goal || player.reached || !s || s[0] <= 0 || s[1] <= 0 || s[2] >= 639 || s[3] >= 479) return;
    const [x, y] = here();
    goal = [s[0] + 1 - 320 + x, s[1] - 240 + y, s[2] + 1 - 320 + x, s[3] - 240 + y];
    map.grow([Math.floor(goal[0] / MOVE), Math.floor(goal[1] / MOVE)]);
    map.grow([Math.ceil(goal[2] / MOVE), Math.ceil(goal[3] / MOVE)]);
  };
  player.move = async (key) => {
    counts.keys++;
    const view = await pressWatching(key, () => window.eyes.afterKey());
    // A refused move starts a ping: a ring that was not there as the key was
    // taken, or one smaller than the ring there was.
    if (view.ring !== null && (view.ringBefore === null || view.ring < view.ringBefore)) {
      counts.bumps++;
      map.walls.add(edge(player.at, key));
      see(view);
      return;
    }
    player.at = next(player.at, key);
    map.open(player.at);
    see(view);
    trace('sight: move', key, 'to', player.at);
  };
  player.look = async () => {
    counts.pings++;
    const { centres, reach, view } = await pressWatching(' ', () => window.eyes.watch());
    trace('sight: look from', player.at, 'dots', centres.length, 'sure of', reach.toFixed(0), 'px');
    see(view);
    const [x, y] = here();
    for (const [dx, dy] of centres) dots.set(`${x + dx},${y + dy}`, [x + dx, y + dy]);
    const lines = wallLines(dots.values());
    // Every cell the look was sure of is known, and each of its moves that stays in sight.
    const sure = ([cx, cy]) => {
      const [dx, dy] = [cx * MOVE - x, cy * MOVE - y];
      return Math.hypot(dx, dy) < reach - REACH_MARGIN && Math.abs(dx) < WINDOW_HALF[0] && Math.abs(dy) < WINDOW_HALF[1];
    };
    const span = Math.ceil(reach / MOVE);
    for (let cx = player.at[0] - span; cx <= player.at[0] + span; cx++) {
      for (let cy = player.at[1] - span; cy <= player.at[1] + span; cy++) {
        if (!sure([cx, cy])) continue;
        map.open([cx, cy]);
        for (const key of 'wasd') if (sure(next([cx, cy], key)) && stops(lines, [cx * MOVE, cy * MOVE], key)) map.walls.add(edge([cx, cy], key));
      }
    }
  };
  player.wanted = () => (goal ? (c) => insideGoal([c[0] * MOVE, c[1] * MOVE], goal) : null);
  see(await page.evaluate(() => window.eyes.glance()));
  await play(player, { mostKeys, goal: () => `seen at ${goal}` });
  return { ...counts, at: player.at };
}
