// The Settings dialog's stored values, without a browser: what each stored
// text becomes, so that a value a browser or an older page left is read as
// a setting or as the default, never as something out of range.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

const library = {};
new Function('mergeInto', 'LibraryManager', readFileSync(new URL('../../web/library_sonar_settings.js', import.meta.url), 'utf8'))(
  (into, from) => Object.assign(into, from), { library });
const settings = globalThis.SonarSettings = library.$SonarSettings; // its functions name it, as in the page

describe('the stored settings', () => {
  test('a stored volume is a whole percent from 0 to 100; nothing stored, or what is no number, is full', () => {
    const cases = [[null, 100], [undefined, 100], ['', 100], ['100', 100], ['0', 0], ['35', 35], [' 40 ', 40],
      ['37.6', 38], ['250', 100], ['-5', 100], ['NaN', 100], ['1e3', 100], ['50%', 100], ['loud', 100]];
    assert.deepEqual(cases.map(([text]) => [text, settings.volumeOf(text)]), cases);
  });

  test('full volume is a gain of exactly 1, so that the sound is as it was; 0 is silence', () => {
    assert.deepEqual([100, 50, 0].map(settings.gainOf), [1, 0.5, 0]);
  });

  test('a switch is on only where "on" was stored', () => {
    const cases = [['on', true], ['off', false], [null, false], ['ON', false], ['true', false], ['', false]];
    assert.deepEqual(cases.map(([text]) => [text, settings.switchOf(text)]), cases);
  });
});
