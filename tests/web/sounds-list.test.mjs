// The Sounds list, where a player learns the page's sounds: opened by L or
// its button, worked as a WAI-ARIA listbox by keys, or by a click, each
// entry played through the game's own sound calls, judged by a listening
// player's ears from what reaches the speakers; and the game untouched
// while the list is open. One table of cases, run in the engine
// SONAR_BROWSER names.
import assert from 'node:assert/strict';
import { readCanvas, settled } from './canvas.mjs';
import { boxes, openGame } from './game-page.mjs';
import { differences } from './pictures.mjs';
import { waitUntil } from './waits.mjs';
import { runCases } from './cases.mjs';
import { hearBeacon, hearBumps, hearEchoes, hearNothingThere, pingOnset, recorded, soundEnd } from './ears.mjs';
import { soundDesign, soundsList } from './sound-reading.mjs';

let site;

// What has the focus, as a person hears it: "canvas", a control's name or an entry's words.
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body) return 'nothing';
  return el.id === 'canvas' ? 'canvas' : (el.getAttribute('aria-label') || el.textContent).trim();
});

// The open list: its role and name, and each entry's role, words, tabindex and selection.
const openList = (page) => page.evaluate(() => {
  const list = document.querySelector('[role="listbox"]');
  return list && { name: list.getAttribute('aria-label'), inMain: !!list.closest('main'),
    entries: [...list.children].map((e) => ({ role: e.getAttribute('role'), words: e.textContent,
      tabindex: e.getAttribute('tabindex'), selected: e.getAttribute('aria-selected') })) };
});

// How a listener tells that what was heard is the entry's sound (a function
// of the recording and the sound's start), or, for a sound no detector
// knows, that something loud enough was heard; an echo's side is where its
// made-up place lies (which sounds-table.test.mjs holds to its words).
const PEAK = (least) => (sound) => peakOf(sound) > least;
const SIDES = ['left', 'right', 'above', 'below'], OPPOSITE = { left: 'right', right: 'left', above: 'below', below: 'above' };
const HEARS = {
  ping: () => (sound, start) => pingOnset(sound, start - 0.01) !== null,
  echo: ([dx, dy]) => (sound, start) => {
    const side = SIDES[soundDesign.sideOf(dx, dy)];
    const { first } = hearEchoes(sound, start - 0.03, 0.1); // as if a ping had started 30 ms before, 15 px off
    return first[side]?.straight === true && !first[OPPOSITE[side]];
  },
  beacon: ([dx, dy]) => (sound, start) => { // heard from where its place lies, as an echo from there would be
    const b = hearBeacon(sound, start - 0.01), d = Math.hypot(dx, dy);
    return !!b && Math.abs(b.across - dx / d) < 0.2 && Math.abs(b.up + dy / d) < 0.2 && !hearNothingThere(sound, start - 0.01);
  },
  nothing: () => (sound, start) => hearNothingThere(sound, start - 0.01) && !hearBeacon(sound, start - 0.01), // as a player tells them
  step: () => PEAK(0.01),
  bump: () => (sound, start) => hearBumps(sound, start - 0.01).some((h) => h.what === 'bump'),
  chime: () => (sound, start) => hearBumps(sound, start - 0.01).some((h) => h.what === 'chime'),
  reset: () => PEAK(0.05),
};
const ENTRIES = soundsList.ENTRIES.map((entry) => [soundsList.label(entry), HEARS[entry[0]](entry[3])]);
const peakOf = (sound) => sound.left.reduce((most, l, i) => Math.max(most, Math.abs(l), Math.abs(sound.right[i])), 0);

// Presses `key` on the focused entry and returns what the speakers got from
// the first sound it started, for as long as the longest sound lasts.
async function hearKey(page, key) {
  const mark = await page.evaluate(() => (sonarAudio.contexts.length ? sonarAudio.now() + SonarSoundDesign.LEAD_MAX : 0));
  await waitUntil(page, (m) => sonarAudio.contexts.length === 0 || sonarAudio.quietPast(m, 0.2), mark, 'the output quiet before a press');
  const before = await page.evaluate(() => sonarAudio.starts.length);
  await page.press(key);
  await waitUntil(page, (n) => sonarAudio.starts.length > n, before, `"${key}" starting a sound`);
  const start = await page.evaluate((n) => sonarAudio.starts[n].when, before);
  return { start, sound: await recorded(page, start - 0.05, start + 0.8) };
}

const typed = (page) => page.evaluate(() => sonarTest.typed());
const position = (page) => page.evaluate(() => [Module._gamePlayerX(), Module._gamePlayerY()]);
const soundSwitch = (page) => page.evaluate(() => [document.getElementById('sound').getAttribute('aria-pressed'),
  localStorage.getItem('sonar-maze-sound')]);

// Checks the list is open as the listbox pattern has it, the focus on entry `at` alone.
async function assertOpen(page, at, how) {
  const list = await openList(page);
  assert.ok(list, `${how}: the list is open`);
  assert.equal(list.name, 'Sounds', `${how}: the list is named as its button`);
  assert.equal(list.inMain, true, `${how}: the list inside the main landmark`);
  assert.deepEqual(list.entries.map((e) => e.words), ENTRIES.map(([words]) => words), `${how}: every sound, with its meaning`);
  assert.deepEqual(list.entries.filter((e) => e.role === 'option').length, ENTRIES.length, `${how}: each entry an option`);
  assert.deepEqual(list.entries.flatMap((e, i) => (e.tabindex === '0' || e.selected === 'true' ? [i] : [])), [at],
                   `${how}: entry ${at} alone tabbable and selected`);
  assert.equal(await focused(page), ENTRIES[at][0], `${how}: the focus on entry ${at}`);
  assert.equal(await page.evaluate(() => document.getElementById('sounds').getAttribute('aria-expanded')), 'true',
               `${how}: the Sounds button says the list is open`);
}

async function assertClosed(page, focus, how) {
  await waitUntil(page, () => !document.querySelector('[role="listbox"]'), null, `${how}: the list closing`, 10_000);
  assert.equal(await focused(page), focus, `${how}: the focus back on "${focus}"`);
  assert.equal(await page.evaluate(() => document.getElementById('sounds').getAttribute('aria-expanded')), 'false',
               `${how}: the Sounds button says the list is closed`);
}

const CASES = [
  ['L opens the list on its first entry; arrows, Home and End move; Enter and space play each entry\'s own sound with ' +
   'sound off, which stays off; the game gets no key but the L and draws nothing new; Escape gives the canvas back', async (page) => {
    await openGame(page, site.testPage());
    const frame = await settled(page), start = await position(page);
    await page.press('l');
    await assertOpen(page, 0, 'L');
    for (const [key, at] of [['ArrowUp', 0], ['End', ENTRIES.length - 1], ['ArrowDown', ENTRIES.length - 1], ['Home', 0]]) {
      await page.press(key);
      await assertOpen(page, at, key);
    }
    // The list takes every key while it has the focus: none reaches the game or the switch.
    const untouched = async (when) => {
      assert.equal(await typed(page), 'l', `${when}: the game was typed the L alone, none of the list's keys`);
      assert.deepEqual(await position(page), start, `${when}: the player never moved`);
      assert.equal(await page.evaluate(() => sonarTest.steps()), 0, `${when}: no ping ever started`);
      assert.deepEqual(await soundSwitch(page), ['false', null], `${when}: the sound switch stays off, and nothing is remembered`);
      assert.equal(differences(frame, await readCanvas(page)).length, 0, `${when}: the canvas as it was before the list`);
    };
    for (const key of ['w', 'a', 's', 'd', 'm', 'g', 'x']) await page.press(key);
    await untouched('W, A, S, D, M, G and X in the list');
    // The first press makes the audio; the tap records it from a moment later.
    const made = await page.evaluate(() => sonarAudio.starts.length);
    await page.press('Enter');
    await waitUntil(page, (n) => sonarAudio.starts.length > n && sonarAudio.end() > 0, made, 'the first Enter making the audio, recorded');
    const unheard = [];
    for (let i = 0; i < ENTRIES.length; i++) {
      if (i > 0) await page.press('ArrowDown');
      assert.equal(await focused(page), ENTRIES[i][0], `ArrowDown moves to entry ${i}`);
      const key = i % 2 ? ' ' : 'Enter';
      const { start: at, sound } = await hearKey(page, key);
      if (!ENTRIES[i][1](sound, at))
        unheard.push(`entry ${i} by ${JSON.stringify(key)}, "${ENTRIES[i][0]}", from ${at.toFixed(3)} s to ` +
                     `${soundEnd(sound).toFixed(3)} s: peak ${peakOf(sound).toFixed(3)}`);
    }
    await untouched('every entry played');
    assert.deepEqual(unheard, [], 'entries whose sound was not heard as theirs');
    await page.press('Escape');
    await assertClosed(page, 'canvas', 'Escape');
    await untouched('the list closed');
  }],

  ['Enter on the focused Sounds button opens the list, Escape gives the focus back to the button; a click opens it, a click ' +
   'on an entry plays it, and a click on the button closes it, the keys left with the game', async (page) => {
    await openGame(page, site.testPage());
    await page.evaluate(() => document.getElementById('sounds').focus());
    await page.press('Enter');
    await assertOpen(page, 0, 'Enter on Sounds');
    await page.press('ArrowDown');
    await page.press('Escape');
    await assertClosed(page, 'Sounds', 'Escape');
    await page.evaluate(() => document.getElementById('canvas').focus());
    const [button] = await boxes(page, '#sounds');
    await page.click(button.x + button.width / 2, button.y + button.height / 2);
    await assertOpen(page, 0, 'a click on Sounds');
    const entries = await boxes(page, '[role="option"]');
    const bump = entries.findIndex((e) => e.text.startsWith('A dull bump'));
    const before = await page.evaluate(() => sonarAudio.starts.length);
    await page.click(entries[bump].x + 20, entries[bump].y + entries[bump].height / 2);
    await waitUntil(page, (n) => sonarAudio.starts.length > n, before, 'the click on the bump\'s entry starting a sound');
    const at = await page.evaluate((n) => sonarAudio.starts[n].when, before);
    const heard = hearBumps(await recorded(page, at - 0.05, at + 0.5), at - 0.01);
    assert.ok(heard.some((h) => h.what === 'bump'), `a click on the bump's entry plays the bump: heard ${JSON.stringify(heard)}`);
    await assertOpen(page, bump, 'a click on an entry');
    await page.click(button.x + button.width / 2, button.y + button.height / 2);
    await assertClosed(page, 'canvas', 'a click on Sounds again');
    await page.press('d');
    await waitUntil(page, () => sonarTest.typed() === 'd', null, 'the game typed the d once the list is closed');
  }],

  ['a gamepad works the open list as the arrows and Enter do, and the game gets none of its presses; with the list closed, ' +
   'the same pad walks', async (page) => {
    await openGame(page, site.testPage());
    const start = await position(page);
    await page.evaluate(() => {
      const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.testPad = (button, pressed) => { pad.buttons[button] = { pressed, value: pressed ? 1 : 0 }; };
      navigator.getGamepads = () => [pad, null, null, null];
    });
    // Held until the page has polled it down, then let go until it has polled it up, as a player would.
    const tapPad = async (button, effect, what, arg = null) => {
      await page.evaluate((b) => testPad(b, true), button);
      await waitUntil(page, effect, arg, what, 10_000);
      await page.evaluate((b) => testPad(b, false), button);
      await waitUntil(page, () => !Object.values(SonarInput.padWas[0] || {}).some(Boolean), null, `button ${button} seen let go`);
    };
    await page.press('l');
    await assertOpen(page, 0, 'L');
    await tapPad(13, () => document.activeElement === document.querySelector('[role="listbox"]').children[1], 'the d-pad\'s down on entry 1');
    await assertOpen(page, 1, 'the d-pad\'s down');
    await tapPad(12, () => document.activeElement === document.querySelector('[role="listbox"]').children[0], 'the d-pad\'s up on entry 0');
    const made = await page.evaluate(() => sonarAudio.starts.length);
    await tapPad(0, (n) => sonarAudio.starts.length > n, 'button 0 playing the entry', made);
    assert.equal(await typed(page), 'l', 'the game was typed the L alone, none of the pad\'s presses');
    assert.deepEqual(await position(page), start, 'the player never moved');
    assert.equal(await page.evaluate(() => sonarTest.steps()), 0, 'no ping from the pad\'s button 0');
    await page.press('Escape');
    await assertClosed(page, 'canvas', 'Escape');
    await tapPad(15, () => sonarTest.typed() === 'ld', 'the d-pad\'s right typing the game a d, the list closed');
  }],
];

site = runCases(CASES, { audio: true });
