// Pictures: the desktop's PPM files and the engines' PNG screenshots read,
// two pictures compared pixel by pixel, and a failing one kept for whoever
// reads the failure.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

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
export const kept = (image, name) => { const path = keepPicture(image, name); return path ? ` (the canvas is kept in ${path})` : ''; };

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
