// Reading the game's canvas through any engine's page (engines.mjs): its
// pixels, and waits on what it shows.
import { differences, kept } from './pictures.mjs';
import { sleep } from './waits.mjs';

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
