// The Settings dialog: opened by O or its button as a WAI-ARIA modal dialog
// (the focus in it, Tab going round inside, Escape giving it back), the game
// typed nothing while it is open, each setting kept over a reload, a kind's
// volume at 0 silencing that kind alone and mono the same in both ears, as
// the speakers got it; and axe-core clean with it open. One table of cases,
// run in the engine SONAR_BROWSER names.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { boxes, openGame, press, waitForGame } from './game-page.mjs';
import { settled } from './canvas.mjs';
import { waitUntil } from './waits.mjs';
import { runCases } from './cases.mjs';
import { hearBumps, pingOnset, recorded } from './ears.mjs';
import { sceneText } from './scenes.mjs';
import { soundDesign, soundsList } from './sound-reading.mjs';

let site;
const places = JSON.parse(sceneText('sound-places.json'));
const AXE = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
// The body's role="application", meant: keyboard.test.mjs says why.
const MEANT = ['aria-allowed-role (minor): ARIA role should be appropriate for the element, at body',
               'landmark-main-is-top-level (moderate): Main landmark should not be contained in another landmark, at main'];

const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return !el || el === document.body ? 'nothing' : el.id;
});
const dialog = (page) => page.evaluate(() => {
  const el = document.getElementById('settings');
  return { open: el.open, role: el.getAttribute('role'), modal: el.getAttribute('aria-modal'),
    title: document.getElementById(el.getAttribute('aria-labelledby'))?.textContent,
    focusInside: el.contains(document.activeElement) };
});
// What the player can reach outside the dialog, by an id each: while it is
// open only the live region, which must go on speaking.
const outside = (page) => page.evaluate(() => ['canvas', 'sound', 'sounds', 'settings-open', 'results', 'announcements']
  .filter((id) => !document.getElementById(id).closest('[inert]')));
const position = (page) => page.evaluate(() => [Module._gamePlayerX(), Module._gamePlayerY()]);
const VALUED = ['setting-volume-echoes', 'setting-volume-steps', 'setting-volume-beacon', 'setting-volume-chimes',
                'setting-mono', 'setting-findings', 'setting-low-vision'];
const WALK_BUTTONS = ['setting-walk-up', 'setting-walk-left', 'setting-walk-down', 'setting-walk-right'];
const CONTROLS = [...VALUED, ...WALK_BUTTONS, 'settings-close'];

// Checks the dialog is open as the pattern has it, and closes it by `close`, the focus back on `back`.
async function assertModal(page, how, close, back) {
  await waitUntil(page, () => document.getElementById('settings').open, null, `${how} opening the dialog`, 10_000);
  assert.deepEqual(await dialog(page), { open: true, role: 'dialog', modal: 'true', title: 'Settings', focusInside: true },
                   `${how}: a modal dialog titled Settings, with the focus inside`);
  assert.equal(await focused(page), CONTROLS[0], `${how}: the focus on its first control`);
  assert.deepEqual(await outside(page), ['announcements'], `${how}: the page inert behind the dialog but its live region`);
  const order = [];
  for (let i = 0; i < CONTROLS.length; i++) { await page.press('Tab'); order.push(await focused(page)); }
  assert.deepEqual(order, [...CONTROLS.slice(1), CONTROLS[0]], `${how}: Tab goes through every control and round inside`);
  await page.press('Shift+Tab');
  assert.equal(await focused(page), CONTROLS.at(-1), `${how}: Shift+Tab from the first control goes round to the last`);
  await close();
  await waitUntil(page, () => !document.getElementById('settings').open, null, `${how}: the dialog closing`, 10_000);
  assert.equal(await focused(page), back, `${how}: the focus back on ${back}`);
  assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0, `${how}: nothing left inert`);
}

// The test page, with nothing remembered from an earlier case or visit.
async function openClean(page) {
  await openGame(page, site.testPage());
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await waitForGame(page);
}

// Turns sound on with the button, and waits until the output is recorded.
async function soundOn(page) {
  const [box] = await boxes(page, '#sound');
  await page.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitUntil(page, () => sonarAudio.contexts.length === 1 && sonarAudio.contexts[0].state === 'running' &&
                              sonarAudio.end() > 0 && sonarAudio.end() > sonarAudio.now() - 0.2, null, 'the audio running, recorded');
}

// Presses `key` once the output is quiet; returns the first sound it started and what the speakers got.
async function hearKey(page, key, seconds) {
  const mark = await page.evaluate(() => sonarAudio.now() + SonarSoundDesign.LEAD_MAX);
  await waitUntil(page, (m) => sonarAudio.quietPast(m, 0.2), mark, 'the output quiet before a press');
  const before = await page.evaluate(() => sonarAudio.starts.length);
  await page.press(key);
  await waitUntil(page, (n) => sonarAudio.starts.length > n, before, `"${key}" starting a sound`);
  const start = await page.evaluate((n) => sonarAudio.starts[n].when, before);
  return { start, sound: await recorded(page, start - 0.05, start + seconds) };
}

// A control set as the player would leave it, by the page's own events.
const setControl = (page, id, value) => page.evaluate(([i, v]) => {
  const el = document.getElementById(i);
  if (el.type === 'checkbox') el.checked = v; else el.value = v;
  el.dispatchEvent(new Event(el.type === 'range' ? 'input' : 'change', { bubbles: true }));
}, [id, value]);

const values = (page) => page.evaluate((ids) => ids.map((id) => {
  const el = document.getElementById(id);
  return el.type === 'checkbox' ? el.checked : el.value;
}), VALUED);

// [the volume at 0, the keys before, the key listened to, what is no more heard, what still is].
const MUTED = [
  ['setting-volume-steps', places.refused.keys, places.refused.key, 'bump', 'ping'],
  ['setting-volume-echoes', places.refused.keys, places.refused.key, 'ping', 'bump'],
  ['setting-volume-beacon', '', 'g', 'nothing there', null], // G at the start, the goal out of sight: "nothing there" alone
];
const HEARD = {
  bump: (sound, start) => hearBumps(sound, start - 0.01).some((h) => h.what === 'bump'),
  ping: (sound, start) => pingOnset(sound, start + 0.03) !== null,
  'nothing there': (sound) => sound.left.some((v, i) => Math.abs(v) > 0.01 || Math.abs(sound.right[i]) > 0.01),
};

// An echo's voice from the Sounds list's entry, in each ear: its level, and its octave's share.
const entryOf = (words) => soundsList.ENTRIES.findIndex((entry) => entry[1] === words);
const echoFrequency = (i) => {
  const [dx, dy] = soundsList.ENTRIES[i][3];
  return soundDesign.voiceOf(soundDesign.addEcho(dx, dy, soundDesign.clearSums({})), {}).frequency;
};
async function hearEntry(page, i) {
  await page.press('l');
  await waitUntil(page, () => !!document.querySelector('[role="listbox"]'), null, 'L opening the Sounds list');
  await page.press('Home');
  for (let k = 0; k < i; k++) await page.press('ArrowDown');
  const { start, sound } = await hearKey(page, 'Enter', 0.2);
  await page.press('Escape');
  const f = echoFrequency(i), from = start, to = start + 0.03;
  const power = (frequency, ear) => page.evaluate(([a, b, q, e]) => sonarAudio.power(a, b, q, e), [from, to, frequency, ear]);
  const peak = (channel) => channel.reduce((most, v) => Math.max(most, Math.abs(v)), 0);
  let apart = 0;
  for (let k = 0; k < sound.left.length; k++) apart = Math.max(apart, Math.abs(sound.left[k] - sound.right[k]));
  return { left: peak(sound.left), right: peak(sound.right), apart, octave: (await power(2 * f)) / (await power(f)) };
}

const CASES = [
  ['O and the Settings button open a modal dialog, Tab goes round inside it, Escape and Close give the focus back; ' +
   'the game gets no key while it is open', async (page) => {
    await openGame(page, site.testPage());
    const start = await position(page);
    await page.evaluate(() => {
      window.heard = [];
      new MutationObserver(() => window.heard.push(document.getElementById('announcements').textContent))
        .observe(document.getElementById('announcements'), { childList: true, subtree: true, characterData: true });
    });
    await page.press('o');
    await assertModal(page, 'O', async () => {
      for (const key of ['w', 'a', 's', 'd', 'g', 'm', 'l', 'v', 'r']) await page.press(key);
      await page.press('Escape');
    }, 'canvas');
    assert.equal(await page.evaluate(() => sonarTest.typed()), 'o', 'the game was typed the O alone, none of the dialog\'s keys');
    assert.deepEqual(await position(page), start, 'the player never moved');
    assert.equal(await page.evaluate(() => sonarTest.steps()), 0, 'no ping started');
    assert.equal(await page.evaluate(() => document.querySelector('[role="listbox"]')), null, 'the L opened no Sounds list');
    assert.ok(!(await page.evaluate(() => window.heard)).some((text) => /pass keys/.test(text)),
              'the dialog taking the focus from the canvas said nothing of how to pass keys, as if for a screen reader\'s browse mode');
    const [button] = await boxes(page, '#settings-open');
    await page.click(button.x + button.width / 2, button.y + button.height / 2);
    await assertModal(page, 'a click on Settings', () => page.press('Enter'), 'canvas'); // Enter on Close, where Shift+Tab left it
    await page.evaluate(() => document.getElementById('settings-open').focus());
    await page.press('Enter');
    await assertModal(page, 'Enter on Settings', () => page.press('Escape'), 'settings-open');
    await page.evaluate(() => document.getElementById('canvas').focus());
    await page.press('d');
    await waitUntil(page, () => sonarTest.typed() === 'od', null, 'the game typed the d once the dialog is closed');
    // The close event comes a task after the close: here, once the dialog is open again.
    await page.evaluate(() => { SonarSettings.show(); SonarSettings.close(); SonarSettings.show(); });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 100)));
    assert.deepEqual([(await dialog(page)).open, await focused(page), await outside(page)], [true, CONTROLS[0], ['announcements']],
                     'closed and opened again at once, the dialog stays open as it opened, the focus on its first control, the page inert');
    await page.press('Escape');
  }],

  ['each setting is kept over a reload and shown as the dialog opens; the findings are V\'s; the low-vision box tells ' +
   'the view by an event and shows what it stored', async (page) => {
    await openClean(page);
    await page.press('o');
    assert.deepEqual(await values(page), ['100', '100', '100', '100', false, 'full', false], 'the defaults');
    await page.evaluate(() => { window.lowVision = []; addEventListener('sonar-low-vision', (e) => window.lowVision.push(e.detail)); });
    await page.press('ArrowLeft'); // the echoes' range has the focus
    for (const [id, value] of [['setting-volume-steps', '0'], ['setting-volume-beacon', '35'], ['setting-mono', true],
      ['setting-findings', 'near'], ['setting-low-vision', true]]) await setControl(page, id, value);
    assert.deepEqual(await page.evaluate(() => window.lowVision), [{ on: true }], 'the low-vision box sends its state');
    assert.deepEqual(await page.evaluate(() => [SonarSound.volumes, SonarSound.mono, SonarAnnounce.verbosity]),
                     [{ echoes: 0.95, steps: 0, beacon: 0.35, chimes: 1 }, true, 'near'], 'each applied at once');
    await page.press('Escape');
    await page.evaluate(() => localStorage.setItem('sonar-maze-low-vision', 'on')); // what the view stores
    await page.reload();
    await waitForGame(page);
    await page.press('o');
    assert.deepEqual(await values(page), ['95', '0', '35', '100', true, 'near', true], 'every setting kept');
    assert.deepEqual(await page.evaluate(() => [SonarSound.volumes, SonarSound.mono]),
                     [{ echoes: 0.95, steps: 0, beacon: 0.35, chimes: 1 }, true], 'and applied at load');
    await page.press('Escape');
    await page.press('v');
    await page.press('o');
    assert.equal((await values(page))[5], 'off', 'the dialog shows what V chose since');
  }],

  ['a way\'s button takes the next key as that way\'s own, refusing one the page uses and saying why; the key chosen walks ' +
   'as the letter does, the letter still walks, the choice is kept over a reload, and Delete leaves the letter alone', async (page) => {
    await openClean(page);
    const status = () => page.evaluate(() => document.getElementById('setting-walk-status').textContent);
    const label = () => page.evaluate(() => document.getElementById('setting-walk-right').textContent);
    const x = async () => (await position(page))[0];
    await page.press('o');
    assert.equal(await page.evaluate(() => document.getElementById('setting-walk-status').getAttribute('role')), 'status',
                 'what a key did is said in a status line');
    await page.evaluate(() => document.getElementById('setting-walk-right').focus());
    await page.press('Enter');
    assert.match(await status(), /^Press a key to walk right/, 'the button waits for a key, and says so');
    await page.press('m');
    assert.equal(await status(), 'M is taken: it turns the sound on or off.', 'M refused, and why');
    assert.equal(await label(), 'Walk right: D', 'the refused key not taken');
    assert.equal(await page.evaluate(() => document.getElementById('sound').getAttribute('aria-pressed')), 'false',
                 'the M waited for did not turn the sound on');
    await page.press('Enter');
    await page.press('ArrowRight');
    assert.equal(await status(), 'Walk right: D, Right arrow.', 'the arrow taken, and said');
    assert.equal(await label(), 'Walk right: D, Right arrow', 'the button names both keys');
    await page.press('Escape');
    await waitUntil(page, () => !document.getElementById('settings').open, null, 'Escape closing the dialog once the key is chosen');
    const start = await x();
    await page.press('ArrowRight');
    await page.press('d');
    await waitUntil(page, () => sonarTest.typed() === 'odd', null, 'the game typed d for the arrow, then for the d');
    assert.equal(await x(), start + 40, 'the arrow and the letter each walked one step right');
    await page.reload();
    await waitForGame(page);
    await page.press('ArrowRight');
    await waitUntil(page, () => sonarTest.typed() === 'd', null, 'after a reload, the arrow still typing the game a d');
    await page.press('o');
    assert.equal(await label(), 'Walk right: D, Right arrow', 'the choice shown after a reload');
    await page.evaluate(() => document.getElementById('setting-walk-right').focus());
    await page.press('Enter');
    await page.press('Delete');
    assert.equal(await label(), 'Walk right: D', 'Delete leaves the letter alone');
    assert.equal(await page.evaluate(() => localStorage.getItem('sonar-maze-walk-keys')), '{}', 'and so it is kept');
    await page.press('Escape');
    await page.press('ArrowRight');
    await page.press('d');
    await waitUntil(page, () => sonarTest.typed().endsWith('d') && sonarTest.typed().length >= 3, null, 'the d typed');
    assert.equal(await page.evaluate(() => sonarTest.typed()), 'dod', 'the arrow walks no more: the game typed the o and the d alone');
  }],

  ['a kind\'s volume at 0 silences that kind alone: after a refused move, no bump with steps and bumps at 0, no ping ' +
   'with echoes at 0, and the other still heard; G\'s "nothing there" silent with the beacon at 0', async (page) => {
    const wrong = [];
    for (const [id, keys, key, silent, heard] of MUTED) {
      await openClean(page);
      await soundOn(page);
      await setControl(page, id, '0');
      await press(page, keys);
      await settled(page);
      const { start, sound } = await hearKey(page, key, 0.5);
      if (HEARD[silent](sound, start)) wrong.push(`${id} at 0, "${key}": the ${silent} still heard`);
      if (heard && !HEARD[heard](sound, start)) wrong.push(`${id} at 0, "${key}": the ${heard} not heard`);
    }
    assert.deepEqual(wrong, []);
  }],

  ['mono plays an echo on either side the same in both ears, the right side\'s with its octave; without mono they lean ' +
   'their way', async (page) => {
    await openClean(page);
    await soundOn(page);
    const [left, right] = ['An echo on the left, near', 'An echo on the right, near'].map(entryOf);
    const stereo = await hearEntry(page, right);
    assert.ok(stereo.right > 2 * stereo.left, `in stereo the right echo leans right: ${JSON.stringify(stereo)}`);
    await setControl(page, 'setting-mono', true);
    for (const [i, side, bright] of [[left, 'left', false], [right, 'right', true]]) {
      const heard = await hearEntry(page, i);
      assert.ok(heard.left > 0.02 && heard.apart < 1e-3 * heard.left,
                `in mono the ${side} echo is the same in both ears: ${JSON.stringify(heard)}`);
      assert.equal(heard.octave > 0.1, bright, `in mono the ${side} echo ${bright ? 'has' : 'has not'} its octave: ${JSON.stringify(heard)}`);
    }
  }],

  ['axe-core finds no violation of WCAG 2.2 A and AA nor of its best practices with the dialog open', async (page) => {
    await openGame(page, site.shipped());
    await page.evaluate((source) => {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.appendChild(script);
    }, AXE);
    await page.press('o');
    await waitUntil(page, () => document.getElementById('settings').open, null, 'O opening the dialog', 10_000);
    const violations = await page.evaluate((tags) => axe.run(document, { runOnly: { type: 'tag', values: tags } })
      .then((result) => result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}, at ${v.nodes.map((n) => n.target.join(' ')).join('; ')}`)),
    AXE_TAGS);
    assert.deepEqual(violations.filter((v) => !MEANT.includes(v)), [], 'axe-core with the dialog open');
  }],
];

site = runCases(CASES, { audio: true });
