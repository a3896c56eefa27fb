// The web build played as a person would, with real mouse and keyboard
// events, and compared pixel for pixel with the desktop game's window at the
// quiet moments: a frame with no ping running depends on nothing but the
// maze, the position and the goal flag, so both must draw it alike.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { count, decodePng, differences, openGame, pixel, readPpm, settled, waitForCanvas } from './canvas.mjs';

const scenes = process.env.SONAR_DESKTOP_SCENES;
const desktop = (name) => readPpm(`${scenes}/${name}.ppm`);
const route = () => readFileSync(`${scenes}/maze1-route.txt`, 'utf8').trim();

const BLACK = [0, 0, 0], GREEN = [0, 255, 0], WHITE = [255, 255, 255], RING_BLUE = [0, 0, 191];
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const inPlayerBox = (x, y) => 311 <= x && x <= 329 && 231 <= y && y <= 249;
const isEcho = (p) => p[0] === 0 && p[2] === 0 && p[1] > 0;
const ringPixels = (image) => count(image, (p) => same(p, RING_BLUE));
const echoPixels = (image, x0, y0, x1, y1) =>
  count(image, (p, x, y) => x >= x0 && x < x1 && y >= y0 && y < y1 && !inPlayerBox(x, y) && isEcho(p));

// Fails with the number of differing pixels and the first of them.
function expectSamePixels(image, reference, scene) {
  const found = differences(image, reference);
  expect(found.length, `${scene}: ${found.length} pixels differ, first ${JSON.stringify(found.slice(0, 5))}`).toBe(0);
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key === ' ' ? 'Space' : key);
}

const menu = (page) => page.locator('.glut-menu');
const entry = (page, label) => page.locator('.glut-menu-entry', { hasText: label });

async function openMapMenu(page) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + 100, box.y + 100, { button: 'right' });
  await expect(menu(page)).toHaveCount(1);
  await entry(page, 'Map (resets').hover();
  await expect(menu(page)).toHaveCount(2);
}

async function chooseMap(page, label) {
  await openMapMenu(page);
  await page.locator('.glut-menu').nth(1).getByText(label, { exact: true }).click();
  await expect(menu(page)).toHaveCount(0);
}

async function walkIntoGoal(page) {
  await press(page, route());
  return waitForCanvas(page, (image) => differences(image, desktop('maze1-goal')).length === 0,
    'the outline, once the goal is reached');
}

let problems;
test.beforeEach(async ({ page }) => {
  problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
});
test.afterEach(() => {
  expect(problems, 'nothing in the console while the game runs').toEqual([]);
});

test('the first frame is the green triangle alone on black at the centre, as on the desktop', async ({ page }) => {
  const first = await openGame(page);
  await expect(page).toHaveTitle('Final Project (by Brisko)');
  expect([first.width, first.height]).toEqual([640, 480]);
  expect(await page.locator('#canvas').evaluate((c) => [c.clientWidth, c.clientHeight])).toEqual([640, 480]);
  expect(count(first, (p, x, y) => !same(p, BLACK) && !(inPlayerBox(x, y) && same(p, GREEN)))).toBe(0);
  expect(same(pixel(first, 320, 235), GREEN)).toBe(true);
  expectSamePixels(first, desktop('maze1-start'), 'first frame');
});

test('space sends blue rings that leave green echoes on the first room\'s walls, and all vanish when the ping ends',
  async ({ page }) => {
    await openGame(page);
    await press(page, ' ');
    const early = await waitForCanvas(page, (image) => ringPixels(image) > 50, 'blue rings');
    await waitForCanvas(page, (image) => ringPixels(image) > ringPixels(early) + 200, 'the rings growing');
    // The start room's walls are 150 away: left (x 170 on screen), right (470), top (90).
    await waitForCanvas(page, (image) => echoPixels(image, 160, 0, 181, 480) > 10 &&
      echoPixels(image, 460, 0, 481, 480) > 10 && echoPixels(image, 0, 80, 640, 101) > 10, 'echoes on three walls');
    await waitForCanvas(page, (image) => differences(image, desktop('maze1-start')).length === 0,
      'the first frame again once the ping ends');
  });

test('walking moves through the dark maze, and walking into a wall pings without moving', async ({ page }) => {
  await openGame(page);
  await press(page, 'wwwwwww'); // up to y 10, a step short of the wall at y 0
  const stillDark = await settled(page);
  expect(ringPixels(stillDark)).toBe(0);
  await press(page, 'w');
  await waitForCanvas(page, (image) => ringPixels(image) > 50, 'a ping from the refused step');
  // Standing at y 10 the wall shows 10 pixels above the player; had the step
  // been taken it would show at the player's own height.
  const hit = await waitForCanvas(page, (image) => echoPixels(image, 200, 226, 440, 235) > 10, 'the wall above');
  expect(echoPixels(hit, 200, 236, 440, 256)).toBe(0);
  await waitForCanvas(page, (image) => ringPixels(image) === 0 && echoPixels(image, 0, 0, 640, 480) === 0,
    'the end of the ping');
});

test('the right button opens the GLUT menu: Map 2 starts maze 2, Map 1 resets maze 1, Escape changes nothing',
  async ({ page }) => {
    await openGame(page);
    const canvas = page.locator('#canvas');
    const box = await canvas.boundingBox();
    await page.mouse.click(box.x + 100, box.y + 120, { button: 'right' });
    await expect(menu(page)).toHaveCount(1);
    const root = page.locator('.glut-menu-entry');
    expect(await root.evaluateAll((items) => items.map((i) => i.textContent))).toEqual([
      ' Map (resets if current map is selected) ']);
    const place = await menu(page).boundingBox();
    expect(Math.abs(place.x - (box.x + 100))).toBeLessThanOrEqual(2);
    expect(Math.abs(place.y - (box.y + 120))).toBeLessThanOrEqual(2);
    expect(await canvas.evaluate((c) => !c.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))))
      .toBe(true);

    await entry(page, 'Map (resets').hover();
    const sub = page.locator('.glut-menu').nth(1).locator('.glut-menu-entry');
    expect(await sub.evaluateAll((items) => items.map((i) => i.textContent))).toEqual(['Map 1', 'Map 2']);
    await sub.nth(1).click();
    await expect(menu(page)).toHaveCount(0);
    expectSamePixels(await settled(page), desktop('maze2-start'), 'maze 2 chosen');

    await chooseMap(page, 'Map 1');
    await walkIntoGoal(page);
    await chooseMap(page, 'Map 1');
    expectSamePixels(await settled(page), desktop('maze1-start'), 'maze 1 chosen again: back at the start, no outline');

    await walkIntoGoal(page);
    const before = await settled(page);
    await openMapMenu(page);
    await page.keyboard.press('Escape');
    await expect(menu(page)).toHaveCount(0);
    await page.mouse.click(box.x + 300, box.y + 300, { button: 'right' });
    await page.mouse.click(box.x + 600, box.y + 20); // elsewhere
    await expect(menu(page)).toHaveCount(0);
    expectSamePixels(await settled(page), before, 'menu closed without a choice');
  });

test('a press of the right button, dragged to an entry and released there, chooses it as in GLUT', async ({ page }) => {
  await openGame(page);
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 100, box.y + 100);
  await page.mouse.down({ button: 'right' });
  const rootBox = await entry(page, 'Map (resets').boundingBox();
  await page.mouse.move(rootBox.x + 20, rootBox.y + rootBox.height / 2, { steps: 4 });
  const target = await page.locator('.glut-menu').nth(1).getByText('Map 2', { exact: true }).boundingBox();
  await page.mouse.move(rootBox.x + rootBox.width - 2, target.y + target.height / 2, { steps: 4 });
  await page.mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 4 });
  await page.mouse.up({ button: 'right' });
  await expect(menu(page)).toHaveCount(0);
  expectSamePixels(await settled(page), desktop('maze2-start'), 'maze 2 chosen by a drag');
});

test('the route found by the game\'s own rule reaches the goal, and the outline appears and stays', async ({ page }) => {
  await openGame(page);
  const keys = route();
  await press(page, keys.slice(0, -1));
  const short = await settled(page);
  expect(count(short, (p) => same(p, WHITE)), 'the goal square').toBeGreaterThan(100);
  expect(differences(short, desktop('maze1-goal')).length, 'one step short: no outline yet').toBeGreaterThan(0);
  await press(page, keys.slice(-1));
  expectSamePixels(await settled(page), desktop('maze1-goal'), 'goal reached');

  await press(page, ' ');
  await waitForCanvas(page, (image) => ringPixels(image) > 50, 'a ping at the goal');
  await waitForCanvas(page, (image) => differences(image, desktop('maze1-goal')).length === 0,
    'the goal scene again once the ping ends');

  const back = { w: 's', s: 'w', a: 'd', d: 'a' }[keys.at(-1)];
  await press(page, back.repeat(3));
  const outside = await settled(page);
  expect(count(outside, (p) => same(p, WHITE)), 'the outline stays after walking out').toBeGreaterThan(1000);
});

test('other keys and the left and middle buttons change nothing; a reload starts a fresh game', async ({ page }) => {
  await openGame(page);
  await walkIntoGoal(page);
  const before = await settled(page);
  for (const key of ['x', 'Enter', 'Escape', 'ArrowLeft', 'ArrowUp', 'F1', 'Tab', '1', 'Shift+Q'])
    await page.keyboard.press(key);
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + 100, box.y + 100);
  await page.mouse.click(box.x + 100, box.y + 100, { button: 'middle' });
  await expect(menu(page)).toHaveCount(0);
  expectSamePixels(await settled(page), before, 'after other keys and clicks');
  expect(await page.evaluate(() => window.scrollY)).toBe(0);

  await page.reload();
  await page.waitForFunction(() => window.Module && Module.ctx);
  expectSamePixels(await settled(page), desktop('maze1-start'), 'after a reload');
});

test('the keyboard works without a click first, and the space bar never scrolls the page', async ({ page }) => {
  await page.setViewportSize({ width: 400, height: 300 }); // smaller than the page, so it could scroll
  await openGame(page);
  expect(await page.evaluate(() => document.activeElement.id)).toBe('canvas');
  await press(page, ' ');
  await waitForCanvas(page, (image) => ringPixels(image) > 50, 'a ping from the first key');
  expect(await page.evaluate(() => window.scrollY)).toBe(0);
});

test.describe('on a screen of device pixel ratio 2', () => {
  test.use({ deviceScaleFactor: 2 });
  test('every canvas pixel shows as a sharp 2 by 2 block', async ({ page }) => {
    await openGame(page);
    await walkIntoGoal(page); // lines, corners and the triangle's slopes: where smoothing would show
    const drawn = await settled(page);
    const shown = await decodePng(page, await page.locator('#canvas').screenshot());
    expect([shown.width, shown.height]).toEqual([1280, 960]);
    const doubled = { width: 1280, height: 960, rgb: Buffer.alloc(1280 * 960 * 3) };
    for (let y = 0; y < 960; y++)
      for (let x = 0; x < 1280; x++) drawn.rgb.copy(doubled.rgb, (y * 1280 + x) * 3, ((y >> 1) * 640 + (x >> 1)) * 3, ((y >> 1) * 640 + (x >> 1)) * 3 + 3);
    expectSamePixels(shown, doubled, 'the canvas on screen at ratio 2');
  });
});
