// What the page's sound decides, without Web Audio: which cues a frame
// sounds; from a frame's new echoes, the player's place and the ping's
// radius to when its voices are heard, one for each side, their left and
// right gains and their pitch; the goal's beacon; and the limiter's curve.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { soundDesign as design } from './sound-reading.mjs';

const PLAYER = [1000, 1000];
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-6, `${what}: ${a}, not ${b}`);

// An echo store as the page sees it: x, y and brightness's bits, three words an echo.
function store(echoes) {
  const words = new Int32Array(3 + 3 * echoes.length); // a word before the store, as an offset into the heap
  echoes.forEach(([x, y], i) => { words[3 + 3 * i] = x; words[4 + 3 * i] = y; });
  return words;
}
const SIDES = ['left', 'right', 'above', 'below']; // the design's order of sides
const sidesOf = (echoes, from = 0, to = echoes.length, sides = design.clearSides([]), radius = 0) =>
  design.addEchoes(store(echoes), 3, from, to, PLAYER[0], PLAYER[1], sides, radius);
// The voices heard, by side, at the ping's radius: one for each side some echo of the outer ring lies on.
const voicesOf = (echoes, radius = 50, from = 0, to = echoes.length) =>
  Object.fromEntries(sidesOf(echoes, from, to, design.clearSides([]), radius).flatMap((sums, i) =>
    (sums.count ? [[SIDES[i], { ...design.voiceOf(sums, {}), delay: design.echoDelay(radius) }]] : [])));
const at = (dx, dy) => [PLAYER[0] + dx, PLAYER[1] + dy];
const OCTAVE_UP = Math.SQRT2, OCTAVE_DOWN = Math.SQRT1_2; // half an octave either way of the middle
const CENTRED = { left: Math.SQRT1_2, right: Math.SQRT1_2 };
const LEFT = { left: 1, right: 0, frequency: 660 }, RIGHT = { left: 0, right: 1, frequency: 660 };
const ABOVE = { ...CENTRED, frequency: 660 * OCTAVE_UP }, BELOW = { ...CENTRED, frequency: 660 * OCTAVE_DOWN };

describe('a voice for each side a frame\'s new echoes lie on', () => {
  const CASES = [
    // [what, echoes, radius, expected {side: {left, right, frequency, delay}}, and no voice on any other side]
    ['a wall straight to the left is heard fully left, at the middle pitch', [at(-100, 0)], 50,
      { left: { ...LEFT, delay: 0.2 } }],
    ['a wall straight to the right is heard fully right', [at(100, 0)], 50, { right: RIGHT }],
    ['a wall straight above is centred, half an octave up', [at(0, -100)], 50, { above: ABOVE }],
    ['a wall straight below is centred, half an octave down', [at(0, 100)], 50, { below: BELOW }],
    ['twice as far as full level is half as loud', [at(-300, 0)], 150, { left: { left: 0.5, right: 0, delay: 0.6 } }],
    ['a corner, walls above and to the left, is two voices: one on the left, one centred and higher',
      [at(-100, 0), at(0, -100)], 50, { left: LEFT, above: ABOVE }],
    ['a corridor running up and down, walls left and right, is a voice in each ear at the middle pitch',
      [at(-100, 0), at(100, 0)], 50, { left: LEFT, right: RIGHT }],
    ['a corridor running across, walls above and below, is two centred voices, one higher, one lower',
      [at(0, -100), at(0, 100)], 50, { above: ABOVE, below: BELOW }],
    ['four walls at once are four voices, one for each side', [at(-100, 0), at(100, 0), at(0, -100), at(0, 100)], 50,
      { left: LEFT, right: RIGHT, above: ABOVE, below: BELOW }],
    ['four quiet echoes on one side add up in energy', [at(-600, 0), at(-600, 0), at(-600, 0), at(-600, 0)], 300,
      { left: { left: 0.5, right: 0, delay: 1.2 } }],
    ['a thousand echoes on one side are still one voice at full level', Array(1000).fill(at(-599, 0)), 299.5,
      { left: { left: 1, right: 0, delay: 1.198 } }],
    // The middle ring, at one radius, finds again what the outer ring found at half the radius.
    ['the middle ring\'s echo of a wall is not heard again', [at(-100, 0)], 100, {}],
    ['of the two rings\' echoes in one frame, only the outer ring\'s are heard', [at(-50, 0), at(0, 50), at(100, 0)], 50,
      { right: RIGHT }],
    ['an echo just past one and a half radii is the outer ring\'s', [at(0, -76)], 50, { above: ABOVE }],
    // A side's voice is as loud as its echoes together and lies where the
    // nearest of them does: a wall straight that way is heard straight that
    // way, not as the middle of the echoes beside it that come with it.
    ['sixteen echoes of a wall on the left, half of them up the diagonal, are one voice at full level, fully left',
      [...Array(8).fill(at(-100, 0)), ...Array(8).fill(at(-100, -100))], 50, { left: { left: 1, right: 0, frequency: 660 } }],
    ['a wall straight below and its echoes just beside are heard straight below', [at(-20, 98), at(0, 100), at(20, 98)], 50,
      { below: BELOW }],
    ['walls at both lower diagonals are heard where the first of them lies, not straight below', [at(-60, 80), at(60, 80)], 50,
      { below: { left: Math.cos(0.1 * Math.PI), right: Math.sin(0.1 * Math.PI), frequency: 660 * 2 ** -0.4 } }],
    ['of echoes on one side, the nearest is pitched, not the more of them', [at(-100, -60), at(-100, -60), at(-100, 50)], 50,
      { left: { frequency: 660 * 2 ** (-0.5 * 50 / Math.hypot(100, 50)) } }],
    ['of echoes as near on one side, the straightest is heard: a wall in the way over one beside the way',
      [at(-10, -60), at(0, -61)], 35, { above: ABOVE }],
    ['an echo nearer by more than the rings grow in a gathering is heard, however straight the other',
      [at(-20, -60), at(0, -70)], 35, { above: { left: Math.cos((1 - 20 / Math.hypot(20, 60)) * Math.PI / 4) } }],
    ['no echo is no voice', [], 50, {}],
  ];
  for (const [what, echoes, radius, expected] of CASES)
    test(what, () => {
      const voices = voicesOf(echoes, radius);
      assert.deepEqual(Object.keys(voices).sort(), Object.keys(expected).sort(), 'the sides heard');
      const outer = echoes.filter(([x, y]) => Math.hypot(x - PLAYER[0], y - PLAYER[1]) > 1.5 * radius).length;
      assert.equal(Object.values(voices).reduce((n, v) => n + v.count, 0), outer, 'every echo of the outer ring in a voice');
      for (const [side, voice] of Object.entries(expected))
        for (const [key, value] of Object.entries(voice)) near(voices[side][key], value, `${side} ${key}`);
    });

  const SIDE_OF = [
    // [what, dx, dy (down), side]
    ['mostly left, a little above', -100, -99, 'left'],
    ['mostly above, a little left', -99, -100, 'above'],
    ['mostly below', 30, 80, 'below'],
    ['mostly right', 80, -30, 'right'],
    // A diagonal goes to left or right: the ears tell sides apart more surely than pitch.
    ['on the diagonal up and left', -50, -50, 'left'],
    ['on the diagonal down and right', 50, 50, 'right'],
  ];
  for (const [what, dx, dy, side] of SIDE_OF)
    test(`an echo ${what} is on the ${side}`, () => assert.equal(SIDES[design.sideOf(dx, dy)], side));

  test('however many echoes, wherever, at most one voice for each side, none beyond full level', () => {
    const echoes = Array.from({ length: 1000 }, (_, i) => at(Math.round(300 * Math.cos(i * 2.4)), Math.round(300 * Math.sin(i * 1.7))));
    const voices = voicesOf(echoes);
    assert.ok(Object.keys(voices).length <= 4, `voices: ${Object.keys(voices)}`);
    for (const [side, voice] of Object.entries(voices))
      assert.ok(Math.hypot(voice.left, voice.right) <= 1 + 1e-12, `${side}: gains ${voice.left}, ${voice.right}, beyond full level together`);
  });

  test('a side with no echo is a silent voice', () => {
    const voice = design.voiceOf(design.clearSums({}), {});
    for (const [key, value] of Object.entries({ count: 0, left: 0, right: 0, frequency: 660 })) near(voice[key], value, key);
  });

  test('only the echoes from .. to are heard, not those heard before', () => {
    const voices = voicesOf([at(-100, 0), at(100, 0)], 50, 1, 2);
    assert.deepEqual(Object.keys(voices), ['right']);
    assert.equal(voices.right.count, 1);
    near(voices.right.right, 1, 'right');
  });

  test('the echoes of several frames gathered are the voices of them all', () => {
    const first = [at(-100, 0), at(0, -300)], second = [at(100, 0), at(0, 120), at(-40, 30)];
    const gathered = sidesOf(second, 0, 3, sidesOf(first)), once = sidesOf([...first, ...second]);
    for (let side = 0; side < 4; side++) {
      const [a, b] = [design.voiceOf(gathered[side], {}), design.voiceOf(once[side], {})];
      for (const key of ['count', 'left', 'right', 'frequency']) near(a[key], b[key], `${SIDES[side]} ${key}`);
    }
  });

  test('farther is quieter, and gains fall as one over the distance past full level', () => {
    const levels = [150, 200, 400, 800].map((d) => voicesOf([at(-d, 0)]).left.left);
    assert.deepEqual(levels.map((l) => +l.toFixed(6)), [1, 0.75, 0.375, 0.1875]);
  });

  test('placement is equal-power: the two gains\' energies sum to the level\'s', () => {
    for (const angle of [0, 0.3, 1, 2, 3, 4, 5, 6]) {
      const [voice] = Object.values(voicesOf([at(Math.round(100 * Math.cos(angle)), Math.round(100 * Math.sin(angle)))]));
      near(voice.left ** 2 + voice.right ** 2, 1, `energy at angle ${angle}`);
    }
  });
});

describe('the goal\'s beacon', () => {
  // A goal square 60 wide, as the game's, its centre (dx, dy) from the player.
  const goalAt = (dx, dy) => [PLAYER[0] + dx - 30, PLAYER[1] + dy - 30, PLAYER[0] + dx + 30, PLAYER[1] + dy + 30];
  const beacon = (dx, dy) => design.goalVoice(goalAt(dx, dy), PLAYER[0], PLAYER[1], {});
  const level = (voice) => Math.hypot(voice.left, voice.right);
  const CASES = [
    // [what, the goal's centre from the player, expected {left, right, frequency}]
    ['to the right, level with the player, is heard fully right at the middle pitch, at 1 / (1 + 120 / 100)', [120, 0],
      { left: 0, right: 1 / 2.2, frequency: 660 }],
    ['to the left is heard fully left', [-120, 0], { left: 1 / 2.2, right: 0, frequency: 660 }],
    ['straight above, 300 away, is centred, higher, and at a quarter', [0, -300],
      { left: Math.SQRT1_2 / 4, right: Math.SQRT1_2 / 4, frequency: 660 * OCTAVE_UP }],
    ['straight below, 100 away, is centred, lower, and at half', [0, 100], { ...BELOW, left: Math.SQRT1_2 / 2, right: Math.SQRT1_2 / 2 }],
    ['where the player stands is centred at full level', [0, 0], CENTRED],
  ];
  for (const [what, [dx, dy], expected] of CASES)
    test(`a goal ${what}`, () => {
      const voice = beacon(dx, dy);
      for (const [key, value] of Object.entries(expected)) near(voice[key], value, key);
    });

  test('is placed and pitched as an echo from the goal square\'s centre would be, wherever the goal lies', () => {
    for (const [dx, dy] of [[37, -210], [-400, 90], [5, 5], [-60, -250]]) {
      const [echo] = Object.values(voicesOf([at(dx, dy)], 0)), voice = beacon(dx, dy);
      near(voice.frequency, echo.frequency, `(${dx}, ${dy}) frequency`);
      near(voice.right / level(voice), echo.right / level(echo), `(${dx}, ${dy}) the right's share`);
    }
  });

  test('farther is quieter all the way in, where an echo is at full level within 150', () => {
    const distances = [0, 10, 20, 40, 60, 100, 150, 300, 500];
    const levels = distances.map((d) => level(beacon(d * 0.6, -d * 0.8)));
    const falls = levels.every((l, i) => i === 0 || l < levels[i - 1]);
    assert.ok(falls, `the beacon's level at ${distances.join(', ')} units: ${levels.map((l) => l.toFixed(3)).join(', ')}`);
  });
});

describe('the sounds, told apart by pitch', () => {
  const { SOUNDS, ECHO_PITCH_HZ, PITCH_RANGE_OCTAVES } = design;
  const SEMITONE = 2 ** (1 / 12);
  const bands = {
    'the ping': [SOUNDS.ping.to, SOUNDS.ping.from],
    'the echoes': [ECHO_PITCH_HZ * 2 ** (-PITCH_RANGE_OCTAVES / 2), ECHO_PITCH_HZ * 2 ** (PITCH_RANGE_OCTAVES / 2)],
    'the bump': [SOUNDS.bump.to, SOUNDS.bump.from],
  };
  test('no note of the chime lies within a semitone of the ping\'s glide, the echoes\' pitches or the bump, ' +
       'so that a goal reached is not taken for a bump and its ping', () => {
    const near = SOUNDS.chime.notes.flatMap((hz) => Object.entries(bands)
      .filter(([, [low, high]]) => hz > low / SEMITONE && hz < high * SEMITONE).map(([name]) => `${hz} Hz, by ${name}`));
    assert.deepEqual(near, []);
  });
});

describe('the ping, clear of the nearest wall\'s echoes', () => {
  // Walls lie 10 px off the lines a player stands on, so none is nearer; the
  // outer ring, twice the ping's radius, reaches such a wall at radius 5.
  const NEAREST_WALL = 10;
  test('by the time a wall beside the player answers, the ping has died to more than 20 dB under an echo', () => {
    const { SOUNDS: { ping, echo }, envelope, echoDelay } = design;
    const at = echoDelay(NEAREST_WALL / 2);
    const left = ping.peak * envelope(at, ping.seconds, ping.attack);
    const under = 20 * Math.log10(echo.peak / left);
    assert.ok(under > 20, `${(1000 * at).toFixed(0)} ms into the ping, its level ${left.toFixed(4)} is ${under.toFixed(1)} dB ` +
                          `under an echo at full level (${echo.peak}), not more than 20`);
  });
});

describe('when a voice is heard', () => {
  const CASES = [
    // [what, pingStart, delay, now, lastVoice, expected]
    ['on the ping\'s clock when its frame comes in time', 10, 0.2, 10.05, -Infinity, 10.2],
    ['at once when its frame comes late', 10, 0.2, 10.5, 10.4, 10.5],
    ['after the voice before it, never on top of it', 10, 0.2, 10.05, 10.199, 10.201],
    ['at once before any ping is known', -Infinity, 0.2, 3, -Infinity, 3],
  ];
  for (const [what, start, delay, now, last, expected] of CASES)
    test(what, () => near(design.voiceTime(start, delay, now, last), expected, 'time'));
});

describe('how long a ping waits after its key', () => {
  const { PING_LEAD_MAX: MOST, PING_LEAD_MARGIN: MARGIN, PING_LEAD_FALL: FALL } = design;
  const CASES = [
    // [what, the last ping's lead, the most its voices came late by with no lead, the next ping's lead]
    ['not at all, where no voice came late', 0, 0, 0],
    ['as long as the last ping\'s latest voice, and a little more', 0, 0.04, 0.04 + MARGIN],
    ['no longer than a key\'s sounds stay prompt, however late', 0, 0.5, MOST],
    ['as long again, where the voices under its lead still needed it', 0.05, 0.04, 0.05],
    ['less after a ping whose voices needed none, down to none', 0.05, 0, 0.05 - FALL],
    ['none once the fall passes it', FALL / 2, 0, 0],
  ];
  for (const [what, lead, needed, expected] of CASES)
    test(what, () => near(design.pingLead(lead, needed), expected, 'lead'));

  const LATE = [
    // [what, pingStart (with its lead), lead, delay, now, late by]
    ['a voice found in time: not late', 10.05, 0.05, 0.1, 10.04, 0],
    ['one found after its time with no lead, within the lead', 10.05, 0.05, 0.1, 10.13, 0.03],
    ['one found after its time with the lead: all of it and the lead', 10.05, 0.05, 0.1, 10.2, 0.1],
  ];
  for (const [what, start, lead, delay, now, expected] of LATE)
    test(what, () => near(design.lateBy(start, lead, delay, now), expected, 'late by'));
});

describe('when a wall\'s first echoes are heard', () => {
  // The outer ring, twice the ping's radius, reaches a wall d px away at
  // radius d / 2: on the ping's clock, 2 ms for every pixel. The page asks for
  // it when the frame whose ring reaches the wall is drawn, `now`.
  const CASES = [
    // [what, the wall's distance, the ping's start, now, heard at]
    ['beside the player, while the ping still sounds', 10, 5, 5.001, 5.02],
    ['90 px away, its frame drawn ahead of the clock', 90, 5, 5.05, 5.18],
    ['as far as a ping reaches, at its very end', 600, 5, 5.9, 6.2],
    ['90 px away, its frame drawn late by a loaded machine: at once, and never earlier than the clock says', 90, 5, 5.25, 5.25],
  ];
  for (const [what, distance, start, now, expected] of CASES)
    test(what, () => near(design.voiceTime(start, design.echoDelay(distance / 2), now, -Infinity), expected, 'time'));
});

describe('when the voice gathering is played', () => {
  const G = design.GROUP_SECONDS;
  const CASES = [
    // [what, groupTime, at (the frame's new echoes due), now, played]
    ['not while the frames\' echoes are due within its length, ahead of time', 10, 10 + G / 2, 9.9, false],
    ['at an echo due its length or more after it', 10, 10 + G, 9.9, true],
    ['at a frame with no new echo', 10, -Infinity, 9.9, true],
    ['once it is due, whatever comes', 10, 10.001, 10, true],
  ];
  for (const [what, groupTime, due, now, played] of CASES)
    test(what, () => assert.equal(design.closesGroup(groupTime, due, now), played));
});

describe('how far ahead of the clock sounds start', () => {
  const { LEAD_MIN: MIN, LEAD_MAX: MAX, LEAD_FALL_PER_SECOND: FALL, LEAD_PAST_JUMP: PAST } = design;
  const CASES = [
    // [what, lead, moved (the clock, since it last moved), waited (the page's time meanwhile), lead after]
    ['a clock that moves with the page\'s keeps the least lead', MIN, 0.01, 0.01, MIN],
    ['a clock slower than the page\'s (a stall) keeps it too', MIN, 0.1, 0.3, MIN],
    ['a clock read after a long quiet has moved on as far as the time waited: no jump', MIN, 5, 5.001, MIN],
    ['a jump of 20 ms, a 1024-frame device\'s, puts the lead beyond it', MIN, 0.025, 0.005, PAST + 0.02],
    ['a jump of 90 ms, WebKitGTK\'s on a busy machine, puts it at the most', MIN, 0.095, 0.005, MAX],
    ['a smaller jump leaves a larger lead as it falls', MAX, 0.025, 0.02, MAX - 0.02 * FALL],
    ['the lead falls back to the least once the jumps stop', MAX, 10, 10, MIN],
    // A player's next key, a fifth of a second on, comes at once again.
    ['even the largest lead is gone a fifth of a second after the jumps stop', MAX, 0.2, 0.2, MIN],
    ['however far the clock jumps, the lead stays bounded', MIN, 2.005, 0.005, MAX],
  ];
  for (const [what, lead, moved, waited, after] of CASES)
    test(what, () => near(design.scheduleLead(lead, moved, waited), after, what));
});

describe('the clock as the page reads it', () => {
  const STALL = design.CLOCK_STALL_MAX;
  // Every 5 ms from `from` (ms) for `ms`, the clock standing at `time`.
  const standing = (time, from, ms) => Array.from({ length: ms / 5 }, (_, k) => [time, from + 5 * k]);
  const CASES = [
    // [what, readings [currentTime, the page's time (ms)], the clock taken at the last]
    ['a clock that moves is taken as read', [[1, 1000], [1.016, 1016]], 1.016],
    ['a clock standing still runs on with the page\'s', [[1, 1000], [1, 1030]], 1.03],
    // Firefox on a busy machine: the page away 43 ms read a clock 37 ms behind the audio's.
    ['a reading after the page was held up is never behind the last one run on by the time away',
      [[65.7531, 64844], [65.7560, 64887]], 65.7531 + 0.043],
    // WebKitGTK's and Firefox's audio stalled 120 ms while the page read every 5 ms: what it renders next is the clock.
    ['a clock that moves again after a stall is taken as read', [...standing(14.2454, 12909, 125), [14.2832, 13035]], 14.2832],
    ['a page away longer than a stall, hidden or silent, takes the clock as read', [[1, 1000], [1.1, 1000 + 1000 * STALL + 100]], 1.1],
  ];
  for (const [what, readings, taken] of CASES)
    test(what, () => {
      const seen = { time: -1, at: 0, lead: design.LEAD_MIN, read: -1, readAt: 0 };
      const clock = readings.map(([time, at]) => design.clockAt(seen, time, at)).at(-1);
      near(clock, taken, what);
    });
});

// An engine's clock as the page reads it: currentTime moves in whole steps of
// a device's buffer. The page reads it at each key's frame, a millisecond
// after the key, and every 4 ms while a ping plays (a ping every fourth key),
// up to the next key.
// Returns, for every key, the page's share of its delay, from the key to its
// sound's start, in the time the clock stands for; and how far that start
// lies beyond what the engine has rendered by then, with the render quantum
// in progress.
const QUANTUM = 128 / 44100;
function playedKeys({ step, pauses }) {
  const seen = { time: -1, at: 0, lead: design.LEAD_MIN, read: -1, readAt: 0 };
  const clockAt = (t) => Math.floor(t / step) * step;
  const read = (t) => design.clockAt(seen, clockAt(t), 1000 * t);
  const keys = [];
  let t = 1;
  pauses.forEach((pause, i) => {
    t += pause;
    const frame = t + 0.001, start = read(frame) + seen.lead;
    keys.push({ share: start - t, beyondRendered: start - (clockAt(frame) + QUANTUM) });
    const playing = i % 4 === 3 ? Math.min(1.2, pauses[i + 1] ?? 1.2) : 0;
    for (let k = 1; 0.004 * k < playing; k++) read(t + 0.004 * k);
  });
  return keys;
}
// A player's pauses between keys, the same every run: from a fast walk to a long think.
const pauses = (n) => Array.from({ length: n }, (_, i) => [0.12, 0.25, 0.4, 0.9, 3, 7.5][i % 6] + (i * 0.0377) % 0.05);

describe('a key\'s sound starts at once after it, and never in what is rendered already', () => {
  const CASES = [
    // [what, the device's buffer, in seconds]
    ['a device of 128-frame buffers', 128 / 44100],
    ['a device of 512-frame buffers (headless Chromium\'s)', 512 / 44100],
    ['a device of 1024-frame buffers', 1024 / 48000],
  ];
  for (const [what, step] of CASES)
    test(what, () => {
      const keys = playedKeys({ step, pauses: pauses(60) });
      const latest = Math.max(...keys.map((k) => k.share)), least = Math.min(...keys.map((k) => k.beyondRendered));
      assert.ok(latest <= 0.04, `a key's sound starts up to ${(1000 * latest).toFixed(1)} ms after it, over 40 ms`);
      assert.ok(least > 0, `a key's sound starts ${(-1000 * least).toFixed(1)} ms inside what is rendered already`);
    });
});

describe('the limiter', () => {
  const curve = design.limiterCurve(4097);
  const input = (i) => i / (curve.length - 1) * 2 - 1;
  test('passes quiet signals unchanged', () => {
    for (let i = 0; i < curve.length; i++)
      if (Math.abs(input(i)) <= design.LIMIT_KNEE) near(curve[i], Math.fround(input(i)), `input ${input(i)}`);
  });
  test('never reaches full scale, whatever comes in, and keeps the order of levels', () => {
    const peak = Math.max(...curve.map(Math.abs));
    assert.ok(peak < design.LIMIT_PEAK && peak < 1, `the curve peaks at ${peak}`);
    for (let i = 1; i < curve.length; i++) assert.ok(curve[i] > curve[i - 1], `the curve falls at point ${i}`);
    for (let i = 0; i < curve.length; i++) near(curve[i], -curve[curve.length - 1 - i], `symmetry at ${input(i)}`);
  });
});

// A frame told only what changed since the last, at the last's place.
describe('which cues a frame sounds, from it and the frame before', () => {
  const LAST = { x: 150, y: 150, win: 0 };
  const cuesOf = (change, last = LAST) => {
    const cues = design.cues({ playerX: 150, playerY: 150, chosen: [], refused: '', pingsStarted: 0, win: 0, goalAsked: false, ...change }, last);
    return Object.keys(cues).filter((cue) => cues[cue]);
  };
  for (const [what, change, last, heard] of [
    ['nothing new: nothing', {}, LAST, []],
    ['a step taken', { playerY: 170 }, LAST, ['step']],
    ['a ping started', { pingsStarted: 1 }, LAST, ['ping']],
    ['a wall refused a move, and pinged: the bump, then the ping', { refused: 'w', pingsStarted: 1 }, LAST, ['ping', 'bump']],
    ['a step and a ping in one frame', { playerX: 170, pingsStarted: 1 }, LAST, ['step', 'ping']],
    // The game puts the player back at the start: that is the reset, not a step.
    ['a maze chosen, far from where the player was', { chosen: ['Map 2'], playerX: 300, playerY: 900 }, LAST, ['reset']],
    ['the goal reached: the chime, and the step into it', { playerX: 170, win: 1 }, LAST, ['step', 'chime']],
    ['the goal still reached: no chime again', { win: 1 }, { ...LAST, win: 1 }, []],
    ['G asked', { goalAsked: true }, LAST, ['goal']],
  ]) {
    test(`${what}: ${heard.join(', ') || 'silence'}`, () => assert.deepEqual(cuesOf(change, last), heard));
  }
});
