// The Settings dialog's stored values, without a browser: what each stored
// text becomes, so that a value a browser or an older page left is read as
// a setting or as the default, never as something out of range.
import assert from 'node:assert/strict';
import { readLibrary } from './library-files.mjs';
import { describe, test } from 'node:test';

const library = readLibrary(['library_sonar_settings.js', 'library_sonar_game_keys.js', 'library_sonar_walk_keys.js']);
const settings = globalThis.SonarSettings = library.$SonarSettings; // its functions name it, as in the page
globalThis.SonarGameKeys = library.$SonarGameKeys;
const walkKeys = globalThis.SonarWalkKeys = library.$SonarWalkKeys;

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

describe('the walking keys a player chooses', () => {
  // What the page's own keys do, as SonarKeys.taken says it, in part.
  const TAKEN = { ' ': 'it pings', m: 'it turns the sound on or off', g: 'it says where the goal is' };

  test('an arrow, a letter or a digit may walk; the game\'s own keys, the page\'s, a key that walks another way and ' +
       'what types no character are refused, each with why', () => {
    const cases = [
      ['ArrowUp', 'up', {}, null],
      ['z', 'up', {}, null],
      ['Z', 'up', {}, null],
      ['8', 'up', {}, null],
      ['ArrowLeft', 'left', { left: 'ArrowLeft' }, null],
      ['w', 'up', {}, 'W walks up already'],
      ['A', 'up', {}, 'A walks left already'],
      ['m', 'down', {}, 'M is taken: it turns the sound on or off'],
      [' ', 'up', {}, 'Space is taken: it pings'],
      ['ArrowLeft', 'up', { left: 'ArrowLeft' }, 'Left arrow walks left already'],
      ['k', 'right', { up: 'k' }, 'K walks up already'],
      ['Enter', 'up', {}, 'Enter cannot walk: choose a letter, a digit or an arrow'],
      ['F5', 'up', {}, 'F5 cannot walk: choose a letter, a digit or an arrow'],
    ];
    assert.deepEqual(cases.map(([key, way, chosen]) => [key, way, chosen, walkKeys.refusal(key, way, chosen, TAKEN)]), cases);
  });

  test('a stored choice keeps each way\'s key only where it may walk there; anything else is no choice', () => {
    const cases = [
      [null, {}], ['', {}], ['not json', {}], ['"ArrowUp"', {}], ['[1, 2]', {}], ['{"up": 5}', {}],
      ['{"up": "ArrowUp", "right": "L"}', { up: 'ArrowUp', right: 'l' }],
      ['{"up": "ArrowUp", "down": "ArrowUp"}', { up: 'ArrowUp' }],
      ['{"up": "m", "left": "a", "down": "s", "right": "Escape"}', {}],
      ['{"sideways": "k"}', {}],
    ];
    assert.deepEqual(cases.map(([text]) => [text, walkKeys.parsed(text, TAKEN)]), cases);
  });

  test('each chosen key types the game\'s own letter for its way', () => {
    walkKeys.apply({ up: 'ArrowUp', left: 'j', down: 'ArrowDown', right: 'l' });
    assert.deepEqual(SonarGameKeys.chosenKeys, { ArrowUp: 'w', j: 'a', ArrowDown: 's', l: 'd' });
    walkKeys.apply({});
    assert.deepEqual(SonarGameKeys.chosenKeys, {});
  });
});
