// The Sounds list's entries, without a browser: each says what the README's
// "Play by ear" table says of its sound, and each echo's made-up place is
// where its words put it, near ones heard at full level and far ones softer.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { soundDesign as design, soundsList as list } from './sound-reading.mjs';

// The README's table of what you hear and what it means, its rows as [heard, meaning], code marks taken off.
const README = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
const section = README.slice(README.indexOf('## Play by ear'), README.indexOf('\n## ', README.indexOf('## Play by ear') + 1));
const rows = section.split('\n').filter((line) => /^\| [^-]/.test(line)).slice(1)
  .map((line) => line.split('|').slice(1, 3).map((cell) => cell.trim().replace(/`/g, '')));

const SIDES = ['left', 'right', 'above', 'below']; // the design's order of sides
const SIDE_WORDS = { left: 'on the left', right: 'on the right', above: 'higher', below: 'lower' };
const levelOf = ([dx, dy]) => {
  const voice = design.voiceOf(design.addEcho(dx, dy, design.clearSums({})), {});
  return Math.hypot(voice.left, voice.right);
};
const echoes = list.ENTRIES.filter(([sound]) => sound === 'echo');

describe('the Sounds list', () => {
  test('each sound but the echoes is worded as the README\'s table words it, what is heard and what it means', () => {
    const unlike = list.ENTRIES.filter(([sound]) => sound !== 'echo').flatMap(([sound, heard, meaning]) => {
      const row = rows.find(([h]) => h.toLowerCase() === heard.toLowerCase());
      if (!row) return [`${sound}: no row of the README's table hears "${heard}" (its rows: ${rows.map(([h]) => h).join('; ')})`];
      return row[1] === meaning ? [] : [`${sound}: "${meaning}", where the README says "${row[1]}"`];
    });
    assert.deepEqual(unlike, []);
  });

  test('every side has an echo near and one far; each lies on the side its words name, near at full level, far at half or less', () => {
    const wrong = [];
    for (const side of SIDES) {
      for (const [reach, holds] of [['near', (level) => level === 1], ['far', (level) => level <= 0.5]]) {
        const named = echoes.filter(([, heard]) => heard.includes(SIDE_WORDS[side]) && heard.endsWith(`, ${reach}`));
        if (named.length !== 1) { wrong.push(`${named.length} echoes named ${SIDE_WORDS[side]}, ${reach}`); continue; }
        const [, heard, , place] = named[0];
        const lies = SIDES[design.sideOf(place[0], place[1])], level = levelOf(place);
        if (lies !== side) wrong.push(`"${heard}" is placed at (${place}), which lies ${lies}`);
        if (!holds(level)) wrong.push(`"${heard}" is placed at (${place}), heard at level ${level.toFixed(2)}`);
      }
    }
    assert.deepEqual(wrong, []);
  });
});
