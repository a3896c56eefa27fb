// The page's low-vision view, read off the canvas: off, the frames are the
// desktop's (the game's own cases prove it); on, the echo dots are larger and
// at full green, the rings' points larger, the goal's outline three pixels
// wide; off again, the desktop's frame once more. Settings switches it by an
// event, and a reload keeps the choice. One table of cases, run in the engine
// SONAR_BROWSER names.
import assert from 'node:assert/strict';
import { readCanvas, settled } from './canvas.mjs';
import { holdPing, openGame, press, waitForGame, waitForHeld } from './game-page.mjs';
import { assertSameFrame, assertSamePixels, count, differences, pixel } from './pictures.mjs';
import { waitForFrameOf } from './waits.mjs';
import { runCases } from './cases.mjs';
import { desktop, route } from './scenes.mjs';

const STORAGE_KEY = 'sonar-maze-low-vision';
const FULL_GREEN = [0, 255, 0], WHITE = [255, 255, 255], RING_BLUE = [0, 0, 191];
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const nearPlayer = (x, y, margin) => 311 - margin <= x && x <= 329 + margin && 231 - margin <= y && y <= 249 + margin;
const isEcho = (p) => p[0] === 0 && p[2] === 0 && p[1] > 0;

// As Settings does it.
const switchView = (page, on) => page.evaluate((value) => {
  // eslint-disable-next-line n/no-unsupported-features/node-builtins -- run in the page: the browser's CustomEvent
  window.dispatchEvent(new CustomEvent('sonar-low-vision', { detail: { on: value } }));
}, on);

// The echoes the game holds, the pixel their dots are centred on and whether
// their green shows at all. A dot's place is a pixel's corner: GL centres an
// odd-sized point on the pixel above and to the right of it.
const echoesOnScreen = (page) => page.evaluate(() => {
  const f = SonarState.frame, dots = [];
  for (let i = 0; i < f.echoCount; i++) {
    const at = f.echoStore / 4 + i * 3;
    dots.push({ x: HEAP32[at] - f.playerX + 320, y: HEAP32[at + 1] - f.playerY + 240 - 1,
                seen: Math.round(Math.min(HEAPF32[at + 2], 1) * 255) > 0 });
  }
  return dots;
});

// The pixels of the square of `size` centred on (x, y) that are not `colour`.
function notInSquare(image, x, y, size, colour) {
  const wrong = [];
  for (let dy = -(size >> 1); dy <= size >> 1; dy++)
    for (let dx = -(size >> 1); dx <= size >> 1; dx++)
      if (!same(pixel(image, x + dx, y + dy), colour)) wrong.push([x + dx, y + dy, pixel(image, x + dx, y + dy)]);
  return wrong;
}

// How many pixels are white across the goal's edge at points a quarter and
// three quarters along it, away from the player: [x, y, whites] for each.
function acrossGoalEdges(image, goal, player) {
  const [x0, y0, x1, y1] = [goal[0] - player[0] + 320, goal[1] - player[1] + 240, goal[2] - player[0] + 320, goal[3] - player[1] + 240];
  const samples = [];
  for (const t of [0.25, 0.75]) {
    const x = Math.round(x0 + t * (x1 - x0)), y = Math.round(y0 + t * (y1 - y0));
    samples.push([x, y0, 0, 1], [x, y1, 0, 1], [x0, y, 1, 0], [x1, y, 1, 0]);
  }
  return samples.filter(([x, y]) => !nearPlayer(x, y, 4)).map(([x, y, dx, dy]) => {
    let whites = 0;
    for (let k = -4; k <= 4; k++) if (same(pixel(image, x + k * dx, y + k * dy), WHITE)) whites++;
    return [x, y, whites];
  });
}

let site;
const SHIPPED = () => site.shipped();
const TEST_PAGE = () => site.testPage();

// A page with no choice of view remembered from an earlier case: some engines keep one storage for all.
async function openPage(page, url) {
  await openGame(page, url);
  if (await page.evaluate((key) => localStorage.getItem(key) === null, STORAGE_KEY)) return;
  await page.evaluate((key) => localStorage.removeItem(key), STORAGE_KEY);
  await page.reload();
  await waitForGame(page);
}

// Maze 1 one step short of its goal: the goal square in view, the outline still hidden.
async function besideGoal(page) {
  await press(page, route().slice(0, -1));
  const image = await settled(page);
  const { goal, playerX, playerY } = await page.evaluate(() => SonarState.frame);
  return { image, goal, player: [playerX, playerY] };
}

const CASES = [
  ['on during a held ping, echo dots are 9 pixels of full green, faded ones stay unseen, ring points grow; off, the desktop\'s frame', async (page) => {
    await openPage(page, TEST_PAGE());
    assert.equal(await page.evaluate(() => SonarLowVision.on), false, 'the view is off by default');
    const [step] = await holdPing(page, 400);
    await press(page, ' ');
    await waitForHeld(page, step);
    const scene = desktop('motion-ping-400');
    const off = await readCanvas(page);
    assertSameFrame(off, scene, 'off, held after step 400');
    assert.ok(count(off, (p) => isEcho(p) && p[1] < 255) > 100, 'the desktop\'s echoes have faded from full green by step 400');

    await waitForFrameOf(page, () => switchView(page, true), 'the frame drawn again once the view is on');
    const on = await readCanvas(page);
    const dots = (await echoesOnScreen(page)).filter((d) => d.seen && d.x >= 4 && d.y >= 4 && d.x < 636 && d.y < 476 &&
                                                      !nearPlayer(d.x, d.y, 4));
    assert.ok(dots.length > 100, `echo dots in view: ${dots.length}`);
    for (const dot of dots) {
      const wrong = notInSquare(on, dot.x, dot.y, 9, FULL_GREEN);
      assert.deepEqual(wrong, [], `the echo at (${dot.x}, ${dot.y}) is a 9 by 9 square of full green; not so at ${JSON.stringify(wrong.slice(0, 3))}`);
    }
    const [ringsOff, ringsOn] = [off, on].map((image) => count(image, (p) => same(p, RING_BLUE)));
    assert.ok(ringsOn > 2 * ringsOff, `ring points larger: ${ringsOn} blue pixels with the view on, ${ringsOff} off`);

    await waitForFrameOf(page, () => page.evaluate(() => SonarLowVision.set(false)), 'the frame drawn again once the view is off');
    assertSameFrame(await readCanvas(page), scene, 'the view switched off again, held after step 400');
    await page.evaluate(() => sonarTest.release());
  }],

  ['on, the echoes of a wall close by that have faded out stay unseen, those that still show are full green', async (page) => {
    await openPage(page, TEST_PAGE());
    await switchView(page, true);
    await press(page, 'wwwwwww'); // 10 pixels below the wall at y 0
    const [step] = await holdPing(page, 200);
    await press(page, 'w');      // refused: a ping
    await waitForHeld(page, step);
    const image = await readCanvas(page);
    const dots = await echoesOnScreen(page);
    const faded = dots.filter((d) => !d.seen && !nearPlayer(d.x, d.y, 4));
    assert.ok(faded.length > 5, `echoes faded out, on the wall above: ${faded.length}`);
    // Within a visible neighbour's 9 pixels a faded dot may be covered; its own 3 by 3 centre is past their reach.
    const shown = faded.filter((d) => dots.every((e) => !e.seen || Math.abs(e.x - d.x) > 5 || Math.abs(e.y - d.y) > 5))
      .filter((d) => notInSquare(image, d.x, d.y, 3, [0, 0, 0]).length);
    assert.deepEqual(shown, [], 'faded echoes drawn where they should be unseen');
    const seen = dots.filter((d) => d.seen && !nearPlayer(d.x, d.y, 4));
    assert.ok(seen.length > 5 && seen.every((d) => same(pixel(image, d.x, d.y), FULL_GREEN)),
      `the wall's echoes that still show are full green: ${seen.filter((d) => !same(pixel(image, d.x, d.y), FULL_GREEN)).length} of ${seen.length} not`);
    await page.evaluate(() => sonarTest.release());
  }],

  ['on, the goal\'s outline is three pixels wide and holds the thin one; the choice is kept after a reload, and off again too', async (page) => {
    await openPage(page, SHIPPED());
    const thin = await besideGoal(page);
    assert.deepEqual(acrossGoalEdges(thin.image, thin.goal, thin.player).filter(([, , whites]) => whites !== 1), [],
      'off, the goal\'s edges are one pixel wide: [x, y, white pixels across]');
    await switchView(page, true);
    const thick = await settled(page);
    const across = acrossGoalEdges(thick, thin.goal, thin.player);
    assert.ok(across.length >= 4, `goal edges in view: ${JSON.stringify(across)}`);
    assert.deepEqual(across.filter(([, , whites]) => whites !== 3), [], 'on, the goal\'s edges are three pixels wide: [x, y, white pixels across]');
    assert.equal(count(thin.image, (p, x, y) => same(p, WHITE) && !same(pixel(thick, x, y), WHITE)), 0,
      'every pixel of the thin outline is in the thick one');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), 'on', `stored under ${STORAGE_KEY}`);

    await page.reload();
    await waitForGame(page);
    assert.equal(await page.evaluate(() => SonarLowVision.on), true, 'the view on after a reload');
    assert.equal(differences(await besideGoal(page).then((b) => b.image), thick).length, 0, 'after a reload, the thick outline again');

    await switchView(page, false);
    assertSamePixels(await settled(page), thin.image, 'the view switched off');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), 'off', `stored under ${STORAGE_KEY}`);
    await page.reload();
    assertSamePixels(await waitForGame(page), desktop('maze1-start'), 'after a reload with the view off');
    assert.equal(await page.evaluate(() => SonarLowVision.on), false, 'the view off after a reload');
  }],
];

site = runCases(CASES);
