// Reading the game's canvas, and the desktop's window captured beside it.
import { readFileSync } from 'node:fs';
import { expect } from '@playwright/test';

// The canvas as rows of RGB from the top, read from the drawing buffer the
// last frame left there.
export async function readCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const gl = Module.ctx;
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const rgba = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    let text = '';
    for (let y = h - 1; y >= 0; y--)
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      }
    return { width: w, height: h, base64: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

export function readPpm(path) {
  const file = readFileSync(path);
  const header = file.subarray(0, 20).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${path} is not a binary PPM`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: file.subarray(header[0].length) };
}

export function pixel(image, x, y) {
  const i = (y * image.width + x) * 3;
  return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
}

// The pixels where two pictures of one size differ, as [x, y] pairs.
export function differences(a, b) {
  expect([a.width, a.height]).toEqual([b.width, b.height]);
  const found = [];
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) found.push([x, y]);
    }
  return found;
}

export function count(image, match) {
  let n = 0;
  for (let y = 0; y < image.height; y++)
    for (let x = 0; x < image.width; x++)
      if (match(pixel(image, x, y), x, y)) n++;
  return n;
}

// Polls the canvas until the condition holds; fails the test with the message if it never does.
export async function waitForCanvas(page, condition, message, timeout = 60_000) {
  const until = Date.now() + timeout;
  for (;;) {
    const image = await readCanvas(page);
    if (condition(image)) return image;
    if (Date.now() > until) throw new Error(`${message}: not seen within ${timeout / 1000} s`);
    await page.waitForTimeout(50);
  }
}

// Waits until two reads a while apart agree, and returns the picture.
export async function settled(page, timeout = 60_000) {
  let last = await readCanvas(page);
  const until = Date.now() + timeout;
  for (;;) {
    await page.waitForTimeout(300);
    const now = await readCanvas(page);
    if (differences(last, now).length === 0) return now;
    if (Date.now() > until) throw new Error(`the canvas kept changing for ${timeout / 1000} s`);
    last = now;
  }
}

// Opens the page and waits for the game's first frame.
export async function openGame(page) {
  await page.goto(process.env.SONAR_WEB_URL ?? '/');
  await page.waitForFunction(() => window.Module && Module.ctx, null, { timeout: 30_000 });
  return settled(page);
}

// Decodes a PNG (a screenshot) into RGB rows with the page's own decoder.
export async function decodePng(page, png) {
  const { width, height, base64 } = await page.evaluate(async (data) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return { width: bitmap.width, height: bitmap.height, base64: btoa(text) };
  }, png.toString('base64'));
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}
