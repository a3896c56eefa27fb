// Reading the game's canvas, the desktop's window captured beside it, and
// the page's menus, through any engine's page (engines.mjs).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

// The canvas as rows of RGB from the top, read from the drawing buffer the
// last frame left there.
export async function readCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const gl = Module.ctx;
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const rgba = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    const rows = [];
    for (let y = h - 1; y >= 0; y--) {
      let row = '';
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        row += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      }
      rows.push(row);
    }
    return { width: w, height: h, base64: btoa(rows.join('')) };
  });
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

export function readPpm(path) {
  const file = readFileSync(path);
  const header = file.subarray(0, 20).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${path} is not a binary PPM`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: file.subarray(header[0].length) };
}

// An 8-bit RGB or RGBA PNG, not interlaced, as the engines' screenshots are.
export function decodePng(png) {
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
        throw new Error(`a PNG of bit depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]} is not read here`);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * channels;
  const rows = Buffer.alloc(stride * height), rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0, b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predicted) & 255;
    }
    for (let x = 0; x < width; x++) rows.copy(rgb, (y * width + x) * 3, y * stride + x * channels, y * stride + x * channels + 3);
  }
  return { width, height, rgb };
}

// A picture kept for whoever reads a failure, as a binary PPM in the folder
// SONAR_BROWSER_ARTEFACTS names; returns where it went, or null.
export function keepPicture(image, name) {
  const folder = process.env.SONAR_BROWSER_ARTEFACTS;
  if (!folder) return null;
  mkdirSync(folder, { recursive: true });
  const path = `${folder}/${name.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '')}.ppm`;
  writeFileSync(path, Buffer.concat([Buffer.from(`P6\n${image.width} ${image.height}\n255\n`, 'latin1'), image.rgb]));
  return path;
}
const kept = (image, name) => { const path = keepPicture(image, name); return path ? ` (the canvas is kept in ${path})` : ''; };

export function pixel(image, x, y) {
  const i = (y * image.width + x) * 3;
  return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
}

// The pixels where two pictures of one size differ, as [x, y] pairs.
export function differences(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height], 'the two pictures are of one size');
  const found = [];
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) found.push([x, y]);
    }
  return found;
}

// The first few of the places, with both colours.
const firstOf = (places, image, reference) =>
  places.slice(0, 4).map(([x, y]) => `(${x}, ${y}) ${pixel(image, x, y)} not ${pixel(reference, x, y)}`).join('; ');

// Fails with the number of differing pixels and the first of them.
export function assertSamePixels(image, reference, scene) {
  const found = differences(image, reference);
  if (found.length) assert.fail(`${scene}: ${found.length} pixels differ, first ${firstOf(found, image, reference)}${kept(image, scene)}`);
}

// For frames with echoes: an echo's green is its brightness, a float, turned
// into 8 bits by the rasteriser, and rasterisers differ there by one level
// (Mesa's llvmpipe under Xvfb takes floor(256 b); WebGL implementations take
// the nearest of 255 b). Such pixels are allowed and counted; any other
// difference fails. Returns the allowed count, for the record.
export function assertSameFrame(image, reference, scene) {
  const found = differences(image, reference);
  const oneGreenLevel = ([x, y]) => {
    const [a, b] = [pixel(image, x, y), pixel(reference, x, y)];
    return a[0] === 0 && a[2] === 0 && b[0] === 0 && b[2] === 0 && Math.abs(a[1] - b[1]) === 1;
  };
  const other = found.filter((at) => !oneGreenLevel(at));
  if (other.length) assert.fail(`${scene}: ${other.length} pixels differ beyond one level of an echo's green, ` +
                                `first ${firstOf(other, image, reference)}${kept(image, scene)}`);
  console.log(`${scene}: ${found.length} pixels differ, each by one level of an echo's green`);
  return found.length;
}

export function count(image, match) {
  let n = 0;
  for (let y = 0; y < image.height; y++)
    for (let x = 0; x < image.width; x++)
      if (match(pixel(image, x, y), x, y)) n++;
  return n;
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls the page until the condition holds; fails with the message if it never does.
export async function waitUntil(page, fn, arg, message, timeout = 60_000) {
  const until = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > until) throw new Error(`${message}: not seen within ${timeout / 1000} s`);
    await sleep(20);
  }
}

// Does act() on the test page and waits for the frame it draws.
export async function waitForFrameOf(page, act, message) {
  const before = await page.evaluate(() => sonarTest.frames());
  await act();
  await waitUntil(page, (n) => sonarTest.frames() > n, before, message);
}

// What may keep a page from drawing: hidden, unfocused, no animation frames, or its WebGL context lost.
const pageState = (page) => page.evaluate(() => new Promise((answer) => {
  const state = { visibility: document.visibilityState, focused: document.hasFocus(), animationFrames: false,
                  contextLost: !!(window.Module && Module.ctx && Module.ctx.isContextLost()) };
  requestAnimationFrame(() => { state.animationFrames = true; });
  setTimeout(() => answer(state), 1000);
}));

// Polls the canvas until the condition holds; fails with the message if it never does.
export async function waitForCanvas(page, condition, message, timeout = 60_000) {
  const until = Date.now() + timeout;
  for (;;) {
    const image = await readCanvas(page);
    if (condition(image)) return image;
    if (Date.now() > until) {
      throw new Error(`${message}: not seen within ${timeout / 1000} s${kept(image, message)}; the page: ` +
                      JSON.stringify(await pageState(page)));
    }
    await sleep(50);
  }
}

// Waits until two reads a while apart agree, and returns the picture.
export async function settled(page, timeout = 60_000) {
  let last = await readCanvas(page);
  const until = Date.now() + timeout;
  for (;;) {
    await sleep(300);
    const now = await readCanvas(page);
    if (differences(last, now).length === 0) return now;
    if (Date.now() > until) throw new Error(`the canvas kept changing for ${timeout / 1000} s`);
    last = now;
  }
}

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
