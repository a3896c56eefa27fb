// The web build played as a person would, with real mouse and keyboard
// events, and compared pixel for pixel with the desktop game's window: at
// the quiet moments, where a frame depends on nothing but the maze, the
// position and the goal flag, and in motion, with both held after the same
// idle step of a ping. One table of cases, run in the engine SONAR_BROWSER
// names (chromium, firefox or webkit).
import assert from 'node:assert/strict';
import { readCanvas, settled, waitForCanvas } from './canvas.mjs';
import { boxes, heldPing, holdPing, openGame, press, waitForGame, waitForMenus } from './game-page.mjs';
import { assertSameFrame, assertSamePixels, count, decodePng, differences, pixel } from './pictures.mjs';
import { sleep, waitForFrameOf, waitUntil } from './waits.mjs';
import { runCases } from './cases.mjs';
import { desktop, route, sceneText } from './scenes.mjs';

const motionScenes = JSON.parse(sceneText('motion.json'));
const desktopFrames = (name) => sceneText(`motion-${name}.frames`).trim().split('\n');

const WHITE = [255, 255, 255], RING_BLUE = [0, 0, 191];
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const inPlayerBox = (x, y) => 311 <= x && x <= 329 && 231 <= y && y <= 249;
const isEcho = (p) => p[0] === 0 && p[2] === 0 && p[1] > 0;
const ringPixels = (image) => count(image, (p) => same(p, RING_BLUE));
const echoPixels = (image, x0, y0, x1, y1) =>
  count(image, (p, x, y) => x >= x0 && x < x1 && y >= y0 && y < y1 && !inPlayerBox(x, y) && isEcho(p));

let site;
const SHIPPED = () => site.shipped();
const TEST_PAGE = () => site.testPage();

const canvasBox = async (page) => (await boxes(page, '#canvas'))[0];
const menus = (page) => boxes(page, '.glut-menu');
const centre = (box) => [box.x + box.width / 2, box.y + box.height / 2];

async function entryBox(page, label, menu = 0) {
  const entries = await page.evaluate(([text, m]) => {
    const el = [...document.querySelectorAll('.glut-menu')][m];
    return [...el.querySelectorAll('.glut-menu-entry')].filter((e) => e.textContent.includes(text)).map((e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
  }, [label, menu]);
  assert.equal(entries.length, 1, `one entry "${label}" in menu ${menu}`);
  return entries[0];
}

async function openMapMenu(page) {
  const box = await canvasBox(page);
  await page.click(box.x + 100, box.y + 100, 'right');
  await waitForMenus(page, 1);
  await page.mouse.move(...centre(await entryBox(page, 'Map (resets')));
  await waitForMenus(page, 2);
}

async function chooseMap(page, label) {
  await openMapMenu(page);
  await page.click(...centre(await entryBox(page, label, 1)));
  await waitForMenus(page, 0);
}

// Counts the keys that reach the page, so that a key the driver lost is told
// apart from one the game mishandled.
async function walkIntoGoal(page) {
  const keys = route();
  await page.evaluate(() => {
    if (!window.keysSeen) addEventListener('keydown', () => { window.keysSeen.count++; }, true);
    window.keysSeen = { count: 0 };
  });
  await press(page, keys);
  const seen = await page.evaluate(() => window.keysSeen.count);
  assert.equal(seen, keys.length, `the page got ${seen} of the route's ${keys.length} keys`);
  return waitForCanvas(page, (image) => differences(image, desktop('maze1-goal')).length === 0,
    'the outline, once the goal is reached');
}

// Maze 1's wall midpoints in view at a position, and how many show white:
// the outline shown or hidden, as the end-to-end tests judge it.
const maze1 = () => JSON.parse(sceneText('maze1-outline.json'));
function outlineSeen(image, player) {
  const outline = maze1().points;
  let inView = 0, white = 0;
  for (let i = 0; i + 1 < outline.length; i++) {
    const sx = Math.trunc((outline[i][0] + outline[i + 1][0]) / 2) - player[0] + 320;
    const sy = Math.trunc((outline[i][1] + outline[i + 1][1]) / 2) - player[1] + 240;
    if (sx < 2 || sy < 2 || sx >= image.width - 2 || sy >= image.height - 2 || inPlayerBox(sx, sy)) continue;
    inView++;
    let near = false;
    for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) near ||= same(pixel(image, sx + dx, sy + dy), WHITE);
    if (near) white++;
  }
  return { inView, white };
}


// Plays one scene of motion.json as the desktop played it: held after each
// listed step, its keys typed one frame at a time, the canvas compared there,
// and every frame's echo store compared from the space press to the end.
async function playMotion(page, scene) {
  await openGame(page, TEST_PAGE());
  if (scene.map === 2) await chooseMap(page, 'Map 2');
  await press(page, scene.before);
  await settled(page);
  await page.evaluate((steps) => { sonarTest.hold(steps); sonarTest.clearLog(); }, scene.holds.map((h) => h.step));
  await page.press(' ');
  for (const hold of scene.holds) {
    await waitUntil(page, (line) => sonarTest.log().includes(line), `held ${hold.step}`, `${scene.name}: held at step ${hold.step}`);
    for (const key of hold.keys)
      await waitForFrameOf(page, () => page.press(key), `${scene.name}: the frame of "${key}" at step ${hold.step}`);
    await waitUntil(page, () => sonarTest.quiet(), null, 'no frame pending');
    assertSameFrame(await readCanvas(page), desktop(`motion-${scene.name}-${hold.step}`),
                    `${scene.name}, held after step ${hold.step}`);
    await page.evaluate(() => sonarTest.release());
  }
  await waitUntil(page, () => sonarTest.steps() > 0 && !sonarTest.running(), null, `${scene.name}: the ping's end`);
  const pageFrames = (await page.evaluate(() => sonarTest.log())).filter((line) => line.startsWith('frame '));
  const expected = desktopFrames(scene.name);
  const differing = expected.findIndex((line, i) => line !== pageFrames[i]);
  const first = differing === -1 ? expected.length : differing; // or the first frame one side lacks
  assert.equal(differing === -1 && pageFrames.length === expected.length, true,
    `${scene.name}: ${pageFrames.length} frames in the page, ${expected.length} on the desktop; ` +
    `frame ${first} is "${pageFrames[first]}" in the page and "${expected[first]}" on the desktop ("frame STEPS ECHOES DIGEST")`);
  return pageFrames.length;
}

// [name, run(page), options]: options go to the engine's page (cases.mjs),
// and options.engines limits the engines, with the reason.
const CASES = [
  ['the first frame is the green triangle alone on black at the centre, as on the desktop', async (page) => {
    const first = await openGame(page, SHIPPED());
    assert.equal(await page.evaluate(() => document.title), 'Sonar Maze', 'the tab keeps the page\'s name');
    assert.deepEqual([first.width, first.height], [640, 480]);
    assert.deepEqual(await page.evaluate(() => [canvas.clientWidth, canvas.clientHeight]), [640, 480]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('controls')).display), 'none',
                 'no on-screen controls with a mouse');
    assertSamePixels(first, desktop('maze1-start'), 'first frame');
  }],

  ['space sends blue rings that leave green echoes on the first room\'s walls, and all vanish when the ping ends', async (page) => {
    await openGame(page, TEST_PAGE());
    const [early, late] = await holdPing(page, 60, 300);
    await press(page, ' ');
    const rings = ringPixels(await heldPing(page, early));
    assert.ok(rings > 50, `blue rings at step 60: ${rings} blue pixels`);
    const wide = await heldPing(page, late);
    assert.ok(ringPixels(wide) > rings + 200, 'the rings have grown by step 300');
    // The start room's walls are 150 away: left (x 170 on screen), right (470), top (90).
    assert.ok(echoPixels(wide, 160, 0, 181, 480) > 10, 'echoes on the left wall');
    assert.ok(echoPixels(wide, 460, 0, 481, 480) > 10, 'echoes on the right wall');
    assert.ok(echoPixels(wide, 0, 80, 640, 101) > 10, 'echoes on the top wall');
    await waitForCanvas(page, (image) => differences(image, desktop('maze1-start')).length === 0,
      'the first frame again once the ping ends');
  }],

  ['walking moves through the dark maze, and walking into a wall pings without moving', async (page) => {
    await openGame(page, TEST_PAGE());
    await press(page, 'wwwwwww'); // up to y 10, a step short of the wall at y 0
    assert.equal(ringPixels(await settled(page)), 0, 'no ring while walking freely');
    const [step] = await holdPing(page, 200);
    await press(page, 'w');
    const hit = await heldPing(page, step);
    assert.ok(ringPixels(hit) > 50, 'a ping from the refused step');
    // Standing at y 10 the wall shows 10 pixels above the player; had the step
    // been taken it would show at the player's own height.
    assert.ok(echoPixels(hit, 200, 226, 440, 235) > 10, 'echoes on the wall above');
    assert.equal(echoPixels(hit, 200, 236, 440, 256), 0, 'no echo at the player\'s height');
    await waitForCanvas(page, (image) => ringPixels(image) === 0 && echoPixels(image, 0, 0, 640, 480) === 0,
      'the end of the ping');
  }],


  ['a ping a key starts takes its first steps in the key\'s own handler, where they find the wall a step away', async (page) => {
    await openGame(page, TEST_PAGE());
    // A browser may hold what a key's handler posts until its next display:
    // the steps counted are those done before the key's dispatch returns.
    const keys = await page.evaluate(() => {
      const type = (key) => {
        const from = sonarTest.steps();
        window.dispatchEvent(new KeyboardEvent('keydown', { key, keyCode: key === ' ' ? 32 : key.toUpperCase().charCodeAt(0) }));
        return { key, steps: sonarTest.steps() - from, echoes: Module._gameEchoCount() };
      };
      const rows = [type(' '), type(' ')]; // a ping, and one started again mid-flight
      for (let i = 0; i < 7; i++) type('w'); // up to y 10, 10 pixels below the wall at y 0
      rows.push(type('w'));                 // refused: its ping
      sonarTest.hold([sonarTest.steps() + 5]);
      rows.push(type(' '));                 // a held test page holds it there
      sonarTest.release();
      return rows;
    });
    const [first, again, bumped, held] = keys;
    assert.deepEqual([first.steps, again.steps, bumped.steps, held.steps], [20, 20, 20, 5],
      `steps done inside the key's handler: ${JSON.stringify(keys)}; 20 each, as far as the outer ring reaching a move away, and 5 where held`);
    assert.ok(bumped.echoes > 0, `the wall 10 pixels above is found inside the refused move's handler: ${bumped.echoes} echoes`);
    await waitUntil(page, () => !sonarTest.running(), null, 'the ping\'s end');
  }],
  ['the right button opens the GLUT menu: Map 2 starts maze 2, Map 1 resets maze 1, Escape changes nothing', async (page) => {
    await openGame(page, SHIPPED());
    const box = await canvasBox(page);
    await page.click(box.x + 100, box.y + 120, 'right');
    await waitForMenus(page, 1);
    assert.deepEqual((await boxes(page, '.glut-menu-entry')).map((e) => e.text), [' Map (resets if current map is selected) ']);
    const place = (await menus(page))[0];
    assert.ok(Math.abs(place.x - (box.x + 100)) <= 2 && Math.abs(place.y - (box.y + 120)) <= 2,
      `the menu at the pointer (${box.x + 100}, ${box.y + 120}), not at (${place.x}, ${place.y})`);
    assert.equal(await page.evaluate(() => !canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))),
      true, 'the browser\'s own context menu is kept off the canvas');

    await page.mouse.move(...centre(await entryBox(page, 'Map (resets')));
    await waitForMenus(page, 2);
    const sub = await page.evaluate(() => [...document.querySelectorAll('.glut-menu')][1].textContent);
    assert.equal(sub, 'Map 1Map 2');
    await page.click(...centre(await entryBox(page, 'Map 2', 1)));
    await waitForMenus(page, 0);
    assertSamePixels(await settled(page), desktop('maze2-start'), 'maze 2 chosen');

    await chooseMap(page, 'Map 1');
    assertSamePixels(await settled(page), desktop('maze1-start'), 'maze 1 chosen in maze 2');
    await walkIntoGoal(page);
    await chooseMap(page, 'Map 1');
    assertSamePixels(await settled(page), desktop('maze1-start'), 'maze 1 chosen again: back at the start, no outline');

    await walkIntoGoal(page);
    const before = await settled(page);
    await openMapMenu(page);
    await page.press('Escape');
    await waitForMenus(page, 0);
    await page.click(box.x + 300, box.y + 300, 'right');
    await waitForMenus(page, 1);
    await page.click(box.x + 600, box.y + 20); // elsewhere
    await waitForMenus(page, 0);
    assertSamePixels(await settled(page), before, 'menu closed without a choice');
  }],

  ['a press of the right button, dragged to an entry and released there, chooses it as in GLUT', async (page) => {
    await openGame(page, SHIPPED());
    const box = await canvasBox(page);
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.down('right');
    await waitForMenus(page, 1);
    const root = await entryBox(page, 'Map (resets');
    const glide = async (from, to) => {
      for (let i = 1; i <= 4; i++) await page.mouse.move(from[0] + (to[0] - from[0]) * i / 4, from[1] + (to[1] - from[1]) * i / 4);
    };
    const rowY = root.y + root.height / 2;
    await glide([box.x + 100, box.y + 100], [root.x + 20, rowY]);
    await waitForMenus(page, 2);
    const target = centre(await entryBox(page, 'Map 2', 1));
    await glide([root.x + 20, rowY], [root.x + root.width - 2, rowY]);
    await glide([root.x + root.width - 2, rowY], [root.x + root.width - 2, target[1]]);
    await glide([root.x + root.width - 2, target[1]], target);
    await page.mouse.up('right');
    await waitForMenus(page, 0);
    assertSamePixels(await settled(page), desktop('maze2-start'), 'maze 2 chosen by a drag');
  }],

  ['the route found by the game\'s own rule reaches the goal, and the outline appears and stays', async (page) => {
    await openGame(page, TEST_PAGE());
    const keys = route();
    await press(page, keys.slice(0, -1));
    const short = await settled(page);
    assert.ok(count(short, (p) => same(p, WHITE)) > 100, 'the goal square shows');
    const seen = outlineSeen(short, maze1().oneStepShort);
    assert.ok(seen.inView >= 4 && seen.white === 0,
      `one step short: the outline is hidden (${seen.white} of the ${seen.inView} walls in view show white)`);
    await press(page, keys.slice(-1));
    assertSamePixels(await settled(page), desktop('maze1-goal'), 'goal reached');

    const [step] = await holdPing(page, 100);
    await press(page, ' ');
    assert.ok(ringPixels(await heldPing(page, step)) > 50, 'a ping at the goal');
    await waitForCanvas(page, (image) => differences(image, desktop('maze1-goal')).length === 0,
      'the goal scene again once the ping ends');

    const back = { w: 's', s: 'w', a: 'd', d: 'a' }[keys.at(-1)];
    await press(page, back.repeat(3));
    assert.ok(count(await settled(page), (p) => same(p, WHITE)) > 1000, 'the outline stays after walking out');
  }],

  ['a ping started again mid-flight, five times over, keeps the pace of a fresh one', async (page) => {
    await openGame(page, TEST_PAGE());
    // Paced by turns of the page's event loop, not by a clock, which load
    // moves: a chain of messages of the test's own runs beside the game's,
    // each of its turns queued behind whatever the page has queued. One chain
    // of game turns takes a step for each probe turn; a second chain, two.
    const paces = await page.evaluate(() => new Promise((done) => {
      const space = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', keyCode: 32 }));
      const when = (ready, then) => { const poll = () => (ready() ? then() : setTimeout(poll, 1)); poll(); };
      // Steps per probe turn from now to the ping's end, which the probe itself watches for.
      const paceToEnd = (then) => {
        const steps = sonarTest.steps();
        let turns = 0;
        const probe = new MessageChannel();
        probe.port1.onmessage = () => {
          if (!sonarTest.running()) return then((sonarTest.steps() - steps) / Math.max(1, turns));
          turns++;
          probe.port2.postMessage(null);
        };
        probe.port2.postMessage(null);
      };
      const restart = (times, then) => {
        const from = sonarTest.steps();
        space();
        when(() => sonarTest.steps() >= from + 60, () => (times > 1 ? restart(times - 1, then) : then()));
      };
      const ping = (then) => { space(); then(); };
      // The page's first ping warms it up, and is not the one compared.
      ping(() => paceToEnd(() => ping(() => paceToEnd((fresh) =>
        restart(5, () => paceToEnd((restarted) => done({ fresh, restarted })))))));
    }));
    console.log(`steps per turn of the test's own chain: a fresh ping ${paces.fresh.toFixed(2)}, ` +
                `after five restarts ${paces.restarted.toFixed(2)}`);
    assert.ok(paces.fresh < 1.5, `a fresh ping takes ${paces.fresh.toFixed(2)} steps a turn: more than one chain of turns runs the game`);
    assert.ok(paces.restarted < 1.5 * paces.fresh,
      `a ping started again five times takes ${paces.restarted.toFixed(2)} steps a turn, a fresh one ` +
      `${paces.fresh.toFixed(2)}: more than one chain of turns runs the game`);
  }],

  ['a lost WebGL context comes back with the game\'s frame as it was, and the game plays on', async (page) => {
    await openGame(page, SHIPPED());
    await press(page, 'ddd');
    assertSamePixels(await settled(page), desktop('maze1-ddd'), 'three steps right');
    await page.evaluate(() => { window.contextLoss = Module.ctx.getExtension('WEBGL_lose_context'); contextLoss.loseContext(); });
    await waitUntil(page, () => Module.ctx.isContextLost(), null, 'the context lost');
    await page.evaluate(() => contextLoss.restoreContext());
    await waitUntil(page, () => !Module.ctx.isContextLost(), null, 'the context restored', 20_000);
    await waitForCanvas(page, (image) => differences(image, desktop('maze1-ddd')).length === 0, 'the frame again once the context is back');
    await press(page, 'aaa');
    assertSamePixels(await settled(page), desktop('maze1-start'), 'three steps back left, drawn in the restored context');
  }],

  ['other keys and the left and middle buttons change nothing, nor scroll; a reload starts a fresh game', async (page) => {
    await openGame(page, SHIPPED());
    await walkIntoGoal(page);
    const before = await settled(page);
    // Where the page can scroll, so that a key that scrolled it would show.
    await page.evaluate(() => {
      const room = document.body.appendChild(document.createElement('div'));
      room.style.cssText = 'width: 3000px; height: 3000px';
    });
    assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight &&
                                        document.documentElement.scrollWidth > innerWidth), 'the page can scroll');
    // Tab is left out: it takes the focus to the page's controls (the keyboard cases).
    for (const key of ['x', 'Enter', 'Escape', 'ArrowLeft', 'ArrowUp', 'F1', '1', 'Shift+Q', ' '])
      await page.press(key);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas', 'the keys went to the game');
    const box = await canvasBox(page);
    await page.click(box.x + 100, box.y + 100);
    await page.click(box.x + 100, box.y + 100, 'middle');
    assert.equal((await menus(page)).length, 0, 'no menu from the left or middle button');
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0], 'the page has not scrolled');
    await waitForCanvas(page, (image) => differences(image, before).length === 0, 'the goal scene after the ping');
    assertSamePixels(await settled(page), before, 'after other keys and clicks');

    await page.reload();
    assertSamePixels(await waitForGame(page), desktop('maze1-start'), 'after a reload');
  }],

  ['a line past the GL layer\'s capacity throws on the test page, and the shipped page leaves the rest out and says so once', async (page) => {
    // One vertex more than a primitive holds, in the page's own GL calls, as
    // many times as asked; what the console is told is kept here instead.
    const overflow = (times) => {
      const said = [], report = console.error, kept = [];
      console.error = (...words) => said.push(words.join(' '));
      try {
        for (let n = 0; n < times; n++) {
          _glBegin(0x0002); // GL_LINE_LOOP
          try {
            for (let i = 0; i <= SonarGL.CAPACITY; i++) _glVertex2f(i % 640, 0);
            kept.push(SonarGL.count);
          } finally {
            _glEnd();
          }
        }
        return { kept, said };
      } catch (error) {
        return { threw: error.message, kept, said };
      } finally {
        console.error = report;
      }
    };
    await openGame(page, TEST_PAGE());
    const tested = await page.evaluate(overflow, 1);
    assert.match(tested.threw ?? `no error, ${tested.kept} vertices kept`, /past the GL layer's capacity of \d+ vertices/);
    await openGame(page, SHIPPED());
    const shipped = await page.evaluate(overflow, 2);
    const capacity = await page.evaluate(() => SonarGL.CAPACITY);
    assert.deepEqual(shipped.kept, [capacity, capacity], 'the shipped page keeps what the primitive holds and leaves the one vertex past it out');
    assert.equal(shipped.said.length, 1, `the shipped page says so once, not for every primitive: ${JSON.stringify(shipped.said)}`);
    assert.match(shipped.said[0], /a primitive past \d+ vertices, drawn without the rest/);
  }],

  ['the keyboard works without a click first, and the space bar never scrolls the page', async (page) => {
    await openGame(page, TEST_PAGE());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    await page.evaluate(() => {
      const room = document.body.appendChild(document.createElement('div'));
      room.style.cssText = 'width: 3000px; height: 3000px';
    });
    assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight), 'the page can scroll');
    const [step] = await holdPing(page, 60);
    await press(page, ' ');
    assert.ok(ringPixels(await heldPing(page, step)) > 50, 'a ping from the first key');
    assert.equal(await page.evaluate(() => scrollY), 0);
  }, { viewport: { width: 400, height: 300 } }], // a small window, where the page is scaled to fit

  ['on a screen of device pixel ratio 2, every canvas pixel shows as a sharp 2 by 2 block', async (page) => {
    await openGame(page, SHIPPED());
    await walkIntoGoal(page); // lines, corners and the triangle's slopes: where smoothing would show
    const drawn = await settled(page);
    const shown = decodePng(await page.screenshot('#canvas'));
    assert.deepEqual([shown.width, shown.height], [1280, 960]);
    const doubled = { width: 1280, height: 960, rgb: Buffer.alloc(1280 * 960 * 3) };
    for (let y = 0; y < 960; y++)
      for (let x = 0; x < 1280; x++) {
        const from = ((y >> 1) * 640 + (x >> 1)) * 3;
        drawn.rgb.copy(doubled.rgb, (y * 1280 + x) * 3, from, from + 3);
      }
    assertSamePixels(shown, doubled, 'the canvas on screen at ratio 2');
  }, { deviceScaleFactor: 2, engines: {
    // Seen at GDK_SCALE=2: 15,064 pixels blurred, whatever image-rendering says.
    webkit: 'WebKitGTK smooths a WebGL canvas it scales up' } }],

  ['without WebGL the page says so in place of the canvas, and throws nothing', async (page) => {
    await page.goto(SHIPPED());
    await waitUntil(page, () => !!document.querySelector('.no-webgl'), null, 'the message in place of the canvas', 30_000);
    const shown = await page.evaluate(() => [document.querySelector('[role=alert]').textContent, !!document.querySelector('canvas')]);
    assert.match(shown[0], /needs WebGL/);
    assert.equal(shown[1], false, 'no canvas left');
    await press(page, ' w'); // keys with no game behind them throw nothing either
    await sleep(300);
  }, { webgl: false }],

  ...motionScenes.map((scene) => [
    `in motion: ${scene.name}${scene.before ? ` after "${scene.before}"` : ''}, held after steps ${scene.holds.map((h) => h.step + (h.keys ? ` (then "${h.keys}")` : '')).join(', ')}, ` +
    'equals the desktop there, and so does every frame\'s echo store', (page) => playMotion(page, scene)]),
];

site = runCases(CASES);
