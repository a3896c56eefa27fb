// The page's layers as Emscripten writes them into the page: each object's
// functions as their source, and every other starting value as JSON, where
// Infinity, NaN and undefined do not survive (-Infinity is written null).
// Without a browser: each library file read as Emscripten reads it.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { test } from 'node:test';
import { readLibrary } from './library-files.mjs';

const WEB = new URL('../../web/', import.meta.url);
// A value as JSON would write it, where that changes it: the path to it and what it is.
function lost(value, path) {
  if (typeof value === 'function' || value === null || typeof value === 'string' || typeof value === 'boolean') return [];
  if (typeof value === 'number') return Number.isFinite(value) ? [] : [`${path}: ${value}`];
  if (value === undefined) return [`${path}: undefined`];
  return Object.entries(value).flatMap(([key, v]) => lost(v, `${path}.${key}`));
}

test('every starting value of the page\'s layers is written into the page as it stands in its file', () => {
  const changed = [];
  for (const file of readdirSync(WEB).filter((name) => /^library_.*\.js$/.test(name))) {
    for (const [name, value] of Object.entries(readLibrary([file]))) {
      if (name.startsWith('$') && typeof value === 'object') changed.push(...lost(value, `${file} ${name}`));
    }
  }
  assert.deepEqual(changed, [], 'values that the page would get otherwise (write a finite number, such as -1e9 for "never")');
});
