// A listening player's ears: what reached the speakers, as the test page's
// tap recorded it (its samples and their clock times, nothing the page
// asked for), and what a player who knows the sound table makes of it: when
// a ping starts, where its echoes come from and how soon, where the goal's
// beacon is, and whether a bump or the goal's chime followed a move.
import { soundDesign } from './sound-reading.mjs';
import { waitUntil } from './waits.mjs';

// Waits until the tap has kept the output up to `to` on the clock, then
// returns the samples from `from`: {start, rate, left, right}. Output older
// than KEEP_SECONDS is let go, as it will not be listened to again. Every
// sound a player listens for lies below 3 kHz: the samples come averaged in
// fours (a quarter of the rate), which leaves those sounds all but whole
// and is a quarter of the work, the page's and the ears'.
const KEEP_SECONDS = 5;
const AVERAGED = 4;
export async function recorded(page, from, to) {
  await waitUntil(page, (t) => sonarAudio.end() >= t, to, `the output recorded up to ${to.toFixed(2)} s on the clock`, 30_000);
  const got = await page.evaluate(([a, b, keep, averaged]) => {
    const blocks = sonarAudio.blocks;
    while (blocks.length > 1 && blocks[1].time < b - keep) blocks.shift();
    const kept = blocks.filter((k) => k.time + k.left.length / k.rate > a && k.time < b);
    if (!kept.length) return null;
    const n = kept.reduce((sum, k) => sum + k.left.length, 0);
    const left = new Float32Array(Math.floor(n / averaged)), right = new Float32Array(left.length);
    let i = 0;
    for (const k of kept) {
      for (let j = 0; j < k.left.length; j++, i++) {
        left[Math.floor(i / averaged)] += k.left[j] / averaged;
        right[Math.floor(i / averaged)] += k.right[j] / averaged;
      }
    }
    const base64 = (samples) => {
      const bytes = new Uint8Array(samples.buffer);
      let text = '';
      for (let j = 0; j < bytes.length; j += 0x8000) text += String.fromCharCode(...bytes.subarray(j, j + 0x8000));
      return btoa(text);
    };
    // An average stands for the middle of its samples.
    const rate = kept[0].rate;
    return { start: kept[0].time + (averaged - 1) / 2 / rate, rate: rate / averaged, left: base64(left), right: base64(right) };
  }, [from, to, KEEP_SECONDS, AVERAGED]);
  if (!got) throw new Error(`nothing recorded between ${from.toFixed(2)} s and ${to.toFixed(2)} s`);
  const samples = (text) => new Float32Array(new Uint8Array(Buffer.from(text, 'base64')).buffer);
  return { start: got.start, rate: got.rate, left: samples(got.left), right: samples(got.right) };
}

// When a recording ends, on the clock.
export const soundEnd = (sound) => sound.start + sound.left.length / sound.rate;

// The magnitudes of some frequencies (Hz) in a Hann window `seconds` wide,
// in each channel, as the amplitudes of the sines they would be: at(time)
// gives {left, right}, arrays in the order of `frequencies`.
function spectra(sound, frequencies, seconds) {
  const n = Math.round(seconds * sound.rate), length = sound.left.length;
  const window = Float64Array.from({ length: n }, (_, i) => 0.5 - 0.5 * Math.cos(2 * Math.PI * (i + 0.5) / n));
  const steps = frequencies.map((f) => [Math.cos(2 * Math.PI * f / sound.rate), Math.sin(2 * Math.PI * f / sound.rate)]);
  return {
    at(time) {
      const first = Math.round((time - sound.start) * sound.rate) - (n >> 1);
      const from = Math.max(0, first), to = Math.min(length, first + n);
      const left = new Float64Array(frequencies.length), right = new Float64Array(frequencies.length);
      frequencies.forEach((f, j) => {
        // A phasor turned a sample at a time, from the window's first sample.
        let c = Math.cos(2 * Math.PI * f * from / sound.rate), s = Math.sin(2 * Math.PI * f * from / sound.rate);
        const [dc, ds] = steps[j];
        let lc = 0, ls = 0, rc = 0, rs = 0;
        for (let k = from; k < to; k++) {
          const w = window[k - first], l = sound.left[k] * w, r = sound.right[k] * w;
          lc += l * c; ls += l * s; rc += r * c; rs += r * s;
          const turned = c * dc - s * ds;
          s = s * dc + c * ds;
          c = turned;
        }
        left[j] = 4 * Math.hypot(lc, ls) / n;
        right[j] = 4 * Math.hypot(rc, rs) / n;
      });
      return { left, right };
    },
  };
}

// The sound table's law for an echo: a pitch of 660 Hz level with the
// player, half an octave higher straight above and lower straight below;
// placed left or right by its horizontal direction with equal power.
const LEVEL_HZ = soundDesign.ECHO_PITCH_HZ;
const heightOf = (hz) => Math.max(-1, Math.min(1, 2 * Math.log2(hz / LEVEL_HZ)));
const acrossOf = (left, right) => Math.atan2(right, left) / (Math.PI / 4) - 1;

const { SOUNDS } = soundDesign;
const PING_HZ = SOUNDS.ping.from;
const ANALYSIS_SECONDS = 0.012; // long enough to keep the ping's tone apart from the echoes', short enough to time them
const ECHO_FREQUENCIES = Array.from({ length: 59 }, (_, i) => 420 + 10 * i);
export const SECONDS_PER_PIXEL = 0.002; // the outer ring reaches a wall d pixels away when the ping has grown d / 2: 4 ms a unit

// When the ping starts in the recording: the first millisecond whose PING_HZ
// tone passes `threshold`, from `from` on; null if none.
export function pingOnset(sound, from, threshold = 0.05) {
  const ping = spectra(sound, [PING_HZ], ANALYSIS_SECONDS);
  const end = soundEnd(sound);
  for (let t = from; t < end; t += 0.001) {
    const { left, right } = ping.at(t);
    if (left[0] + right[0] > threshold) return t;
  }
  return null;
}

// The sides a voice heard at this pitch and placement may come from. Each
// side's voice comes from its own quarter: left and right about the level
// pitch and to that ear, above higher and below lower. Near a quarter's edge,
// or where two voices of one pitch fill both ears (walls on the left and on
// the right at one distance), it names both sides: a side named too soon
// only makes the player surer of less.
function sidesOf(across, up) {
  const sides = [];
  if (Math.abs(up) < 0.85 && (across < -0.25 || Math.abs(across) <= 0.25 && Math.abs(up) < 0.55)) sides.push('left');
  if (Math.abs(up) < 0.85 && (across > 0.25 || Math.abs(across) <= 0.25 && Math.abs(up) < 0.55)) sides.push('right');
  if (up > 0.5) sides.push('above');
  if (up < -0.5) sides.push('below');
  return sides;
}

// A straight echo: level and hard to one side, or straight above or below
// and in the middle.
const STRAIGHT = {
  left: (across, up) => across < -0.7 && Math.abs(up) < 0.15,
  right: (across, up) => across > 0.7 && Math.abs(up) < 0.15,
  above: (across, up) => Math.abs(across) < 0.35 && up > 0.85,
  below: (across, up) => Math.abs(across) < 0.35 && up < -0.85,
};

const ECHO_THRESHOLD = 0.02; // the weakest echo voice taken for one, as a sine's amplitude
const FRAME_SECONDS = 0.002; // the echoes are looked at this often: a pixel of distance
const SETTLING = 3;          // frames: a voice's pitch is read true once the window holds its start whole
// No wall is nearer than 10 px to where a player stands, whose echoes come
// 20 ms into a ping; before 7 px the window still holds the last ping's
// echoes, which a new ping silences within a few milliseconds.
const NEAREST_HEARD = 7;
// A ping's echoes, heard from its onset for `seconds`: for each side the
// first echo's distance (pixels), whether it came straight, and the
// distances of every echo heard on that side (`any`); and the distance of the
// last echo heard at all (after it the echoes may have stopped because the
// ping found no more room, not no more walls). A voice is heard from the
// millisecond its start enters the analysis window; it is placed from what
// the window holds in the next few, all the sides it may come from then
// named from that first millisecond.
export function hearEchoes(sound, ping, seconds) {
  const echo = spectra(sound, ECHO_FREQUENCIES, ANALYSIS_SECONDS);
  const frames = [];
  for (let t = ping + NEAREST_HEARD * SECONDS_PER_PIXEL; t < ping + seconds; t += FRAME_SECONDS) {
    const { left, right } = echo.at(t);
    const power = ECHO_FREQUENCIES.map((_, j) => left[j] ** 2 + right[j] ** 2);
    const loudest = Math.max(...power), voices = [];
    for (let j = 1; j + 1 < power.length && loudest >= ECHO_THRESHOLD ** 2; j++) {
      if (!(power[j] >= power[j - 1] && power[j] > power[j + 1] && power[j] > 0.1 * loudest)) continue;
      const across = acrossOf(left[j], right[j]), up = heightOf(ECHO_FREQUENCIES[j]);
      for (const side of sidesOf(across, up)) voices.push({ side, straight: STRAIGHT[side](across, up) });
    }
    frames.push({ distance: (t - ping) / SECONDS_PER_PIXEL, loud: loudest >= ECHO_THRESHOLD ** 2, voices });
  }
  const first = {}, any = { left: [], right: [], above: [], below: [] };
  let last = 0;
  frames.forEach(({ distance, loud, voices }, i) => {
    if (!loud) return;
    last = distance;
    for (const { side } of voices) any[side].push(distance);
    for (const later of frames.slice(i, i + SETTLING)) {
      for (const { side, straight: isStraight } of later.voices) {
        if (!first[side]) first[side] = { distance, straight: false };
        if (first[side].distance === distance) first[side].straight ||= isStraight;
      }
    }
  });
  return { first, any, last };
}

// A wall straight on one side within `reach` pixels: that side's first echo
// came straight from there, and that side sounds again where the inner ring,
// half the outer's radius, brings the same wall at twice the distance. An
// echo left over from an earlier ping has no such twin. The twin need not
// sound straight: the outer ring, further along the same wall, is heard on
// the sides beside it then, at nearly its pitch.
// A first echo above or below within half a step needs no more: it comes
// from a wall straight that way, though it may not sound straight, as the
// wall's echoes just past its nearest point pull the voice's pitch towards
// the middle. No other wall answers on that side so soon (a wall beside
// sounds above or below only from 11.5 px on).
const HALF_STEP_HEARD = 10.5;
export function wallsNear({ first, any }, reach) {
  return Object.keys(any).filter((side) => {
    const echo = first[side];
    const near = echo && (echo.straight && echo.distance <= reach ||
                          (side === 'above' || side === 'below') && echo.distance <= HALF_STEP_HEARD);
    return near && any[side].some((d) => Math.abs(d - 2 * echo.distance) <= 3);
  });
}

// What follows moves: where a bump begins (a wall refused a move: a low,
// loud 70 Hz tone no other sound has) and where the goal's chime does (its
// first note, 1047 Hz, and 160 ms later its last, 2093 Hz, above any echo),
// from `from` on the clock. A step is what is left: soft noise that the
// echoes of a ping still sounding can hide, so it is not listened for.
// A first note too near the sound's end to be told is 'cut': the listener
// records longer, or a move that walked into the goal unplanned goes unheard.
// Returns [{at, what}], in order.
const BUMP_HZ = SOUNDS.bump.from, CHIME_HZ = [SOUNDS.chime.notes[0], SOUNDS.chime.notes.at(-1)];
const CHIME_LAST = SOUNDS.chime.apart * (SOUNDS.chime.notes.length - 1); // seconds from the first note to the last
export function hearBumps(sound, from) {
  const end = soundEnd(sound);
  const bumps = spectra(sound, [BUMP_HZ], 0.02), chimes = spectra(sound, CHIME_HZ, 0.04);
  const level = (tones, t, j) => { const { left, right } = tones.at(t); return left[j] + right[j]; };
  const heard = [];
  let quiet = true, chimed = false;
  for (let t = from; t < end - 0.01; t += 0.005) {
    const bump = level(bumps, t, 0);
    if (quiet && bump > 0.15) heard.push({ at: t, what: 'bump' });
    if (bump > 0.15) quiet = false;
    else if (bump < 0.07) quiet = true;
    if (chimed || level(chimes, t, 0) <= 0.04) continue;
    if (t + 0.2 >= end) {
      heard.push({ at: t, what: 'cut' });
      chimed = true;
    } else if (level(chimes, t + CHIME_LAST, 1) > 0.04) {
      heard.push({ at: t, what: 'chime' });
      chimed = true;
    }
  }
  return heard;
}

// The goal's beacon, from `from` on the clock: three square pulses placed
// and pitched as an echo from the goal's centre. A square wave has a third
// harmonic, a third of its fundamental, which no echo (a sine) and no other
// sound has between 1380 and 2820 Hz: its pitch and placement are read
// there, free of any echo still sounding. Returns {across, up} (an echo's
// law: across is the horizontal share of the way to it, up the vertical,
// upwards) or null where G found the goal out of sight.
const THIRDS = Array.from({ length: 481 }, (_, i) => 1380 + 3 * i);
const BEACON_LEVEL = 0.003; // a third harmonic this loud (at its first 20 ms): the beacon's, from up to about 500 px away
export function hearBeacon(sound, from) {
  const end = soundEnd(sound);
  const band = spectra(sound, THIRDS.filter((_, i) => i % 8 === 0), 0.02);
  // The first pulse's start: the first 5 ms whose band is loud, then loud
  // again 100 and 200 ms on, and quieter between, as three pulses are.
  const loud = (t) => { const { left, right } = band.at(t); return Math.max(...left.map((l, j) => l + right[j])); };
  const pulses = (t) => [0.025, 0.125, 0.225].every((d) => loud(t + d) > BEACON_LEVEL) && loud(t + 0.075) < loud(t + 0.025) / 2;
  let onset = null;
  for (let t = from; t < end - 0.25 && onset === null; t += 0.005) {
    if (loud(t + 0.01) > BEACON_LEVEL && pulses(t)) onset = t;
  }
  if (onset === null) return null;
  const { left, right } = spectra(sound, THIRDS, 0.04).at(onset + 0.025);
  let best = 0;
  for (let j = 1; j < THIRDS.length; j++) if (left[j] + right[j] > left[best] + right[best]) best = j;
  return { across: acrossOf(left[best], right[best]), up: heightOf(THIRDS[best] / 3), strength: left[best] + right[best] };
}

// G's answer where the goal is out of sight, from `from` on the clock: two
// low notes a beat apart, the first the higher, both below every echo's
// pitch. Whether they were heard: a beacon missed is not this.
const NOTHING_LEVEL = 0.01;
export function hearNothingThere(sound, from) {
  const { notes: [high, low], apart } = SOUNDS.nothing;
  const band = spectra(sound, [high, low], 0.04);
  const level = (t, j) => { const { left, right } = band.at(t); return left[j] + right[j]; };
  const note = (t, j) => level(t, j) > NOTHING_LEVEL && level(t, j) > 4 * level(t, 1 - j);
  for (let t = from; t < soundEnd(sound) - apart - 0.04; t += 0.005) {
    if (note(t + 0.03, 0) && note(t + apart + 0.03, 1)) return true;
  }
  return false;
}
