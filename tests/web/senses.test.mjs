// One planner, with senses of two kinds, compared: a player who
// sees (the canvas alone, as a sighted player watches it) and a player who
// hears (the speakers alone, through the test page's tap on the audio
// output). Each knows the rules and nothing of the maze, keeps a map of its
// own and plays with the planner of players.mjs, looking or listening from
// the edge of what it knows before stepping into the unknown. Both are to
// reach the goal of maze 1 and of maze 2, the one who hears within twice the
// moves of the one who sees. Each maze's fewest moves by the game's own rule
// are printed beside what each took. Afterwards the game's own state says
// whether the goal was reached, and whether the player's map put it where
// the game has it. Chromium.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { SECONDS_PER_PIXEL, hearBeacon, hearBumps, hearEchoes, pingOnset, recorded, soundEnd, wallsNear } from './ears.mjs';
import { insideGoal } from './game-page.mjs';
import { MAZES, MOVE, STEPS, cell, checkGame, edge, hands, newMap, next, openMaze, play, playedFile, readPlayed } from './players.mjs';
import { sceneText } from './scenes.mjs';
import { sleep, waitUntil } from './waits.mjs';

const FEWEST = JSON.parse(sceneText('fewest-moves.json')); // by the game's own movement rule, from the desktop's scenes
const MOST_KEYS = 5000;  // a player still wandering after this many is lost
const played = new Map(); // what each sense took, by maze
// SONAR_PLAYER_TRACE=1 prints every move and look as it is made.
const began = Date.now();
const trace = (...what) => {
  if (process.env.SONAR_PLAYER_TRACE) process.stderr.write(`${((Date.now() - began) / 1000).toFixed(1)} s: ${what.join(' ')}\n`);
};

// The player's eyes, installed on the page before its first key: they read
// the canvas's pixels and nothing else. The player stands at pixel (320,
// 239): a point of the game at (x, y) is drawn in pixel column x, row y - 1,
// and a line one column to the left. Echo dots are 5 pixels wide, the
// rings blue, the goal a white square; the player's own green triangle is
// what is green at rest.
function installEyes() {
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

async function playBySight(page, { mostKeys }) {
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

// The player who hears: sound on (M), then only what the speakers play.
// A move is judged by what follows it: a bump is a wall, the chime is the
// goal, else it was a step (soft, and hidden by echoes still sounding, so
// not listened for). A look is a ping: each side's first echo tells how far the nearest
// wall on that side is (4 ms a unit of the ping's radius: about 2 ms a
// pixel), so everything nearer on that side is open; a first echo straight
// from one side within a step says the step that way is walled. G places
// the goal by its beacon's way, from where the player stood; the goal lies
// where those ways meet.
const LISTEN_SECONDS = 0.35;  // a look's echoes are listened to at most this long: walls up to 175 px
const LISTEN_FIRST = 0.08;    // and at first this long past the ping's delay, then LISTEN_MORE longer at a time
const LISTEN_MORE = 0.04;
const MOVE_GAP = 0.1;          // moves are pressed at least this far apart, so that each bump is told from the next
const HEAR_MOVE_SECONDS = 0.12; // a move's bump is heard by this long after the key, or twice the delay heard last
const HEAR_CHIME_SECONDS = 0.35; // and a move into the goal is listened to this much longer, for the chime's last note
const PING_GAP = 0.05;         // a look's ping waits until the last ping has begun: started again, it silences the last one's echoes
const HEAR_MARGIN = 8;        // pixels short of the nearest wall heard that a cell is sure to be open
const NEAR_WALL = 21;         // a straight first echo this near walls the step that way
const ASK_EVERY = 3;          // moves away from where G was last asked, in cells, before asking again
const ASK_AGAIN = 3;          // the same, once the goal is placed, to place it better
const SIDE_KEY = { left: 'a', right: 'd', above: 'w', below: 's' };
const sideOf = (dx, dy) => (Math.abs(dx) >= Math.abs(dy) ? (dx < 0 ? 'left' : 'right') : (dy < 0 ? 'above' : 'below'));

// Where the ways G's beacons gave meet: the point nearest all of them in the
// least squares, drawn a little towards 150 px along the last, so that one
// way alone gives a point on it.
function whereWaysMeet(ways) {
  let [a, b, c, x, y] = [0, 0, 0, 0, 0];
  const add = ([px, py], [ux, uy], weight) => {
    const [m11, m12, m22] = [1 - ux * ux, -ux * uy, 1 - uy * uy];
    a += weight * m11; b += weight * m12; c += weight * m22;
    x += weight * (m11 * px + m12 * py); y += weight * (m12 * px + m22 * py);
  };
  for (const w of ways) add(w.from, w.toward, 1);
  const last = ways.at(-1), prior = [last.from[0] + 150 * last.toward[0], last.from[1] + 150 * last.toward[1]];
  a += 0.01; c += 0.01; x += 0.01 * prior[0]; y += 0.01 * prior[1];
  const det = a * c - b * b;
  return [(c * x - b * y) / det, (a * y - b * x) / det];
}

// Whether listening longer than `seconds` past the ping could change what
// it says: no more, once every side has its first echo, settled
// (hearEchoes's SETTLING frames), and a first echo near enough to wall a
// step has had time for its twin at twice the distance (wallsNear).
const SETTLED_PIXELS = 8;
function allHeard({ first }, seconds) {
  const distances = Object.keys(SIDE_KEY).map((side) => first[side]?.distance);
  if (distances.includes(undefined)) return false;
  const needed = Math.max(...distances.map((d) => (d <= NEAR_WALL ? 2 * d + 3 : d))) + SETTLED_PIXELS;
  return seconds >= needed * SECONDS_PER_PIXEL;
}

async function playByHearing(page, { mostKeys }) {
  const press = hands(page);
  const counts = { keys: 0, bumps: 0, pings: 0, asked: 0 };
  const map = newMap();
  const looked = new Set();
  const player = { map, counts, looked, at: [0, 0], reached: false };
  const ways = [], notGoal = new Set();
  let goal = null, askedAt = null, lastPing = -Infinity;
  const here = () => player.at.map((c) => c * MOVE);
  await press('m');
  await waitUntil(page, () => sonarAudio.end() > 0 && sonarAudio.end() > sonarAudio.now() - 0.3, null, 'the sound on and recorded');
  const clock = () => page.evaluate(() => sonarAudio.now());
  // Sleeps until the clock passes `time`, asking it as seldom as it may.
  const untilClock = async (time) => {
    for (let now = await clock(); now < time; now = await clock()) await sleep(Math.max(5, 1000 * (time - now)));
  };
  // A key is pressed this long after the last was taken, not sent: a loaded page takes a key late.
  const untilNextKey = () => untilClock(lastTaken + Math.max(MOVE_GAP, delay + 0.05));

  // Moves are pressed a little apart and judged after the fact, together:
  // each bump belongs to the last key pressed before it, and where the moves
  // led is counted again from where they began. A move into a cell not known
  // open, or into the goal, is judged before the next.
  const pending = [];
  let pendingFrom = null, lastTaken = -Infinity, delay = 0.1;
  // `sound`, if given, is what was recorded since the moves, kept if it lasts long enough.
  const judge = async (sound = null) => {
    if (!pending.length) return false;
    const first = pending[0].from, last = pending.at(-1), chime = pending.some((p) => p.intoGoal) ? HEAR_CHIME_SECONDS : 0;
    // Up to a bump's delay past the last key sent, and past when it was taken: a loaded page takes a key late.
    const end = Math.max(last.from + Math.max(HEAR_MOVE_SECONDS, 2 * delay), last.taken + HEAR_MOVE_SECONDS) + chime;
    const lasts = sound && sound.start <= first - 0.01 && soundEnd(sound) >= end;
    let heard = hearBumps(lasts ? sound : await recorded(page, first - 0.01, end), first);
    const cut = heard.find((h) => h.what === 'cut');
    if (cut) {
      trace('hearing: a chime cut short at', cut.at.toFixed(2), ', heard again');
      await untilClock(cut.at + 0.25);
      heard = hearBumps(await recorded(page, first - 0.01, cut.at + 0.25), first).filter((h) => h.what !== 'cut');
    }
    // Keys are pressed further apart than a sound's delay after its key (`delay`, the longest heard lately).
    const owner = (at) => Math.max(0, pending.findLastIndex((p) => p.from <= at - 0.01));
    const bumped = new Set(heard.filter((h) => h.what === 'bump').map((h) => owner(h.at)));
    const chimed = heard.some((h) => h.what === 'chime');
    for (const h of heard) delay = Math.min(0.3, Math.max(0.9 * delay, h.at - pending[owner(h.at)].from));
    let at = pendingFrom;
    pending.forEach(({ key, from }, i) => {
      trace('hearing: move', key, 'from', at, bumped.has(i) ? 'bump' : 'step');
      if (bumped.has(i)) {
        counts.bumps++;
        map.walls.add(edge(at, key));
        lastPing = from + delay + 0.07; // the bump's ping follows it by 70 ms
        return;
      }
      at = next(at, key);
      map.open(at);
    });
    const changed = bumped.size > 0 || chimed || cell(at) !== cell(player.at);
    if (chimed) player.reached = true;
    player.at = at;
    pending.length = 0;
    return changed;
  };
  player.settle = judge;
  player.move = async (key) => {
    counts.keys++;
    const to = next(player.at, key);
    await untilNextKey();
    if (!pending.length) pendingFrom = player.at;
    const intoGoal = !!player.wanted()?.(to);
    pending.push({ key, from: await clock(), intoGoal });
    await press(key);
    lastTaken = pending.at(-1).taken = await clock();
    if (map.free.has(cell(to)) && !intoGoal) player.at = to; // judged with the moves after it
    else if (intoGoal || looked.has(cell(to))) await judge();
    else await judgeWithLook(to);
  };

  // The ping a look starts is told from a bump's, asked for just before.
  const pingsOver = () => untilClock(lastPing + PING_GAP);
  // A ping from here, heard: {from, sound, ping}, the ping's onset null
  // where it was not heard; the sound recorded from `since`, if earlier.
  // It is listened to only until what it says can no longer change (allHeard).
  const pingOnce = async (since = Infinity) => {
    counts.pings++;
    const from = await clock();
    await press(' ');
    const start = Math.min(since, from - 0.01), latest = from + delay + LISTEN_SECONDS + 0.05;
    for (let to = from + delay + LISTEN_FIRST; ; to = Math.min(latest, to + LISTEN_MORE)) {
      await sleep(Math.max(0, 1000 * (to - await clock())));
      const sound = await recorded(page, start, to);
      const ping = pingOnset(sound, from - 0.005);
      if (to >= latest || ping !== null && allHeard(hearEchoes(sound, ping, soundEnd(sound) - ping - 0.01), soundEnd(sound) - ping - 0.01)) {
        return { from, sound, ping };
      }
    }
  };
  // What a ping's echoes say of the cells around.
  const understand = ({ from, sound, ping }) => {
    lastPing = ping;
    delay = Math.min(0.3, Math.max(0.9 * delay, ping - from));
    const heard = hearEchoes(sound, ping, Math.min(LISTEN_SECONDS, soundEnd(sound) - ping - 0.01));
    const { first, last } = heard;
    // Each side is open up to its first echo; a side with none, as far as anything was heard.
    const reach = Object.fromEntries(Object.keys(SIDE_KEY).map((side) => [side, first[side]?.distance ?? last]));
    const walled = wallsNear(heard, NEAR_WALL);
    // For the trace, each near first echo: its distance, s if it sounded straight, and the side's echoes within 60 px.
    const near = Object.entries(first).filter(([, e]) => e.distance < 30).map(([side, e]) =>
      `${side}:${e.distance.toFixed(0)}${e.straight ? 's' : ''}/${heard.any[side].filter((d) => d < 60).map((d) => d.toFixed(0)).join('.')}`);
    trace('hearing: look from', player.at, Object.entries(reach).map(([side, d]) => `${side} ${d.toFixed(0)}`).join(', '),
      'walls', walled, 'near', near.join(' '));
    const span = Math.ceil(Math.max(...Object.values(reach)) / MOVE);
    for (let cx = player.at[0] - span; cx <= player.at[0] + span; cx++) {
      for (let cy = player.at[1] - span; cy <= player.at[1] + span; cy++) {
        const [dx, dy] = [(cx - player.at[0]) * MOVE, (cy - player.at[1]) * MOVE];
        if (Math.hypot(dx, dy) + HEAR_MARGIN < reach[sideOf(dx, dy)]) map.open([cx, cy]);
      }
    }
    for (const side of walled) map.walls.add(edge(player.at, SIDE_KEY[side]));
  };
  // A look listens without a word to the page until its echoes are in.
  player.look = async () => {
    await judge();
    await pingsOver();
    let heard = { ping: null };
    // A ping not heard (as the first may not be, while the sound starts) is pinged again.
    for (let tries = 0; heard.ping === null; tries++) {
      assert.ok(tries < 3, `no ping heard at ${cell(player.at)}`);
      heard = await pingOnce();
    }
    understand(heard);
  };
  // A move into a cell not yet looked from is followed by a look's ping as
  // soon as a next move could be, and judged with it: a step's ping is the
  // new cell's look. A bump pings by itself first, where the player has looked.
  const judgeWithLook = async (to) => {
    await untilNextKey();
    const heard = await pingOnce(pending[0].from - 0.01);
    await judge(heard.sound);
    if (cell(player.at) !== cell(to) || heard.ping === null) return;
    understand(heard);
    looked.add(cell(to));
  };
  const ask = async () => {
    await judge();
    askedAt = player.at;
    counts.asked++;
    const from = await clock();
    await press('g');
    await sleep(1000 * (delay + 0.3));
    const beacon = hearBeacon(await recorded(page, from - 0.01, from + delay + 0.35), from);
    trace('hearing: G from', player.at, beacon ? `the goal ${beacon.across.toFixed(2)} across, ${beacon.up.toFixed(2)} up` : 'out of sight');
    if (!beacon) return;
    const length = Math.hypot(beacon.across, beacon.up);
    ways.push({ from: here(), toward: [beacon.across / length, -beacon.up / length] });
    goal = whereWaysMeet(ways);
    map.grow(goal.map((v) => Math.round(v / MOVE)));
  };
  player.wanted = () => (goal ? (c) => !notGoal.has(cell(c)) &&
    Math.abs(c[0] * MOVE - goal[0]) <= MOVE && Math.abs(c[1] * MOVE - goal[1]) <= MOVE : null);
  player.beforePlan = async () => {
    await judge();
    const { at } = player;
    const moved = askedAt ? Math.max(Math.abs(at[0] - askedAt[0]), Math.abs(at[1] - askedAt[1])) : Infinity;
    const inGoal = player.wanted()?.(at);
    if (inGoal) notGoal.add(cell(at)); // no chime here: not inside the goal after all
    if (inGoal || moved >= (goal ? ASK_AGAIN : ASK_EVERY)) await ask();
  };
  await player.look(); // the first ping also says the sound is heard
  looked.add(cell(player.at));
  await play(player, { mostKeys, goal: () => `placed at ${goal}` });
  await judge();
  return { ...counts, at: player.at };
}

const SENSES = [
  { name: 'sight', play: playBySight, ready: (page) => page.evaluate(installEyes) },
  { name: 'hearing', play: playByHearing, ready: async () => {} },
];

// SONAR_SENSE and SONAR_MAZE (1 or 2) pick one case, so that ctest runs each
// beside other cases; the player who sees then leaves its figures in
// SONAR_PLAYED, where the player who hears of the same maze reads them.
const chosen = (maze, sense) => (!process.env.SONAR_SENSE || process.env.SONAR_SENSE === sense.name) &&
  (!process.env.SONAR_MAZE || `maze ${process.env.SONAR_MAZE}` === maze.name);
const playedBySight = (maze) => played.get(`${maze.name} sight`) ?? readPlayed(maze, 'sight');

for (const maze of MAZES) {
  for (const sense of SENSES) {
    if (!chosen(maze, sense)) continue;
    test(`by ${sense.name} alone, a player reaches the goal of ${maze.name}, chosen from the keyboard menu`, async () => {
      // The player who hears is stopped past twice the moves of the one who sees, where it has already failed.
      const seen = sense.name === 'hearing' ? playedBySight(maze) : undefined;
      if (sense.name === 'hearing') assert.ok(seen, `the player who sees did not reach the goal of ${maze.name}: no moves to measure hearing against`);
      if (process.env.SONAR_PLAYED) rmSync(playedFile(maze, sense.name), { force: true });
      const { page, close } = await openMaze(maze, sense.ready);
      const start = Date.now();
      const result = await sense.play(page, { mostKeys: seen ? 2 * seen.keys + 1 : MOST_KEYS });
      const seconds = (Date.now() - start) / 1000;
      console.log(`${maze.name}, by ${sense.name}: ${result.keys} moves, ${result.bumps} bumps, ${result.pings} pings, ` +
                  (result.asked === undefined ? '' : `${result.asked} times G, `) +
                  `${seconds.toFixed(0)} s; the fewest moves by the game's rule: ${FEWEST[maze.name].moves}`);
      await checkGame(page, maze, result.at);
      played.set(`${maze.name} ${sense.name}`, result);
      if (process.env.SONAR_PLAYED) {
        mkdirSync(process.env.SONAR_PLAYED, { recursive: true });
        writeFileSync(playedFile(maze, sense.name), JSON.stringify(result));
      }
      await close();
      if (!seen) return;
      assert.ok(result.keys <= 2 * seen.keys,
        `by hearing, ${result.keys} moves to the goal of ${maze.name}: more than twice the ${seen.keys} by sight`);
    });
  }
}
