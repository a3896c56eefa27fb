// What the low-vision view draws in place of the game's points and lines,
// decided without a browser: which points are echoes and how they grow and
// brighten, which are the rings', and the boxes that thicken the goal. The
// library file is read as Emscripten reads it, through mergeInto.
import assert from 'node:assert/strict';
import { readLibrary } from './library-files.mjs';
import { describe, test } from 'node:test';

const library = readLibrary(['library_sonar_low_vision.js']);
const view = library.$SonarLowVision;
globalThis.SonarLowVision = view; // its functions name it, as in the page

const GL_LINE_LOOP = 2, GL_LINES = 1, FLOATS = 6;

// The point [red, green, blue, size] as the view draws it, through the GL layer's vertex record.
function enlarged([red, green, blue, size]) {
  const record = new Float32Array([7, 8, red, green, blue, size]);
  view.enlargePoint(record, 0);
  return [...record];
}

describe('a point drawn by the view', () => {
  const faint = Math.fround(0.5 / 255);
  for (const [what, point, drawn] of [
    ['a fading echo: 9 pixels, full green', [0, 0.6, 0, 5], [0, 1, 0, 9]],
    ['a fresh echo above full green: full green', [0, 1.5, 0, 5], [0, 1, 0, 9]],
    ['an echo whose green still rounds to one level: full green', [0, faint, 0, 5], [0, 1, 0, 9]],
    ['an echo whose green rounds to nothing: left unseen', [0, Math.fround(0.49 / 255), 0, 5], [0, Math.fround(0.49 / 255), 0, 5]],
    ['an echo faded below nothing: left unseen', [0, -0.002, 0, 5], [0, Math.fround(-0.002), 0, 5]],
    ['a ring\'s point: 3 pixels, its blue kept', [0, 0, 0.75, 1], [0, 0, 0.75, 3]],
    ['a green point of another size: as it is', [0, 0.6, 0, 1], [0, Math.fround(0.6), 0, 1]],
    ['a white point: as it is', [1, 1, 1, 1], [1, 1, 1, 1]],
    ['a point of the echo\'s size with some red: as it is', [0.2, 0.6, 0, 5], [Math.fround(0.2), Math.fround(0.6), 0, 5]]]) {
    test(what, () => assert.deepEqual(enlarged(point), [7, 8, ...drawn]));
  }
});

// A primitive's vertex records from [x, y] corners, all in one colour.
const records = (corners, [red, green, blue]) =>
  new Float32Array(corners.flatMap(([x, y]) => [x, y, red, green, blue, 1]));

describe('the goal\'s thick outline', () => {
  const square = [[300, 200], [360, 200], [360, 260], [300, 260]];
  test('each edge of a white square of four corners, grown a pixel to each side', () => {
    assert.deepEqual(view.goalBands(GL_LINE_LOOP, records(square, [1, 1, 1]), 4, FLOATS),
      [[299, 199, 362, 202], [359, 199, 362, 262], [299, 259, 362, 262], [299, 199, 302, 262]]);
  });
  for (const [what, mode, corners, colour] of [
    ['the revealed maze, a white loop of many corners', GL_LINE_LOOP, [...square, [300, 230]], [1, 1, 1]],
    ['an empty white loop (the outline before the goal is reached)', GL_LINE_LOOP, [], [1, 1, 1]],
    ['a loop of four corners in another colour', GL_LINE_LOOP, square, [0, 1, 0]],
    ['white lines, not a loop', GL_LINES, square, [1, 1, 1]]]) {
    test(`${what}: as it is`, () => assert.equal(view.goalBands(mode, records(corners, colour), corners.length, FLOATS), null));
  }
});
