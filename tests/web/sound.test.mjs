// The page's sound, judged from what reaches the speakers: the test page's
// tap (tests/hooks/audio-tap.js) records the output of every audio context the page
// makes. Each place is found by the game's own movement rule
// (sound-places.json, from the desktop's scenes). One table of cases, run in
// the engine SONAR_BROWSER names; Firefox and WebKit play into an audio
// server of the tests' own with no sound card.
import assert from 'node:assert/strict';
import { settled } from './canvas.mjs';
import { boxes, openGame, press, waitForGame } from './game-page.mjs';
import { differences } from './pictures.mjs';
import { sleep, waitUntil } from './waits.mjs';
import { runCases } from './cases.mjs';
import { route, sceneText } from './scenes.mjs';
import { BIN_SECONDS, energies, leaning, soundDesign, soundOnset } from './sound-reading.mjs';

const places = JSON.parse(sceneText('sound-places.json'));
const MS_PER_PIXEL = 2; // the outer ring, twice the ping's radius, reaches a wall at distance d when the radius is d / 2
const PING_SECONDS = 0.1; // after this the ping's own sound is below the threshold of an echo
const PING_WHOLE_SECONDS = 0.165; // and after this it is silent
const KEY_LEAD_SECONDS = 0.05;

// The test page, with no choice of sound remembered from an earlier case.
async function openPage(page) {
  await openGame(page, sitePages.testPage());
  if (await page.evaluate(() => localStorage.getItem('sonar-maze-sound') === null)) return;
  await page.evaluate(() => localStorage.removeItem('sonar-maze-sound'));
  await page.reload();
  await waitForGame(page);
}

const soundPressed = (page) => page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed'));

async function clickSound(page) {
  const [box] = await boxes(page, '#sound');
  await page.click(box.x + box.width / 2, box.y + box.height / 2);
}

// Turns sound on with the button, and waits until the output is being recorded.
async function soundOn(page) {
  await clickSound(page);
  // Recorded at all: in its first 0.2 s the clock is within 0.2 s of no output yet.
  await waitUntil(page, () => sonarAudio.contexts.length === 1 && sonarAudio.contexts[0].state === 'running' &&
                              sonarAudio.end() > 0 && sonarAudio.end() > sonarAudio.now() - 0.2, null, 'the audio running and its output recorded');
}

// Presses the key, then returns what the speakers got for `seconds` from just
// before the page answered it, in bins of BIN_SECONDS: [{time, left, right, peak}],
// time from then, and `asked`, what the page started then, for a failure's
// message. The page answers a key at its next frame, with the first sound it
// starts then or, if none, at that frame; the window opens there, not at the
// press, so that a key or a frame slow to come on a loaded machine does not
// shorten it.
// `heardBy`, if given, is a function the page runs that gives a clock time
// (or null until it can): the window lasts at least until 0.3 s past it.
async function listen(page, key, seconds = 1.4, heardBy = null) {
  // Nothing of an earlier sound may be taken for this one's, even one asked
  // for but not yet rendered: quiet past the furthest ahead the page asks for sounds.
  const mark = await page.evaluate(() => sonarAudio.now() + SonarSoundDesign.LEAD_MAX);
  await waitUntil(page, (m) => sonarAudio.contexts.length === 0 || sonarAudio.quietPast(m, 0.3), mark,
                  'the output quiet before a press');
  await page.evaluate(() => {
    window.keyAnswer = { frame: null, starts: sonarAudio.starts.length };
    // After the page's own listeners, so that the sounds of the frame are
    // started by then. The key's frame is the first that brings a key or a
    // menu's choice: the page may draw it inside the key's own handler.
    if (!window.answerWatched) SonarState.listen((f) => {
      const answer = window.keyAnswer;
      if (answer.frame === null && (f.keys || f.chosen.length)) answer.frame = sonarAudio.now();
    });
    window.answerWatched = true;
  });
  await page.press(key);
  await waitUntil(page, () => window.keyAnswer.frame !== null, null, `the game answering "${key}" with a frame`);
  const answer = await page.evaluate(() => ({ ...window.keyAnswer, first: sonarAudio.starts[window.keyAnswer.starts] }));
  // A little before: the game may start a sound at its context's clock, a quantum behind the tap's reading of it.
  const from = (answer.first ? Math.min(answer.first.when, answer.frame) : answer.frame) - KEY_LEAD_SECONDS;
  if (heardBy) {
    await waitUntil(page, heardBy, null, `the page drawing what "${key}" leads to`, 30_000);
    seconds = Math.max(seconds, (await page.evaluate(heardBy)) + 0.3 - from);
  }
  await waitUntil(page, (until) => sonarAudio.end() >= until, from + seconds, `${seconds} s of output after "${key}"`, 30_000);
  const [bins, starts] = await page.evaluate(([a, b, w]) => [sonarAudio.bins(a, b, w), sonarAudio.starts.filter((s) => s.when >= a - 1)],
                                             [from, from + seconds, BIN_SECONDS]);
  const ms = (t) => `${(1000 * (t - from)).toFixed(0)} ms`;
  const asked = starts.slice(0, 8).map((s) => `${s.what} at ${ms(s.when)} (asked at ${ms(s.asked)})`).join(', ') +
    (starts.length > 8 ? ` and ${starts.length - 8} more` : '');
  return { from, bins: bins.map((b) => ({ ...b, time: b.time - from })), asked: `the page started: ${asked || 'nothing'}`,
           first: answer.first ? answer.first.when - from : null };
}

const pitch = (page, heard, from, to, low, high) =>
  page.evaluate(([a, b, l, h]) => sonarAudio.pitch(a, b, l, h), [heard.from + from, heard.from + to, low, high]);

// The strongest frequency of the first 50 ms from `from` (the length of a
// beacon's pulse), and the power at three times it, a share of its own.
const tones = (page, heard, from, low, high) => page.evaluate(([a, l, h]) => {
  const f = sonarAudio.pitch(a, a + 0.05, l, h);
  return { pitch: f, third: sonarAudio.power(a, a + 0.05, 3 * f) / sonarAudio.power(a, a + 0.05, f) };
}, [heard.from + from, low, high]);

// Walks to a place and pings there. Returns the recording, the ping's onset,
// and the first echoes': where the clock puts them, when the page plays what
// the frame that drew the ring reaching the wall found, and when they were
// heard (all from the press).
async function pingAt(page, place) {
  await openPage(page);
  await soundOn(page);
  await press(page, place.keys);
  await settled(page);
  // When the page plays what the first frame whose outer ring reaches the
  // wall finds: that frame's clock, plus how far ahead of the clock the page
  // starts sounds then (further where the clock jumps), as the ping's onset has its own.
  await page.evaluate((radius) => {
    window.ringDrawnAt = null;
    SonarState.listen((frame) => {
      if (window.ringDrawnAt === null && frame.pingRadius >= radius) window.ringDrawnAt = sonarAudio.now() + SonarSound.seenClock.lead;
    });
  }, place.distance / 2);
  // However late a loaded page draws that frame.
  const heard = await listen(page, ' ', 1.4, () => window.ringDrawnAt);
  const ping = soundOnset(heard.bins, 0.01);
  assert.ok(ping !== null, `a ping is heard; ${heard.asked}`);
  const drawn = (await page.evaluate(() => window.ringDrawnAt)) - heard.from;
  const onset = soundOnset(heard.bins.filter((b) => b.time > ping + PING_SECONDS), 0.01);
  assert.ok(onset !== null, `echoes are heard after the ping; ${heard.asked}`);
  return { heard, ping, clock: ping + MS_PER_PIXEL * place.distance / 1000, drawn, onset };
}

// Every frame of the next ping, as the page's layers are told of it, taken
// after the page's own sound has heard it: the clock then, how far ahead the
// page started sounds, the ring's radius, and the echoes new since the frame
// before, each as (dx, dy) from the player, read from the game's echo store.
const recordPing = (page) => page.evaluate(() => {
  window.pingFrames = null;
  if (window.pingWatched) return;
  window.pingWatched = true;
  SonarState.listen((f) => {
    if (f.pingsStarted) window.pingFrames = [];
    const frames = window.pingFrames, last = frames?.at(-1), store = f.echoStore >> 2, echoes = [];
    if (!frames) return;
    for (let i = last && f.echoCount >= last.count ? last.count : 0; i < f.echoCount; i++)
      echoes.push([HEAP32[store + 3 * i] - f.playerX, HEAP32[store + 3 * i + 1] - f.playerY]);
    frames.push({ clock: sonarAudio.now(), lead: SonarSound.seenClock.lead, radius: f.pingRadius, count: f.echoCount, echoes });
  });
});
// The clock time by which the recorded ping is heard whole, once its last frame, back at radius 0, is drawn.
const pingHeardBy = () => {
  const frames = window.pingFrames;
  if (!frames || frames.length < 2 || frames.at(-1).radius !== 0) return null;
  return Math.max(...frames.map((f) => f.clock + f.lead)) + 1.2; // 1.2 s: a whole ping on its own clock
};

// Which way a frame's new echoes lean, from -1 (all straight left) to 1 (all straight right).
const leanOf = (echoes) => echoes.reduce((sum, [dx, dy]) => sum + dx / (Math.hypot(dx, dy) || 1), 0) / echoes.length;
const HEARD_RMS = 0.005; // a bin this loud holds a voice: the quietest echo the rings find is several times more
const QUIET_PEAK = 1e-3; // and below this nothing is heard
const CHIME_LAST_HZ = soundDesign.SOUNDS.chime.notes.at(-1);
const SECONDS_PER_RADIUS = 2 * MS_PER_PIXEL / 1000;
const VOICE_SECONDS = 0.03; // an echo's voice and its release
const FADE_SECONDS = 0.01; // switched off, the output falls silent this fast
// And past it, nothing is left to hear: the fade starts at the engine's clock
// as it takes the switch, which a loaded machine's audio thread does up to
// 45 ms late (Firefox, seen here); a silence() that does nothing is still
// heard for the rest of a ping or chime.
const FADE_MARGIN_SECONDS = 0.1;

// When each frame's new echoes may be heard, on the ping's clock from where
// the page started the ping: from a group's length before its radius's time (a voice
// gathers the echoes due just after its own) to that time or, for a frame
// drawn later than that, as late as the page started sounds then; a bin's
// width either way, for the bins' own coarseness. A frame may join a voice
// an earlier one began, with more lead before it fell, and a voice starts
// no sooner than a step after the one before: a frame's latest is never
// before its predecessor's and a step. And a busy machine can hold the
// page's sounds on their way to the audio thread, the ping's and its first
// echoes' together (Firefox's, 40 ms): a voice due before the ping is heard
// (`heardPing`) may come as late as it does.
const { GROUP_SECONDS, MIN_VOICE_GAP } = soundDesign;
function dueWindows(frames, ping, from, heardPing) {
  let latest = -Infinity;
  return frames.filter((f) => f.echoes.length).map((f) => {
    const due = ping + SECONDS_PER_RADIUS * f.radius;
    latest = Math.max(due, f.clock - from + f.lead, latest + MIN_VOICE_GAP, due < heardPing ? heardPing : -Infinity);
    return { ...f, due, start: due - GROUP_SECONDS - BIN_SECONDS, end: latest + 2 * BIN_SECONDS, lean: leanOf(f.echoes) };
  });
}

const SIDES = [['left', 'left', 'right'], ['right', 'right', 'left']];
let sitePages;

const CASES = [
  ['no audio context exists until Sound is pressed; then one, running, and the button says so', async (page) => {
    await openPage(page);
    assert.equal(await soundPressed(page), 'false', 'sound is off by default');
    await press(page, 'dd a');
    await settled(page);
    assert.equal(await page.evaluate(() => sonarAudio.contexts.length), 0, 'no audio context before Sound is pressed');
    await soundOn(page);
    assert.equal(await soundPressed(page), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas', 'a click on Sound leaves the keys with the game');
  }],

  ...SIDES.map(([side, louder, quieter]) => [
    `from a place whose nearest wall is to the ${side}, the first echoes after the ping are heard on the ${louder}`,
    async (page) => {
      // When they are heard, on the ping's clock or as late as a loaded page
      // draws the ring, is the sound design's table's to judge
      // (sound-design.test.mjs); here, for the record.
      const { heard, ping, clock, drawn, onset } = await pingAt(page, places[side]);
      const ms = (t) => `${(1000 * (t - ping)).toFixed(0)} ms`;
      console.log(`${side}: the first echoes ${ms(onset)} after the ping; the clock says ${ms(clock)}, the page drew the ring to be heard at ${ms(drawn)}`);
      const e = energies(heard.bins, onset, onset + 0.06);
      console.log(`${side}: the first echoes' energy left ${e.left.toExponential(2)}, right ${e.right.toExponential(2)}`);
      // Twice the energy, 3 dB, not more: a page drawing late gathers the wall's steeper echoes in too.
      assert.ok(e[louder] > 2 * e[quieter], `the first echoes are heard more on the ${louder}: energy ${louder} ${e[louder]}, ${quieter} ${e[quieter]}; ${heard.asked}`);
    }]),

  // Each frame's new echoes are judged where their voice may sound, however
  // late a loaded machine draws the frame: heard at all, on the side they lie
  // towards; and past the ping's own sound nothing is heard where no frame's
  // echoes are due: none again, none from nowhere.
  ...[['to the left', places.left.keys], ['to the right', places.right.keys],
      ['close on the left, its echoes heard while the ping still sounds', places.refused.keys]].map(([where, keys]) => [
    `every frame's new echoes of a whole ping are heard once, on their side: from a place whose nearest wall is ${where}`,
    async (page) => {
      await openPage(page);
      await soundOn(page);
      await press(page, keys);
      await settled(page);
      await recordPing(page);
      const heard = await listen(page, ' ', 1.4, pingHeardBy);
      const ping = soundOnset(heard.bins, 0.01);
      assert.ok(ping !== null, `a ping is heard; ${heard.asked}`);
      // Where the page asked for the ping, which an engine may play late: its echoes keep to the page's clock.
      const windows = dueWindows(await page.evaluate(() => window.pingFrames), heard.first, heard.from, ping);
      assert.ok(windows.length > 10, `the rings found echoes in ${windows.length} frames`);
      const ms = (t) => `${(1000 * (t - ping)).toFixed(0)} ms`;
      const unheard = [];
      let weakest = Infinity;
      for (const w of windows) {
        // While the ping sounds, in the middle, only what is off the middle is theirs.
        const side = w.lean < -0.5 ? 'left' : w.lean > 0.5 ? 'right' : null;
        const level = Math.max(0, ...heard.bins.filter((b) => b.time >= w.start && b.time < w.end)
          .map((b) => (side ? (b.time < ping + PING_WHOLE_SECONDS ? b.apart : b[side]) : Math.max(b.left, b.right))));
        weakest = Math.min(weakest, level);
        if (level < HEARD_RMS)
          unheard.push(`radius ${w.radius}: ${w.echoes.length} echoes, due at ${ms(w.due)}, at most ${level.toExponential(1)} ` +
                       `on ${side ? `the ${side}` : 'either side'} from ${ms(w.start)} to ${ms(w.end)}`);
      }
      const [first] = windows, firstSide = first.lean < 0 ? 'left' : 'right';
      const near = energies(heard.bins, first.start, first.end), nearLean = leaning(near);
      const covered = (t) => windows.some((w) => t >= w.start - BIN_SECONDS && t < w.end + VOICE_SECONDS);
      const stray = heard.bins.filter((b) => b.time > ping + PING_WHOLE_SECONDS && !covered(b.time) && b.peak >= QUIET_PEAK);
      const loudestStray = Math.max(0, ...heard.bins.filter((b) => b.time > ping + PING_WHOLE_SECONDS && !covered(b.time)).map((b) => b.peak));
      console.log(`nearest wall ${where}: ${windows.length} frames with new echoes from ${ms(first.due)} to ${ms(windows.at(-1).due)}; ` +
                  `the weakest heard at ${weakest.toExponential(2)} RMS (the bar ${HEARD_RMS}); the first frame's ` +
                  `leaning ${nearLean.toFixed(2)} (left 1, right -1); ` +
                  `elsewhere the loudest peak ${loudestStray.toExponential(2)} (the bar ${QUIET_PEAK})`);
      assert.deepEqual(unheard, [], `frames whose new echoes are not heard where due (of ${windows.length}): ${heard.asked}`);
      // Half of the leaning of a voice wholly on one side.
      assert.ok((firstSide === 'left' ? nearLean : -nearLean) > 0.5,
        `the first echoes, at radius ${first.radius} (${first.echoes.length} echoes, due at ${ms(first.due)}), are heard on the ` +
        `${firstSide}: leaning ${nearLean} (left 1, right -1), energy left ${near.left}, right ${near.right}, apart ${near.apart}; ${heard.asked}`);
      assert.deepEqual(stray.map((b) => `${ms(b.time)}: peak ${b.peak.toExponential(1)}`), [],
        `heard where no frame's new echoes are due (they are due from ${ms(first.start)} to ${ms(windows.at(-1).end)}); ${heard.asked}`);
    }]),

  ['a wall beside the player answers clear of the ping: its first echoes, 20 ms in, are ten times the ping\'s tone there', async (page) => {
    await openPage(page);
    await soundOn(page);
    await press(page, places.refused.keys); // the wall 10 px to the left
    await settled(page);
    const heard = await listen(page, ' ', 0.3);
    const onset = soundOnset(heard.bins, 0.01);
    assert.ok(onset !== null, `a ping is heard; ${heard.asked}`);
    // From where the wall's first echoes are due, for as long as one lasts.
    const tones = await page.evaluate(([a, b]) => {
      const echo = sonarAudio.pitch(a, b, 420, 1000), ping = sonarAudio.pitch(a, b, 1100, 1400);
      return { echo, ping, echoPower: sonarAudio.power(a, b, echo), pingPower: sonarAudio.power(a, b, ping) };
    }, [heard.from + onset + 0.02, heard.from + onset + 0.02 + soundDesign.SOUNDS.echo.seconds]);
    console.log(`20 ms into a ping beside a wall: the echoes at ${tones.echo} Hz, power ${tones.echoPower.toExponential(2)}; ` +
                `the ping's tone at ${tones.ping} Hz, ${tones.pingPower.toExponential(2)}`);
    assert.ok(tones.echoPower >= 10 * tones.pingPower,
      `20 ms into the ping the wall's echoes (${tones.echo} Hz, power ${tones.echoPower}) are not ten times the ping's tone ` +
      `(${tones.ping} Hz, power ${tones.pingPower}); ${heard.asked}`);
  }],

  ['walls above sound higher than walls below, by about an octave', async (page) => {
    // Half an octave either way of the middle pitch, 660 Hz, is where straight above and straight below sound.
    const [HIGH, LOW] = [Math.round(660 * Math.SQRT2), Math.round(660 * Math.SQRT1_2)];
    const heard = {};
    for (const side of ['above', 'below']) {
      const { heard: recording, ping, onset } = await pingAt(page, places[side]);
      const window = [recording.from + onset, recording.from + onset + 0.025]; // before the rings spread along the wall
      heard[side] = await page.evaluate(([a, b, high, low]) => ({
        pitch: sonarAudio.pitch(a, b, 300, 1050), high: sonarAudio.power(a, b, high), low: sonarAudio.power(a, b, low) }),
      [...window, HIGH, LOW]);
      // For a failure's message: where the ping and the first echoes were heard, and what the page started.
      heard[side].heard = `the ping at ${(1000 * ping).toFixed(0)} ms, the first echoes at ${(1000 * onset).toFixed(0)} ms; ${recording.asked}`;
    }
    const { above, below } = heard;
    console.log(`the first echoes' pitch: above ${above.pitch} Hz, below ${below.pitch} Hz; ` +
                `power at ${HIGH} / ${LOW} Hz: above ${(above.high / above.low).toFixed(1)}, below ${(below.high / below.low).toFixed(2)}`);
    assert.ok(above.high > 3 * above.low, `the wall above is heard at ${LOW} Hz as much as at ${HIGH} Hz: ${JSON.stringify(above)}`);
    assert.ok(below.low > 3 * below.high, `the wall below is heard at ${HIGH} Hz as much as at ${LOW} Hz: ${JSON.stringify(below)}`);
  }],

  ['in a corner, the walls on the left and above are two voices: one about the middle pitch, one higher', async (page) => {
    // Three moves up and three left of the start, both walls of the first room are 90 px away: their first echoes come together.
    const { heard, ping, onset } = await pingAt(page, { keys: 'aaawww', distance: 90 });
    // The wall on the left sounds about 660 Hz, fully left; the one above about 933, centred. So the right ear
    // hears the wall above alone, far more in the upper band than in the lower, and the lower band is the left
    // ear's. One voice of both would sound in both ears alike, at one pitch between (about 785 Hz). Judged by
    // ear, not by peaks against a trough: voices a few milliseconds apart make the sum's spectrum a comb. Nor by
    // the right ear's strongest tone alone: on a busy machine frames come late and gather more of the wall
    // above, further along it and lower, into its first voice (790 Hz seen in WebKitGTK).
    const [LOW, HIGH] = [[540, 720], [840, 1050]];
    const ears = await page.evaluate(([a, b, low, high]) => Object.fromEntries(['left', 'right'].map((ear) => {
      const strongest = (band) => { let p = 0; for (let f = band[0]; f <= band[1]; f += 4) p = Math.max(p, sonarAudio.power(a, b, f, ear)); return p; };
      return [ear, { pitch: sonarAudio.pitch(a, b, low[0], high[1], ear), low: strongest(low), high: strongest(high) }];
    })), [heard.from + onset, heard.from + onset + 0.025, LOW, HIGH]); // before the rings spread along the walls
    const said = Object.entries(ears).map(([ear, e]) => `${ear} ear: strongest ${e.pitch} Hz, lower band ` +
                                                         `${e.low.toExponential(2)}, upper ${e.high.toExponential(2)}`).join('; ');
    console.log(`the corner's first echoes: ${said}`);
    assert.ok(ears.right.high > 3 * ears.right.low && ears.left.low > 3 * ears.right.low,
      `the corner is two voices, the wall above alone in the right ear and the left wall's lower one in the left: ${said}; ` +
      `the ping at ${(1000 * ping).toFixed(0)} ms, the first echoes at ${(1000 * onset).toFixed(0)} ms; ${heard.asked}`);
  }],

  ['a ping started again silences the last one\'s echoes still to come, as the screen clears them', async (page) => {
    await openPage(page);
    await soundOn(page);
    await settled(page);
    // At the start the nearest walls are 150 px away: a ping's echoes begin 300 ms into it, and the page finds
    // them well ahead of that. The ping starts again once the page has found what the first one's rings meet up
    // to radius 100, due up to 400 ms into it: those due after the second ping starts would still sound then,
    // about the middle pitch, under the second ping's own higher tone and before its echoes.
    await page.evaluate(() => {
      const space = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', keyCode: 32 }));
      window.again = { first: null, found: null, second: null, lead: null };
      SonarState.listen((f) => {
        const again = window.again;
        if (f.pingsStarted && again.first === null) again.first = SonarSound.pingStart;
        else if (f.pingsStarted && again.second === null) [again.second, again.lead] = [SonarSound.pingStart, SonarSound.seenClock.lead];
        if (again.first !== null && again.found === null && f.pingRadius >= 100) {
          again.found = again.first + SonarSoundDesign.echoDelay(f.pingRadius);
          setTimeout(space, 0);
        }
      });
    });
    await listen(page, ' ', 0.2);
    await waitUntil(page, () => window.again.second !== null && sonarAudio.end() > window.again.second + 0.5, null,
                    'the ping started again, and heard whole');
    const BAND = [500, 900]; // the echoes' pitches, well below the ping's tone
    // Judged where the first ping's echoes were due, and neither the second ping's own tone (0.15 s and the fade)
    // nor its first echoes, 300 ms into it, leak into the band.
    const [ECHOES_BEGIN, AFTER_PING] = [0.3, 0.17];
    const heard = await page.evaluate(([low, high, begin, after]) => {
      const { first, found, second, lead } = window.again;
      const strongest = (a, b) => { let p = 0; for (let f = low; f <= high; f += 10) p = Math.max(p, sonarAudio.power(a, b, f)); return p; };
      const [from, to] = [Math.max(first + begin, second + after), Math.min(found, second + begin - 0.005)];
      return { first, found, second, lead, from, to, old: strongest(from, to), fresh: strongest(second + begin, second + begin + 0.1) };
    }, [...BAND, ECHOES_BEGIN, AFTER_PING]);
    const ms = (t) => `${(1000 * (t - heard.first)).toFixed(0)} ms`;
    console.log(`the first ping's echoes found to ${ms(heard.found)}, the ping started again at ${ms(heard.second)} ` +
                `(lead ${(1000 * heard.lead).toFixed(0)} ms); the strongest from ${BAND[0]} to ${BAND[1]} Hz from ` +
                `${ms(heard.from)} to ${ms(heard.to)}: ${heard.old.toExponential(2)}, in the second ping's first echoes ` +
                `${heard.fresh.toExponential(2)}`);
    // A page drawing slower than the ping's clock, on a loaded machine, asks for no echo ahead to be silenced.
    if (heard.to < heard.from + 0.03) {
      console.log(`not judged: the page found the first ping's echoes only as far as ${ms(heard.found)}, too near the ` +
                  `second ping, at ${ms(heard.second)}, to show whether they are silenced`);
      return;
    }
    assert.ok(heard.fresh > 1e-4, `the second ping's echoes are heard: power ${heard.fresh}`);
    assert.ok(heard.old < heard.fresh / 30, `the first ping's echoes are heard after it started again: power ${heard.old} ` +
                                            `from ${ms(heard.from)} to ${ms(heard.to)}, the second ping's own ${heard.fresh}`);
  }, { engines: { webkit: 'WebKitGTK here draws a ping slower than its sound\'s clock runs (radius 100 at 580 ms, due at 400): ' +
                          'it asks for no echo far enough ahead to be silenced' } }],

  ['a free step is a short soft sound and no ping; a refused move is a low bump, then the ping', async (page) => {
    await openPage(page);
    await soundOn(page);
    const step = await listen(page, places.free.key, 0.6);
    const stepAt = soundOnset(step.bins, 0.005);
    assert.ok(stepAt !== null, `a step is heard; ${step.asked}`);
    assert.ok(energies(step.bins, stepAt + 0.15, 0.6).peak < 1e-3, `a step is short, and no ping follows it; ${step.asked}`);
    assert.ok(energies(step.bins, stepAt, stepAt + 0.1).peak < 0.5, `a step is soft; ${step.asked}`);

    await openPage(page);
    await soundOn(page);
    await press(page, places.refused.keys);
    await settled(page);
    const bump = await listen(page, places.refused.key, 0.6);
    const bumpAt = soundOnset(bump.bins, 0.01);
    assert.ok(bumpAt !== null, `a refused move is heard; ${bump.asked}`);
    const low = await pitch(page, bump, bumpAt, bumpAt + 0.06, 40, 1500);
    assert.ok(low < 150, `the bump is low: ${low} Hz, from ${(1000 * bumpAt).toFixed(0)} ms; ${bump.asked}`);
    // The ping's tone is not in the bump and comes after it.
    const ping = (from, to) => page.evaluate(([a, b, hz]) => sonarAudio.power(a, b, hz), [bump.from + from, bump.from + to, soundDesign.SOUNDS.ping.from]);
    const [during, after] = [await ping(bumpAt, bumpAt + 0.05), await ping(bumpAt + soundDesign.BUMP_LEAD, bumpAt + soundDesign.BUMP_LEAD + 0.05)];
    assert.ok(after > 10 * during, `the ping follows the bump: its tone's power ${during} during the bump, ${after} after; ${bump.asked}`);
  }],

  ['every step taken is heard, whichever way: up, down, left and right', async (page) => {
    await openPage(page);
    await soundOn(page);
    // From the start each way is free: up and back down, left and back right.
    const unheard = [];
    for (const [key, dx, dy] of [['w', 0, -20], ['s', 0, 20], ['a', -20, 0], ['d', 20, 0]]) {
      const before = await page.evaluate(() => [SonarState.frame.playerX, SonarState.frame.playerY]);
      const step = await listen(page, key, 0.3);
      const after = await page.evaluate(() => [SonarState.frame.playerX, SonarState.frame.playerY]);
      assert.deepEqual(after, [before[0] + dx, before[1] + dy], `"${key}" from (${before}) is a step of the game`);
      const e = energies(step.bins, 0, 0.3);
      console.log(`the step "${key}" peaks at ${e.peak.toFixed(3)} (the bar 0.01)`);
      if (!(e.peak > 0.01)) unheard.push(`"${key}" from (${before}) to (${after}): peak ${e.peak}; ${step.asked}`);
    }
    assert.deepEqual(unheard, [], 'steps taken but not heard');
  }],

  ['choosing a maze is a short falling tone; reaching the goal, a rising chime as the outline appears', async (page) => {
    await openPage(page);
    await soundOn(page);
    await press(page, 'dd');
    await settled(page);
    // Map 1 by the keyboard: the menu at the player, its entry's sub-menu, its first entry.
    await press(page, ['Shift+F10', 'Enter']);
    const reset = await listen(page, 'Enter', 0.5);
    const resetAt = soundOnset(reset.bins, 0.01);
    assert.ok(resetAt !== null, `choosing a maze is heard; ${reset.asked}`);
    const [from, to] = [await pitch(page, reset, resetAt, resetAt + 0.04, 150, 1000),
                        await pitch(page, reset, resetAt + 0.13, resetAt + 0.19, 150, 1000)];
    assert.ok(to < 0.7 * from, `the reset tone falls: ${from} Hz, then ${to} Hz; ${reset.asked}`);

    const keys = route();
    await press(page, keys.slice(0, -1));
    await settled(page);
    const goal = await listen(page, keys.at(-1), 0.8);
    const goalAt = soundOnset(goal.bins, 0.005);
    assert.ok(goalAt !== null, `the last step into the goal is heard; ${goal.asked}`);
    const top = await pitch(page, goal, goalAt + 0.17, goalAt + 0.3, 900, 2400);
    assert.ok(Math.abs(top - CHIME_LAST_HZ) < 30, `the chime's last note is heard: the strongest tone is ${top} Hz; ${goal.asked}`);
  }],

  ['the goal\'s chime rings once: the frames after it, a step and a ping in the goal, bring it no more', async (page) => {
    await openPage(page);
    await soundOn(page);
    const keys = route();
    await press(page, keys.slice(0, -1));
    await settled(page);
    const goal = await listen(page, keys.at(-1), 0.9);
    const chimeAt = soundOnset(goal.bins, 0.005);
    assert.ok(chimeAt !== null, `the goal is heard; ${goal.asked}`);
    // The chime's last note, which no other sound has: its strongest power in any 0.2 s.
    const strongest = (heard, from, to) => page.evaluate(([a, b, hz]) => {
      let most = 0;
      for (let t = a; t + 0.2 <= b + 1e-9; t += 0.05) most = Math.max(most, sonarAudio.power(t, t + 0.2, hz));
      return most;
    }, [heard.from + from, heard.from + to, CHIME_LAST_HZ]);
    const chime = await strongest(goal, chimeAt + 0.15, chimeAt + 0.6);
    for (const [what, key, seconds] of [['a step', 's', 0.6], ['a ping', ' ', 1.4]]) {
      const after = await listen(page, key, seconds);
      assert.equal(await page.evaluate(() => SonarState.frame.win), 1, `after ${what} the player is still in the goal`);
      const again = await strongest(after, 0, seconds);
      console.log(`the chime's last note: power ${chime.toExponential(2)}; after ${what} in the goal ${again.toExponential(2)}, ` +
                  `a share of ${(again / chime).toExponential(1)} (the bar 1e-2)`);
      assert.ok(again < chime / 100, `${what} in the goal, reached already, brings the chime again: the power of its last note ` +
                                     `${again}, the chime's own ${chime}; ${after.asked}`);
    }
  }],

  ['G plays a beacon from the goal in sight, placed and pitched as an echo from its centre, in a timbre no echo has; ' +
   'out of sight, a short low sound in the middle', async (page) => {
    await openPage(page);
    await soundOn(page);
    const nothing = await listen(page, 'g', 0.6); // the start of maze 1: the goal far beyond the window
    const nothingAt = soundOnset(nothing.bins, 0.01);
    assert.ok(nothingAt !== null, `G out of sight is heard; ${nothing.asked}`);
    const middle = energies(nothing.bins, nothingAt, nothingAt + 0.25);
    assert.ok(middle.left < 2 * middle.right && middle.right < 2 * middle.left,
      `"nothing there" is in the middle: energy left ${middle.left}, right ${middle.right}; ${nothing.asked}`);
    assert.ok(energies(nothing.bins, nothingAt + 0.3, 0.6).peak < 1e-3, `"nothing there" is short; ${nothing.asked}`);
    const nothingTone = await tones(page, nothing, nothingAt, 100, 1500);
    assert.ok(nothingTone.pitch < 400, `"nothing there" is lower than any echo: ${nothingTone.pitch} Hz; ${nothing.asked}`);

    // Six moves short of the goal, it lies to the right; inside it, its centre lies below; two moves on, above.
    const keys = route();
    const heard = [];
    for (const [where, walk] of [['near', keys.slice(0, -6)], ['in the goal', keys.slice(-6)], ['two moves down', 'ss']]) {
      await press(page, walk);
      await settled(page);
      const { playerX: x, playerY: y, goal } = await page.evaluate(() => SonarState.frame);
      const [dx, dy] = [(goal[0] + goal[2]) / 2 - x, (goal[1] + goal[3]) / 2 - y];
      const beacon = await listen(page, 'g', 0.6);
      const onset = soundOnset(beacon.bins, 0.01);
      assert.ok(onset !== null, `G ${where}, the goal in sight, is heard; ${beacon.asked}`);
      const e = energies(beacon.bins, onset, onset + 0.3), tone = await tones(page, beacon, onset, 300, 1050);
      // The echo's law: half an octave either way of 660 Hz, by how far above the player it lies.
      const expected = 660 * 2 ** (-dy / Math.hypot(dx, dy) / 2);
      console.log(`beacon ${where}, the goal's centre (${dx}, ${dy}) away: energy left ${e.left.toExponential(2)}, ` +
                  `right ${e.right.toExponential(2)}; ${tone.pitch} Hz (the law: ${expected.toFixed(0)} Hz), third harmonic ${tone.third.toFixed(3)}`);
      heard.push({ where, dx, dy, pitch: tone.pitch, asked: beacon.asked });
      if (Math.abs(dx) > 2 * Math.abs(dy)) {
        const [louder, quieter] = dx > 0 ? ['right', 'left'] : ['left', 'right'];
        assert.ok(e[louder] > 10 * e[quieter], `the goal (${dx}, ${dy}) away is heard on the ${louder}: ` +
                                               `energy ${louder} ${e[louder]}, ${quieter} ${e[quieter]}; ${beacon.asked}`);
      }
      assert.ok(Math.abs(tone.pitch - expected) < 0.03 * expected,
        `the beacon ${where} at ${tone.pitch} Hz, where an echo from the goal's centre (${dx}, ${dy}) sounds at ${expected.toFixed(0)} Hz; ${beacon.asked}`);
      // A sine, as every echo is, has none; the beacon's square wave a ninth of its power.
      assert.ok(tone.third > 0.03 && nothingTone.third < 0.01,
        `the beacon's third harmonic has ${tone.third} of its pitch's power, "nothing there"'s ${nothingTone.third}; ${beacon.asked}`);
    }
    const [below, above] = heard.slice(1);
    assert.ok(below.dy > 0 && above.dy < 0 && above.pitch > 1.3 * below.pitch,
      `the goal above (${above.dx}, ${above.dy}) sounds higher than below (${below.dx}, ${below.dy}): ${above.pitch} Hz against ${below.pitch} Hz`);
  }],

  ['a key\'s sounds that reach the audio thread late still sound whole: the ping, and its first echoes on their side', async (page) => {
    // A busy machine can hold the page between asking for a sound and the
    // audio thread taking it: Firefox's took a key's ping 40 ms past its
    // start, and its first echoes after their end. Held here for 80 ms, in
    // the key's own handler, after the page has asked for them.
    await openPage(page);
    await soundOn(page);
    await press(page, places.refused.keys); // the wall 10 px to the left: its echoes come 20 ms into the ping
    await settled(page);
    await page.evaluate(() => {
      window.heldUp = null;
      SonarState.listen((f) => {
        if (!f.pingsStarted || window.heldUp !== null) return;
        window.heldUp = true;
        for (const until = performance.now() + 80; performance.now() < until;);
      });
    });
    const heard = await listen(page, ' ', 0.6);
    const onset = soundOnset(heard.bins, 0.01);
    assert.ok(onset !== null, `a sound is heard; ${heard.asked}`);
    // Where anything is first heard, the ping's tone, above every echo's, at the level it starts with:
    // both ears carry it whole, so the power of their sum at its pitch is its mean amplitude's square.
    const ping = await page.evaluate(([a, seconds]) => {
      const { SOUNDS: { ping: { peak, seconds: length, attack } }, envelope } = SonarSoundDesign, pitch = sonarAudio.pitch(a, a + seconds, 1100, 1400);
      let mean = 0;
      for (let i = 0; i < 100; i++) mean += envelope((i + 0.5) * seconds / 100, length, attack) / 100;
      // The onset is a bin's start, up to a bin before the sound's own.
      const power = Math.max(...[0, 1, 2, 3, 4, 5].map((ms) => sonarAudio.power(a + ms / 1000, a + ms / 1000 + seconds, pitch)));
      return { pitch, power, whole: (peak * mean) ** 2 };
    }, [heard.from + onset, 0.01]);
    // The echoes asked for with the ping, the clock as the page read it not yet moved: held up with it.
    // Heard from where the page started them, or as late as the ping came.
    const withPing = await page.evaluate((from) => {
      const [ping, ...rest] = sonarAudio.starts.slice(window.keyAnswer.starts);
      const starts = rest.filter((s) => s.asked === ping.asked).map((s) => s.when - from);
      return { count: starts.length, first: starts.length ? Math.min(...starts) : null };
    }, heard.from);
    const echoesAt = withPing.first ?? onset;
    const first = energies(heard.bins, Math.min(echoesAt, onset), Math.max(echoesAt, onset) + 0.08);
    console.log(`held up 80 ms with ${withPing.count} echo voices asked for with the ping, from ` +
                `${(1000 * (echoesAt - heard.first)).toFixed(0)} ms: first heard ${(1000 * (onset - heard.first)).toFixed(0)} ms ` +
                `after the ping's start, the ping's tone ${ping.pitch} Hz at power ${ping.power.toExponential(2)}, the echoes' ` +
                `leaning ${leaning(first).toFixed(2)} (left 1, right -1)`);
    assert.ok(ping.power >= 0.5 * ping.whole, `the ping held up is heard whole where sound begins: its tone, ${ping.pitch} Hz, ` +
                                         `at power ${ping.power}, under half the ${ping.whole} it has as written; ${heard.asked}`);
    // The ping in the middle, the echoes of the wall on the left all that is off it. Where the clock moved
    // before they were asked for, they were asked for as late as the page was, after the hold: not judged here.
    if (withPing.count > 0)
      assert.ok(leaning(first) > 0.5, `the first echoes, held up with the ping, are heard on the left: leaning ${leaning(first)}, ` +
                                      `energy left ${first.left}, right ${first.right}, apart ${first.apart}; ${heard.asked}`);
  }],

  ['after a ping whose echoes a held-up page found late, the next waits as long after its key, and its echoes keep their distances', async (page) => {
    // A page held between frames finds echoes after their time, and a voice
    // heard at once then sounds like a wall further off. Held here 120 ms in
    // every ping, once its ring passes radius 15, beside a wall that answers
    // all the way out. How late each voice came is what the page's own
    // voiceTime gave past the ping's clock.
    await openPage(page);
    await soundOn(page);
    await press(page, places.refused.keys);
    await settled(page);
    await page.evaluate(() => {
      window.pings = [];
      const voiceTime = SonarSoundDesign.voiceTime;
      SonarSoundDesign.voiceTime = (start, delay, now, last) => {
        const at = voiceTime(start, delay, now, last), ping = window.pings.at(-1);
        if (ping) ping.late = Math.max(ping.late, at - Math.max(start + delay, last + SonarSoundDesign.MIN_VOICE_GAP));
        return at;
      };
      let held = true;
      SonarState.listen((f) => {
        if (f.pingsStarted) {
          window.pings.push({ lead: SonarSound.pingLead, late: 0 });
          held = false;
        }
        if (held || f.pingRadius < 15) return;
        held = true;
        for (const until = performance.now() + 120; performance.now() < until;);
      });
    });
    for (let n = 1; n <= 2; n++) {
      await page.press(' ');
      await waitUntil(page, (k) => window.pings.length >= k && sonarAudio.now() > SonarSound.pingStart + 1.3, n, `ping ${n} heard out`, 30_000);
    }
    const [first, second] = await page.evaluate(() => window.pings);
    const ms = (s) => `${(1000 * s).toFixed(0)} ms`;
    console.log(`held 120 ms: the first ping waited ${ms(first.lead)}, its latest voice ${ms(first.late)} late; ` +
                `the next waited ${ms(second.lead)}, its latest voice ${ms(second.late)} late`);
    assert.ok(first.late >= 0.04, `the hold made the first ping's voices late: at most ${ms(first.late)}`);
    assert.ok(second.lead >= first.late, `the next ping waits ${ms(second.lead)} after its key, less than the ${ms(first.late)} ` +
                                         `that the first ping's voices came late by`);
    assert.ok(second.late <= 0.015, `the next ping's voices, held as long, still come ${ms(second.late)} late: ` +
                                    `heard as walls ${(second.late / 0.002).toFixed(0)} px further off`);
  }],

  // What was already asked for when sound is switched off is silenced too,
  // within the fade: the rest of a ping's echoes, asked for up to a whole
  // ping ahead, and a chime's notes. The page itself switches, by M as the
  // key router gets it or by the Sound button, once the clock passes a time
  // set by what it is told after every frame, however late a loaded machine
  // draws.
  ...[['a ping\'s echoes', 'M', 'echoes'], ['a ping\'s echoes', 'the Sound button', 'echoes'],
      ['the goal\'s chime', 'M', 'goal']].map(([what, how, cut]) => [`switched off by ${how}, ${what} already asked for go silent within the fade`,
    async (page) => {
      await openPage(page);
      await soundOn(page);
      await recordPing(page);
      await page.evaluate(([by, when, rate]) => {
        window.switchedAt = null;
        window.wonAt = null;
        SonarState.listen((f) => { if (f.win && window.wonAt === null) window.wonAt = sonarAudio.now(); });
        // Echoes: 50 ms into the first frame's new echoes, due on the ping's clock or, where the game draws slower
        // than that clock (WebKit), as the frame telling them is heard; the goal: 100 ms into its chime.
        const due = when === 'echoes' ? () => {
          const frames = window.pingFrames, first = frames?.find((f) => f.echoes.length);
          return first ? Math.max(frames[0].clock + frames[0].lead + rate * first.radius, first.clock + first.lead) + 0.05 : null;
        } : () => (window.wonAt === null ? null : window.wonAt + 0.1);
        // Looked at after every frame, since a running ping's frames leave timers waiting, and by a timer between frames.
        // And only while a sound is asked for ahead of the clock: an engine that draws a ping slower than its
        // clock (WebKit) asks for each voice just ahead of it, and switching between two would judge nothing.
        const askedAhead = () => sonarAudio.starts.some((s) => s.when > sonarAudio.now() + 0.005);
        const switchOff = () => {
          const at = due();
          if (window.switchedAt !== null || at === null || sonarAudio.now() < at || !askedAhead()) return;
          clearInterval(timer);
          window.switchedAt = sonarAudio.now();
          if (by === 'M') canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'm', code: 'KeyM', keyCode: 77, bubbles: true }));
          else document.getElementById('sound').click();
        };
        const timer = setInterval(switchOff, 1);
        SonarState.listen(switchOff);
      }, [how, cut, SECONDS_PER_RADIUS]);
      if (cut === 'echoes') {
        await press(page, places.left.keys);
        await settled(page);
        await page.press(' ');
      } else await press(page, route());
      // A loaded machine may draw a whole ping behind its clock, asking for nothing ahead to switch off: another ping, then.
      for (let pings = 1; cut === 'echoes' && pings < 5; pings++) {
        if (await waitUntil(page, () => window.switchedAt !== null, null, '', 3000).then(() => true, () => false)) break;
        await page.press(' ');
      }
      await waitUntil(page, () => window.switchedAt !== null, null, `the page switching sound off by ${how}`, 30_000);
      const at = await page.evaluate(() => window.switchedAt);
      assert.equal(await soundPressed(page), 'false', `${how} switched sound off`);
      await waitUntil(page, (t) => sonarAudio.end() >= t, at + 1.3, 'the output past the switch', 30_000);
      const [bins, later, last] = await page.evaluate(([a, w]) => [sonarAudio.bins(a - 0.1, a + 1.3, w),
        sonarAudio.starts.filter((s) => s.when > a).map((s) => `${s.what} at ${(1000 * (s.when - a)).toFixed(0)} ms`),
        sonarAudio.starts.at(-1).when - a], [at, BIN_SECONDS]);
      const toSwitch = energies(bins.map((b) => ({ ...b, time: b.time - at + 0.1 })), 0, 0.1);
      const past = bins.map((b) => ({ ...b, time: b.time - at })).filter((b) => b.time >= FADE_SECONDS + FADE_MARGIN_SECONDS);
      const loudest = past.reduce((a, b) => (b.peak > a.peak ? b : a));
      console.log(`${what} switched off by ${how}: peak ${toSwitch.peak.toFixed(3)} in the 0.1 s before; after the fade the loudest ` +
                  `${loudest.peak.toExponential(2)} at ${(1000 * loudest.time).toFixed(0)} ms (the bar ${QUIET_PEAK}); ${later.length} sounds asked for ` +
                  `past the switch, the last ${(1000 * last).toFixed(0)} ms past it`);
      assert.ok(toSwitch.peak > 0.01, `heard until the switch, ${what}: peak ${toSwitch.peak}`);
      if (cut === 'echoes') assert.ok(later.length > 0, `echoes were asked for beyond the switch: the last sound ` +
                                                        `asked for starts ${(1000 * last).toFixed(0)} ms from the switch`);
      assert.ok(loudest.peak < QUIET_PEAK, `heard past the switch by ${how} and its fade, ${what}: peak ${loudest.peak} at ` +
                                            `${(1000 * loudest.time).toFixed(0)} ms after it; asked for later: ${later.slice(0, 8).join(', ')}`);
    }]),

  ['switched off, a ping is silent, at once', async (page) => {
    await openPage(page);
    await soundOn(page);
    await clickSound(page);
    assert.equal(await soundPressed(page), 'false');
    await sleep(100);
    const { bins } = await listen(page, ' ', 1.2);
    assert.ok(energies(bins, 0, 1.2).peak < 1e-4, `a ping with sound off peaks at ${energies(bins, 0, 1.2).peak}`);
  }],

  ['a ping that fills the echo store fast never clips', async (page) => {
    await openPage(page);
    await soundOn(page);
    const { bins } = await listen(page, ' ', 1.4); // from maze 1's start the store is full by step 211
    const all = energies(bins, 0, 1.4);
    const ping = soundOnset(bins, 0.01);
    const echoes = bins.filter((b) => b.time > ping + PING_SECONDS);
    const loudest = echoes.reduce((a, b) => (b.peak > a.peak ? b : a));
    console.log(`a ping from maze 1's start peaks at ${all.peak.toFixed(3)} of full scale; its echoes at ` +
                `${loudest.peak.toFixed(3)}, ${(1000 * (loudest.time - ping)).toFixed(0)} ms after the ping`);
    assert.ok(all.peak > 0.05, `the ping and its echoes are heard: peak ${all.peak}`);
    assert.ok(all.peak < 1, `the output clips: peak ${all.peak}`);
  }],

  ['M switches sound as the button does, and is no more than another key to the game', async (page) => {
    await openPage(page);
    const before = await settled(page);
    await page.press('m');
    await waitUntil(page, () => document.getElementById('sound').getAttribute('aria-pressed') === 'true', null, 'M turns sound on');
    await waitUntil(page, () => sonarAudio.contexts.length === 1 && sonarAudio.contexts[0].state === 'running', null, 'audio from M');
    await page.press('M');
    assert.equal(await soundPressed(page), 'false', 'M again (shifted) turns it off');
    assert.equal(differences(await settled(page), before).length, 0, 'the game drew nothing new for M');
  }],

  ['the choice is remembered for the next visit, and the audio waits for the first key', async (page) => {
    await openPage(page);
    await soundOn(page);
    await page.reload();
    await waitForGame(page);
    assert.equal(await soundPressed(page), 'true', 'sound is remembered as on');
    assert.equal(await page.evaluate(() => sonarAudio.contexts.length), 0, 'no audio before a gesture');
    await page.press(places.free.key);
    await waitUntil(page, () => sonarAudio.contexts.length === 1 && sonarAudio.contexts[0].state === 'running', null,
                    'the audio started by the first key');
    const { bins, asked } = await listen(page, ' ', 0.5);
    assert.ok(soundOnset(bins, 0.01) !== null, `the ping after it is heard; ${asked}`);
    await clickSound(page);
    await page.reload();
    await waitForGame(page);
    assert.equal(await soundPressed(page), 'false', 'sound is remembered as off');
  }],

  ['where storage is refused, sound still works for the visit', async (page) => {
    await openPage(page);
    // As a private window may refuse it. (A localStorage that throws on being
    // read stops WebKitWebDriver's own calls too.)
    await page.evaluate(() => {
      const refuse = () => { throw new DOMException('storage is refused here', 'QuotaExceededError'); };
      Storage.prototype.getItem = refuse;
      Storage.prototype.setItem = refuse;
    });
    await soundOn(page);
    const { bins, asked } = await listen(page, ' ', 0.5);
    assert.ok(soundOnset(bins, 0.01) !== null, `a ping is heard; ${asked}`);
  }],

  ['a hidden page suspends its audio, and it plays again when shown', async (page) => {
    await openPage(page);
    await soundOn(page);
    const show = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await show(true);
    await waitUntil(page, () => sonarAudio.contexts[0].state === 'suspended', null, 'the audio suspended while hidden');
    await show(false);
    await waitUntil(page, () => sonarAudio.contexts[0].state === 'running', null, 'the audio running again once shown');
  }],
];

sitePages = runCases(CASES, { audio: true });
