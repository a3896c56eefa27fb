// Pictures: the desktop's PPM files and the engines' PNG screenshots read,
// two pictures compared pixel by pixel, and a failing one kept for whoever
// reads the failure.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import pixelmatch from 'pixelmatch';
import pngjs from 'pngjs';

const { PNG } = pngjs;

export function readPpm(path) {
  const file = readFileSync(path);
  const header = file.subarray(0, 20).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${path} is not a binary PPM`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: file.subarray(header[0].length) };
}

// A PNG, as the engines' screenshots are, as RGB.
export function decodePng(png) {
  const { width, height, data } = PNG.sync.read(png);
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) { rgb[i] = data[j]; rgb[i + 1] = data[j + 1]; rgb[i + 2] = data[j + 2]; }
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
export const kept = (image, name) => { const path = keepPicture(image, name); return path ? ` (the canvas is kept in ${path})` : ''; };

export function pixel(image, x, y) {
  const i = (y * image.width + x) * 3;
  return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
}

const opaque = (image) => {
  const rgba = new Uint8Array(image.width * image.height * 4).fill(255);
  for (let i = 0, j = 0; j < rgba.length; i += 3, j += 4) { rgba[j] = image.rgb[i]; rgba[j + 1] = image.rgb[i + 1]; rgba[j + 2] = image.rgb[i + 2]; }
  return rgba;
};

// The pixels where two pictures of one size differ, as [x, y] pairs: at
// threshold 0, with anti-aliasing counted, pixelmatch marks every pixel whose
// colours differ at all, and its mask says where.
export function differences(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height], 'the two pictures are of one size');
  const mask = new Uint8Array(a.width * a.height * 4);
  pixelmatch(opaque(a), opaque(b), mask, a.width, a.height, { threshold: 0, includeAA: true, diffMask: true });
  const found = [];
  for (let i = 0; i < a.width * a.height; i++) if (mask[i * 4 + 3]) found.push([i % a.width, Math.floor(i / a.width)]);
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
