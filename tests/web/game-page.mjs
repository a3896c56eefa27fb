// The game's page: opening it, playing it by key, and finding its menus and
// elements.
import { readCanvas, settled } from './canvas.mjs';
import { waitUntil } from './waits.mjs';

// Waits for the page's game to start, and returns its first frame.
export async function waitForGame(page) {
  await waitUntil(page, () => !!(window.Module && Module.ctx), null, 'the game starting', 30_000);
  return settled(page);
}

// Opens the page and waits for the game's first frame.
export async function openGame(page, url) {
  await page.goto(url);
  return waitForGame(page);
}

// Presses each key in turn, as named for the engine's page (engines.mjs).
export async function press(page, keys) {
  for (const key of keys) await page.press(key);
}

// Waits until n of the game's menus are open.
export const waitForMenus = (page, n) =>
  waitUntil(page, (k) => document.querySelectorAll('.glut-menu').length === k, n, `${n} open menus`, 10_000);

// Where an element is on the page, in CSS pixels from the viewport's corner.
export async function boxes(page, selector) {
  return page.evaluate((s) => [...document.querySelectorAll(s)].map((el) => {
    const r = el.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, text: el.textContent };
  }), selector);
}

// A ping lasts under a second, less than a few reads of the canvas: cases
// that look at one in flight play the test page and hold it k steps on from
// now. holdPing returns the steps; waitForHeld waits until the game stands
// held at one with its frame drawn; heldPing waits, reads the canvas and
// lets the ping go on.
export const holdPing = (page, ...ks) => page.evaluate((list) => {
  const at = list.map((n) => sonarTest.steps() + n);
  sonarTest.hold(at);
  return at;
}, ks);
export const waitForHeld = (page, step, message = `the ping at step ${step}`) =>
  waitUntil(page, (line) => sonarTest.log().includes(line) && sonarTest.quiet(), `held ${step}`, message);
export async function heldPing(page, step) {
  await waitForHeld(page, step);
  const image = await readCanvas(page);
  await page.evaluate(() => sonarTest.release());
  return image;
}

export { insideGoal, whereGoalLineLeads } from './goal-line.mjs';
