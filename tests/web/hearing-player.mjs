// The player who hears: sound on (M), then only what the speakers play.
// A move is judged by what follows it: a bump is a wall, the chime is the
// goal, else it was a step (soft, and hidden by echoes still sounding, so
// not listened for). A look is a ping: each side's first echo tells how far the nearest
// wall on that side is (4 ms a unit of the ping's radius: about 2 ms a
// pixel), so everything nearer on that side is open; a first echo straight
// from one side says the wall that way stops the move that would reach it,
// up to three steps out. G places the goal by its beacon's way, from where
// the player stood; the goal lies where those ways meet.
import assert from 'node:assert/strict';
import { SECONDS_PER_PIXEL, hearBeacon, hearBumps, hearEchoes, hearNothingThere, pingOnset, recorded, soundEnd, wallsNear } from './ears.mjs';
import { MOVE, STEPS, cell, edge, hands, newMap, next, play, trace } from './players.mjs';
import { soundDesign } from './sound-reading.mjs';
import { sleep, waitUntil } from './waits.mjs';

const LISTEN_SECONDS = 0.35;  // a look's echoes are listened to at most this long: walls up to 175 px
const LISTEN_FIRST = 0.08;    // and at first this long past the ping's delay, then LISTEN_MORE longer at a time
const LISTEN_MORE = 0.04;
const MOVE_GAP = 0.1;          // moves are pressed at least this far apart, so that each bump is told from the next
const HEAR_MOVE_SECONDS = 0.12; // a move's bump is heard by this long after the key, or twice the delay heard last
const HEAR_CHIME_SECONDS = 0.35; // and a move into the goal is listened to this much longer, for the chime's last note
const PING_GAP = 0.05;         // a look's ping waits until the last ping has begun: started again, it silences the last one's echoes
const HEAR_MARGIN = 8;        // pixels short of the nearest wall heard that a cell is sure to be open
const NEAR_WALL = 21;         // a straight first echo this near walls the step that way
const FAR_WALL = 62;          // and one this near walls the way there, at the move it would stop
const WALL_GRID = 10;         // walls lie a multiple of this from where a player can stand, along each way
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

// The walls a ping's straight first echoes place beyond the next step,
// by side: how many moves that way are free before the one the wall stops.
// A wall d away stops the move that would reach it or pass it; the ears
// time it to within a few pixels, and it lies on the grid of walls.
function farWalls(first) {
  const walls = {};
  for (const [side, { distance, straight }] of Object.entries(first)) {
    if (!straight || distance <= NEAR_WALL || distance > FAR_WALL) continue;
    walls[side] = Math.ceil(Math.round(distance / WALL_GRID) * WALL_GRID / MOVE) - 1;
  }
  return walls;
}

export async function playByHearing(page, { mostKeys }) {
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
        lastPing = from + delay + soundDesign.BUMP_LEAD; // the bump's ping follows it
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
    for (const [side, stop] of Object.entries(farWalls(first))) {
      const key = SIDE_KEY[side];
      map.walls.add(edge(player.at.map((c, i) => c + stop * STEPS[key][i]), key));
    }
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
    const sound = await recorded(page, from - 0.01, from + delay + 0.35);
    const beacon = hearBeacon(sound, from), nothing = !beacon && hearNothingThere(sound, from);
    trace('hearing: G from', player.at, beacon ? `the goal ${beacon.across.toFixed(2)} across, ${beacon.up.toFixed(2)} up` :
      nothing ? 'out of sight' : 'no answer heard');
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
