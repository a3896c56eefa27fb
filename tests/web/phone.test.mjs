// The page on phones and tablets, emulated in Debian's chromium with touch on
// and no keyboard used: the layout on each screen, the on-screen controls,
// the long press, a gamepad, the install manifest and playing offline. What
// the game draws is read from the drawing buffer, not the scaled screen, and
// compared with the desktop's window pixel for pixel.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { chromium } from './node_modules/playwright/index.mjs';
import { readCanvas, settled } from './canvas.mjs';
import { boxes, holdPing, waitForGame, waitForHeld } from './game-page.mjs';
import { assertSameFrame, assertSamePixels } from './pictures.mjs';
import { sleep, waitForFrameOf, waitUntil } from './waits.mjs';
import { chromiumLaunchOptions } from './engines/chromium.mjs';
import { consoleRecorder } from './engines/console.mjs';
import { desktop, route } from './scenes.mjs';
import { gzippedWeights, serveSite, siteFolder } from './serve-site.mjs';
import { serve } from '../../web/serve.mjs';
import { execFileSync } from 'node:child_process';
import { appendFileSync, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';


const DEVICES = [
  { name: 'a phone held upright', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: 'a phone held sideways', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
  { name: 'a tablet', viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2 },
];
const BUTTONS = { w: 'Walk up', a: 'Walk left', s: 'Walk down', d: 'Walk right', ' ': 'Ping' };

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await chromium.launch(chromiumLaunchOptions);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function openOn(device, path = 'test/', init) {
  const context = await browser.newContext({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor,
                                             isMobile: true, hasTouch: true });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const problems = consoleRecorder(page);
  await page.goto(site.url + path);
  await waitForGame(page);
  return { context, page, problems };
}

// A tap on the named button, and the frame it draws.
const tap = (page, label) =>
  waitForFrameOf(page, () => page.getByRole('button', { name: label, exact: true }).tap(), `the frame of "${label}"`);

// A finger put down on a point through the browser's own touch input;
// returns the lifting of it.
async function touchDown(page, x, y) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  return async () => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  };
}

// A finger held on a point for ms.
async function longPress(page, x, y, ms) {
  const lift = await touchDown(page, x, y);
  await sleep(ms);
  await lift();
}

async function tapMenuEntry(page, label) {
  const entry = page.locator('.glut-menu-entry', { hasText: label }).last();
  await entry.tap();
}

async function assertMenusOnScreen(page) {
  const view = await page.evaluate(() => [document.documentElement.clientWidth, document.documentElement.clientHeight]);
  for (const menu of await boxes(page, '.glut-menu'))
    assert.ok(menu.x >= 0 && menu.y >= 0 && menu.x + menu.width <= view[0] + 0.5 && menu.y + menu.height <= view[1] + 0.5,
      `a menu at ${JSON.stringify(menu)} leaves the ${view.join(' x ')} window`);
}

for (const device of DEVICES) {
  describe(`on ${device.name} (${device.viewport.width} x ${device.viewport.height})`, () => {
    test('nothing scrolls; the canvas is wholly in view at 4:3, sharp, beside controls of 44 px or more that cover none of it',
      async () => {
        const { context, page, problems } = await openOn(device, '');
        const layout = await page.evaluate(() => {
          const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; };
          scrollTo(0, 500);
          return {
            view: [document.documentElement.clientWidth, document.documentElement.clientHeight],
            scrolled: [scrollX, scrollY], canvas: box(canvas), buffer: [canvas.width, canvas.height],
            rendering: getComputedStyle(canvas).imageRendering,
            buttons: [...document.querySelectorAll('#controls button')].map((b) => ({ name: b.getAttribute('aria-label') ?? b.textContent, ...box(b) })),
            description: document.getElementById(canvas.getAttribute('aria-describedby'))?.textContent.replace(/\s+/g, ' '),
          };
        });
        assert.deepEqual(layout.scrolled, [0, 0], 'the page does not scroll');
        assert.deepEqual(layout.buffer, [640, 480], 'the drawing buffer stays 640 x 480');
        const { canvas: c, view } = layout;
        assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.width <= view[0] && c.y + c.height <= view[1], `the canvas ${JSON.stringify(c)} is in view`);
        assert.ok(Math.abs(c.width / c.height - 4 / 3) < 0.01, `4:3, not ${c.width} x ${c.height}`);
        assert.ok(c.width <= 640 || Number.isInteger(c.width / 640), `above 1:1 a whole factor, not ${c.width / 640}`);
        assert.equal(layout.rendering, 'pixelated');
        assert.deepEqual(layout.buttons.map((b) => b.name),
                         ['Walk up', 'Walk left', 'Walk right', 'Walk down', 'Ping', 'Goal', 'Mazes', 'Sound', 'Sounds', 'Settings']);
        for (const named of ['arrow buttons walk', 'Ping', 'Goal says where the goal is', 'Mazes', 'Sound turns', 'Sounds lists',
          'Settings opens'])
          assert.ok(layout.description?.includes(named), `a screen reader is told of the buttons (${named}), not the keys: "${layout.description}"`);
        for (const b of layout.buttons) {
          assert.ok(b.width >= 44 && b.height >= 44, `"${b.name}" is ${b.width} x ${b.height}`);
          const overlaps = b.x < c.x + c.width && c.x < b.x + b.width && b.y < c.y + c.height && c.y < b.y + b.height;
          assert.ok(!overlaps, `"${b.name}" covers the canvas`);
          assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= view[0] && b.y + b.height <= view[1], `"${b.name}" is in view`);
        }
        await page.getByRole('button', { name: 'Sound', exact: true }).tap();
        assert.equal(await page.getAttribute('#sound', 'aria-pressed'), 'true', 'a tap on Sound turns sound on');
        // Turned: laid out again for the other way round.
        await page.setViewportSize({ width: device.viewport.height, height: device.viewport.width });
        await waitUntil(page, ([w, h]) => { const r = canvas.getBoundingClientRect(); return r.right <= w && r.bottom <= h; },
                        [device.viewport.height, device.viewport.width], 'the canvas fitted again after turning');
        assert.deepEqual(problems, []);
        await context.close();
      });

    test('"Walk right" three times, then "Ping", draws the desktop\'s frames', async () => {
      const { context, page, problems } = await openOn(device);
      for (let i = 0; i < 3; i++) await tap(page, 'Walk right');
      assertSamePixels(await settled(page), desktop('maze1-ddd'), 'three steps right');
      // Where the walls are shows only in a ping: held half-way, as the desktop was.
      const [step] = await holdPing(page, 300);
      await tap(page, 'Ping');
      await waitForHeld(page, step, 'the ping half-way');
      assertSameFrame(await readCanvas(page), desktop('motion-right3-300'), 'three steps right, the ping half-way');
      await page.evaluate(() => sonarTest.release());
      await waitUntil(page, () => !sonarTest.running() && sonarTest.quiet(), null, 'the ping\'s end');
      assertSamePixels(await settled(page), desktop('maze1-ddd'), 'three steps right, after the ping');
      assert.deepEqual(problems, []);
      await context.close();
    });

    test('"Goal" says where the goal is, as G does, and types the game a G; held, it asks once', async () => {
      const { context, page, problems } = await openOn(device);
      await page.evaluate(() => {
        window.heard = [];
        new MutationObserver((changes) => {
          for (const change of changes) for (const line of change.addedNodes) window.heard.push(line.textContent.trim());
        }).observe(document.getElementById('announcements'), { childList: true });
      });
      await tap(page, 'Goal');
      await waitUntil(page, () => window.heard.length > 0, null, 'the line the Goal button asked for');
      const button = (await boxes(page, '[data-key="g"]'))[0];
      const lift = await touchDown(page, button.x + button.width / 2, button.y + button.height / 2);
      await sleep(1200); // past the repeat's delay
      await lift();
      await sleep(300);
      assert.deepEqual(await page.evaluate(() => window.heard), ['The goal is not in sight', 'The goal is not in sight'],
                       'at maze 1\'s start, the tap asked once and the hold once');
      const typed = (await page.evaluate(() => sonarTest.typed())).replace(/[^g]/g, '').length;
      assert.ok(typed >= 5, `the game was typed a g for the tap and the hold's repeats, as for a held key: ${typed}`);
      assert.deepEqual(problems, []);
      await context.close();
    });

    test('"Mazes", then "Map 2", starts maze 2; a long press on the canvas opens the menu, and lifting chooses nothing',
      async () => {
        const { context, page, problems } = await openOn(device);
        await page.getByRole('button', { name: 'Mazes' }).tap();
        await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 1, null, 'the menu at the button');
        await assertMenusOnScreen(page);
        await tapMenuEntry(page, 'Map (resets');
        await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 2, null, 'the sub-menu');
        await assertMenusOnScreen(page);
        await tapMenuEntry(page, 'Map 2');
        await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 0, null, 'the menu closing');
        assertSamePixels(await settled(page), desktop('maze2-start'), 'maze 2 chosen by taps');

        const c = (await boxes(page, '#canvas'))[0];
        await longPress(page, c.x + c.width - 10, c.y + c.height - 10, 900); // near a corner: the menu must move in
        await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 1, null, 'the menu from a long press');
        await assertMenusOnScreen(page);
        await sleep(300);
        assert.equal(await page.evaluate(() => document.querySelectorAll('.glut-menu').length), 1, 'lifting the finger chose nothing');
        assertSamePixels(await settled(page), desktop('maze2-start'), 'still maze 2 after the long press');
        assert.deepEqual(problems, []);
        await context.close();
      });

    test('"Sounds" opens the list of sounds wholly in view or scrolling within it; a tap on an entry plays it, a tap on ' +
         '"Sounds" closes it, and the game draws nothing new', async () => {
      const { context, page, problems } = await openOn(device);
      const frame = await settled(page);
      await page.getByRole('button', { name: 'Sounds', exact: true }).tap();
      const list = page.getByRole('listbox', { name: 'Sounds' });
      await list.waitFor();
      const view = await page.evaluate(() => [document.documentElement.clientWidth, document.documentElement.clientHeight]);
      const box = await list.boundingBox();
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= view[0] + 0.5 && box.y + box.height <= view[1] + 0.5,
        `the list at ${JSON.stringify(box)} leaves the ${view.join(' x ')} window`);
      const entry = list.getByRole('option', { name: /^A short falling tone/ });
      await entry.scrollIntoViewIfNeeded();
      const entryBox = await entry.boundingBox();
      assert.ok(entryBox.height >= 44, `an entry is ${entryBox.height} px high, too low to tap`);
      const before = await page.evaluate(() => sonarAudio.starts.length);
      await entry.tap();
      await waitUntil(page, (n) => sonarAudio.starts.length > n, before, 'a tap on an entry starting its sound');
      await page.getByRole('button', { name: 'Sounds', exact: true }).tap();
      await waitUntil(page, () => !document.querySelector('[role="listbox"]'), null, 'the list closing');
      assert.equal(await page.evaluate(() => sonarTest.typed()), '', 'the game was typed nothing');
      assertSamePixels(await readCanvas(page), frame, 'the game as it was before the list');
      assert.deepEqual(problems, []);
      await context.close();
    });
  });
}

const phone = DEVICES[0];

test('the route to maze 1\'s goal, tapped on the buttons, reaches it and shows the outline', async () => {
  const { context, page } = await openOn(phone);
  for (const key of route()) await tap(page, BUTTONS[key]);
  assertSamePixels(await settled(page), desktop('maze1-goal'), 'the goal reached by taps');
  await context.close();
});

// A pad whose buttons and stick the test sets; the page reads it as it reads a real one.
const STUB_GAMEPAD = () => {
  const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  window.testPad = (button, pressed) => { pad.buttons[button] = { pressed, value: pressed ? 1 : 0 }; };
  window.testStick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; };
  navigator.getGamepads = () => [pad, null, null, null];
};

// Each way to hold a direction down: [what, the page's set-up, hold(page), which gives release()].
const HOLDS = [
  ['a button held down', undefined, async (page) => {
    const b = await page.getByRole('button', { name: 'Walk down' }).boundingBox();
    return touchDown(page, b.x + b.width / 2, b.y + b.height / 2);
  }],
  ['a gamepad\'s d-pad held down', STUB_GAMEPAD, async (page) => {
    await page.evaluate(() => testPad(13, true));
    return () => page.evaluate(() => testPad(13, false));
  }],
];

for (const [what, setUp, hold] of HOLDS)
  test(`${what} repeats as a held key: once, then after a delay steadily`, async () => {
    const { context, page } = await openOn(phone, 'test/', setUp);
    // Keys, not frames: a held walk reaches a wall, and each refused move's ping draws frames of its own.
    const typed = async () => (await page.evaluate(() => sonarTest.typed())).length;
    const before = await typed();
    const counts = [];
    const lift = await hold(page);
    await sleep(400);
    counts.push(await typed() - before); // before the delay: the press alone
    await sleep(1100);
    counts.push(await typed() - before);
    await lift();
    await sleep(300);
    const released = await typed();
    await sleep(300);
    assert.equal(counts[0], 1, `one key before the repeat starts, not ${counts[0]}`);
    assert.ok(counts[1] >= 10, `the held direction repeated: ${counts[1]} keys in 1.5 s`);
    assert.equal(await typed(), released, 'no repeat after it is let go');
    await context.close();
  });

// Each way a held walk can lose its hold with no release seen: [what, the
// page's set-up, hold(page), which gives release(), and lose(page)].
const holdPadUp = async (page) => {
  await page.evaluate(() => testPad(12, true));
  return () => page.evaluate(() => testPad(12, false));
};
const holdButtonUp = async (page) => {
  const b = await page.getByRole('button', { name: 'Walk up' }).boundingBox();
  return touchDown(page, b.x + b.width / 2, b.y + b.height / 2);
};
// As the browser tells the page when another window takes the focus.
const windowBlur = (page) => page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
const LOST_HOLDS = [
  ['the gamepad is unplugged, its slot left empty', STUB_GAMEPAD, holdPadUp,
    (page) => page.evaluate(() => { navigator.getGamepads = () => [null, null, null, null]; })],
  ['the gamepad is unplugged, the last one', STUB_GAMEPAD, holdPadUp,
    (page) => page.evaluate(() => { navigator.getGamepads = () => []; })],
  ['the window loses the focus while a gamepad holds it', STUB_GAMEPAD, holdPadUp, windowBlur],
  ['the window loses the focus while a button holds it', undefined, holdButtonUp, windowBlur],
];

for (const [what, setUp, hold, lose] of LOST_HOLDS)
  test(`a walk held up at maze 1's start stops when ${what}`, async () => {
    const { context, page, problems } = await openOn(phone, 'test/', setUp);
    const typed = async () => (await page.evaluate(() => sonarTest.typed())).length;
    const release = await hold(page);
    await sleep(1200); // past the repeat's delay: up to the wall, then "Wall above" again and again
    const held = await typed();
    assert.ok(held >= 5, `the held direction repeats: ${held} keys in 1.2 s`);
    await lose(page);
    // The page polls its pads once a display frame: two frames on, it has seen the pad go, however late they come.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await sleep(100);
    const stopped = await typed();
    await sleep(700);
    const more = await typed() - stopped;
    assert.equal(more, 0, `the walk goes on after ${what}: ${more} more keys in 0.7 s`);
    await release();
    assert.deepEqual(problems, []);
    await context.close();
  });

test('a gamepad walks with its d-pad and stick, pings with button 0, and opens and works the menu with start', async () => {
  const { context, page, problems } = await openOn(phone, 'test/', STUB_GAMEPAD);
  // The page sees a press only where a poll saw the button up before: a busy page polls seldom.
  const letGo = async (button) => {
    await page.evaluate((b) => testPad(b, false), button);
    await waitUntil(page, () => !Object.values(SonarInput.padWas[0] || {}).some(Boolean), null, `button ${button} seen let go`);
  };
  const tapPad = async (button) => {
    await waitForFrameOf(page, () => page.evaluate((b) => testPad(b, true), button), `the frame of button ${button}`);
    await letGo(button);
  };
  await tapPad(15); // d-pad right
  await tapPad(15);
  await waitForFrameOf(page, () => page.evaluate(() => testStick(1, 0)), 'the stick\'s frame'); // the stick right
  await page.evaluate(() => testStick(0, 0));
  assertSamePixels(await settled(page), desktop('maze1-ddd'), 'three steps right by the pad');
  await page.evaluate(() => testPad(0, true));
  await waitUntil(page, () => sonarTest.running(), null, 'a ping from button 0');
  await page.evaluate(() => testPad(0, false));
  await waitUntil(page, () => !sonarTest.running() && sonarTest.quiet(), null, 'the ping\'s end');

  await page.evaluate(() => testPad(9, true)); // start opens the menu
  await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 1, null, 'the menu from start');
  await letGo(9);
  const [byPad] = await boxes(page, '.glut-menu');
  await page.evaluate(() => { testPad(9, true); });
  await waitUntil(page, () => document.querySelectorAll('.glut-menu').length === 0, null, 'the menu closed by start');
  await letGo(9);
  await page.evaluate(() => canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'F10', shiftKey: true, bubbles: true })));
  const [byKeys] = await boxes(page, '.glut-menu');
  assert.deepEqual([byPad.x, byPad.y], [byKeys.x, byKeys.y], 'the pad\'s menu opens where Shift+F10\'s does');
  // The pad works the menu as the keyboard does: the focus roves, and each
  // button held until it has acted, as a player would, then let go.
  const focused = () => document.activeElement?.textContent.trim();
  for (const [button, effect, what] of [
    [15, () => document.querySelectorAll('.glut-menu').length === 2 && document.activeElement.textContent.trim() === 'Map 1', 'the sub-menu from the d-pad\'s right, on Map 1'],
    [14, () => document.querySelectorAll('.glut-menu').length === 1, 'the sub-menu closed by the d-pad\'s left'],
    [15, () => document.querySelectorAll('.glut-menu').length === 2, 'the sub-menu again'],
    [13, () => document.activeElement.textContent.trim() === 'Map 2', 'the focus on Map 2 by the d-pad\'s down'],
    [0, () => document.querySelectorAll('.glut-menu').length === 0 && document.activeElement === canvas, 'Map 2 chosen by button 0, the focus back on the game']]) {
    await page.evaluate((b) => testPad(b, true), button);
    await waitUntil(page, effect, null, what, 10_000).catch(async (error) => {
      throw new Error(`${error.message}; the focus on: ${JSON.stringify(await page.evaluate(focused))}; console: ${problems}`);
    });
    await letGo(button);
  }
  assertSamePixels(await settled(page), desktop('maze2-start'), 'Map 2 chosen by the pad');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the manifest parses, names the game, and its icons are served at their stated sizes; the page stays light', async () => {
  const manifest = await (await fetch(`${site.url}manifest.webmanifest`)).json();
  assert.equal(manifest.name, 'Sonar Maze');
  assert.ok(manifest.short_name);
  assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
  assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'), 'a maskable icon');
  for (const size of ['192x192', '512x512'])
    assert.ok(manifest.icons.some((i) => i.sizes === size && i.type === 'image/png'), `a PNG icon at ${size}`);
  for (const icon of manifest.icons) {
    const png = Buffer.from(await (await fetch(new URL(icon.src, site.url))).arrayBuffer());
    assert.equal(png.toString('latin1', 1, 4), 'PNG', `${icon.src} is a PNG`);
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, `${icon.src} measures as stated`);
  }
  const weight = gzippedWeights().reduce((a, b) => a + b, 0);
  console.log(`the page's weight, gzipped, icons aside: ${weight} bytes`);
  const bar = 40 * 1024; // the most a phone on a slow network should fetch before the game plays
  assert.ok(weight < bar, `the page weighs ${weight} bytes gzipped, over ${bar / 1024} KB`);
});

test('once loaded, the page plays again with no network', async () => {
  for (const path of ['', 'test/']) { // the shipped page, then the test page, which can tell a ping ran
    const { context, page, problems } = await openOn(phone, path);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    assertSamePixels(await waitForGame(page), desktop('maze1-start'), `the first frame of /${path}, offline`);
    if (path) {
      await tap(page, 'Ping');
      await waitUntil(page, () => sonarTest.steps() >= 600 && !sonarTest.running(), null, 'a whole ping, offline');
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

// A build of its own, from the shipped page's files: service-worker.cmake
// writes the worker as the build does, so a file changed and the worker
// written again is a new build.
test('a new build replaces the service worker\'s cache whole, once no page of the old one is open', async () => {
  const folder = mkdtempSync(`${tmpdir()}/sonar-build-`);
  const listed = readFileSync(`${siteFolder()}/service-worker.js`, 'utf8').match(/var FILES = \[(.*)\];/)[1];
  const files = [...listed.matchAll(/'\.\/([^']+)'/g)].map((m) => m[1]);
  const build = () => execFileSync('cmake', [`-DFOLDER=${folder}`, `-DTEMPLATE=${new URL('../../web/service-worker.js', import.meta.url).pathname}`,
    `-DFILES=${files.join(';')}`, '-P', new URL('../../web/service-worker.cmake', import.meta.url).pathname]);
  for (const file of files) copyFileSync(`${siteFolder()}/${file}`, `${folder}/${file}`);
  build();
  const server = await serve(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext({ viewport: phone.viewport, isMobile: true, hasTouch: true });
  try {
    const cacheNames = (page) => page.evaluate(() => caches.keys());
    const open = async () => {
      const page = await context.newPage();
      await page.goto(url);
      await waitForGame(page);
      return page;
    };
    let page = await open();
    await page.evaluate(() => navigator.serviceWorker.ready);
    const [first] = await cacheNames(page);
    assert.deepEqual(await cacheNames(page), [first], 'one cache for the first build');

    appendFileSync(`${folder}/layout.js`, '\n// the next build\n');
    build();
    await page.close();
    page = await open(); // still the first build's worker: the next one waits
    await waitUntil(page, () => navigator.serviceWorker.getRegistration().then((r) => Boolean(r && r.waiting)), null,
                    'the next build\'s worker installed and waiting');
    assert.ok((await cacheNames(page)).includes(first), 'the first build\'s cache is kept while its page is open');
    await page.close();
    page = await open();
    await waitUntil(page, (old) => caches.keys().then((names) => names.length === 1 && names[0] !== old), first,
                    `the first build's cache (${first}) replaced by the next one's alone`);
    const [next] = await cacheNames(page);
    assert.ok(next.startsWith('sonar-maze-') && next !== first, `the next build's own cache, not the first's: ${next}`);
    const layout = await page.evaluate((name) => caches.open(name).then((c) => c.match('./layout.js')).then((r) => r.text()), next);
    assert.ok(layout.endsWith('// the next build\n'), 'the next build\'s cache holds its files');
  } finally {
    await context.close();
    await new Promise((done) => server.close(done));
    rmSync(folder, { recursive: true, force: true });
  }
});
