// How a maze went, decided without a browser: the moves, pings and time
// counted from the frames, the line said and shown at the goal, and the best
// kept for each maze, whatever the storage does. The library files are read
// as Emscripten reads them, through mergeInto.
import assert from 'node:assert/strict';
import { readLibrary } from './library-files.mjs';
import { describe, test } from 'node:test';

const library = readLibrary(['library_sonar_announce.js', 'library_sonar_game_keys.js', 'library_sonar_results.js']);
const results = library.$SonarResults;
globalThis.SonarResults = results; // their functions name them, as in the page
globalThis.SonarAnnounce = library.$SonarAnnounce;
globalThis.SonarGameKeys = library.$SonarGameKeys; // its move keys

// A frame as SonarState reports it: only what a run reads.
const frame = ({ keys = '', refused = '', chosen = [], pings = 0, win = 0, map = 0 } = {}) =>
  ({ keys, refused, chosen, pingsStarted: pings, win, map, mazeName: `Map ${map + 1}` });
// Plays frames at the times given (ms), from a maze's start; returns the run.
const play = (frames) => frames.reduce((run, [at, f]) => results.next(run, frame(f), at), results.newRun());

describe('a run counts the moves that moved, the pings started and the time from the first key', () => {
  for (const [what, frames, expected] of [
    ['every move key that moved, either case', [[0, { keys: 'wasd' }], [10, { keys: 'WD' }]], { moves: 6 }],
    ['a move a wall refused is no move', [[0, { keys: 'ddd', refused: 'd' }], [10, { keys: 'w', refused: 'w' }]], { moves: 2 }],
    ['the space bar, G and M are no moves', [[0, { keys: ' gGmM' }]], { moves: 0 }],
    ['pings, a bump\'s among them', [[0, { keys: ' ', pings: 1 }], [10, { keys: 'a', refused: 'a', pings: 1 }]], { pings: 2, moves: 0 }],
    ['frames with no key leave the clock unstarted', [[0, {}], [500, { pings: 0 }]], { began: null }],
    ['the clock starts at the first key', [[0, {}], [700, { keys: 'g' }], [900, { keys: 's' }]], { began: 700 }],
    ['a maze chosen starts again, counting from the frame after the choice',
      [[0, { keys: 'sss', pings: 2 }], [300, { keys: 'd', chosen: ['Map 2'], pings: 1 }]], { moves: 0, pings: 0, began: null, done: false }],
    ['counted again after the choice', [[0, { keys: 'sss' }], [300, { chosen: ['Map 1'] }], [400, { keys: 'ss' }]], { moves: 2, began: 400 }],
    ['the goal ends the run with its own frame\'s move', [[0, { keys: 'ss' }], [10, { keys: 'd', win: 1 }]], { moves: 3, done: true }],
    ['after the goal nothing more is counted', [[0, { keys: 'd', win: 1 }], [10, { keys: 'ad', win: 1, pings: 1 }]], { moves: 1, pings: 0, done: true }],
  ]) {
    test(what, () => {
      const run = play(frames);
      for (const [name, value] of Object.entries(expected)) assert.equal(run[name], value, `${name} after ${JSON.stringify(frames)}`);
    });
  }
});

describe('the line says the maze, the moves, pings and time, and the best', () => {
  const line = (moves, pings, seconds, kept) => results.line('Map 1', { moves, pings }, seconds, kept);
  const NEW = { isNew: true };
  for (const [what, said, expected] of [
    ['a new best', line(212, 40, 65, NEW), 'Map 1 in 212 moves, 40 pings, 1 minute 5 seconds. New best'],
    ['the best kept, when not beaten', line(230, 3, 125, { isNew: false, best: { moves: 212, seconds: 58 } }),
      'Map 1 in 230 moves, 3 pings, 2 minutes 5 seconds. Best: 212 moves, 58 seconds'],
    ['one of each, singular', line(1, 1, 61, { isNew: false, best: { moves: 1, seconds: 1 } }),
      'Map 1 in 1 move, 1 ping, 1 minute 1 second. Best: 1 move, 1 second'],
    ['none, plural', line(0, 0, 0, NEW), 'Map 1 in 0 moves, 0 pings, 0 seconds. New best'],
    ['whole minutes say no seconds', line(5, 2, 120, NEW), 'Map 1 in 5 moves, 2 pings, 2 minutes. New best'],
    ['an hour and more stays in minutes', line(5, 2, 3725, NEW), 'Map 1 in 5 moves, 2 pings, 62 minutes 5 seconds. New best'],
  ]) {
    test(what, () => assert.equal(said, expected));
  }

  test('the time is rounded to whole seconds, from the first key; no key at all is no time', () => {
    assert.equal(results.seconds({ began: 1000 }, 2499), 1);
    assert.equal(results.seconds({ began: 1000 }, 2500), 2);
    assert.equal(results.seconds({ began: null }, 9000), 0);
  });
});

// A storage as localStorage is, or as a private mode's that refuses.
function storage(kept = {}, { refuses = false, full = false } = {}) {
  return {
    kept,
    getItem(key) { if (refuses) throw new Error('SecurityError'); return key in kept ? kept[key] : null; },
    setItem(key, value) { if (refuses || full) throw new Error('QuotaExceededError'); kept[key] = String(value); },
  };
}

describe('the best for each maze: fewest moves, then less time; kept on the device', () => {
  const KEY = 'sonar-maze-best-1';
  const best = (moves, seconds) => JSON.stringify({ moves, seconds });
  for (const [what, kept, result, expected] of [
    ['the first run is the best', {}, [212, 65], { isNew: true, best: [212, 65], kept: best(212, 65) }],
    ['fewer moves beat more time', { [KEY]: best(220, 30) }, [212, 65], { isNew: true, best: [212, 65], kept: best(212, 65) }],
    ['as many moves in less time', { [KEY]: best(212, 65) }, [212, 60], { isNew: true, best: [212, 60], kept: best(212, 60) }],
    ['more moves do not, however quick', { [KEY]: best(212, 65) }, [213, 10], { isNew: false, best: [212, 65], kept: best(212, 65) }],
    ['a tie is not a new best', { [KEY]: best(212, 65) }, [212, 65], { isNew: false, best: [212, 65], kept: best(212, 65) }],
    ['something else kept there is no best', { [KEY]: 'on' }, [300, 99], { isNew: true, best: [300, 99], kept: best(300, 99) }],
    ['each maze its own: maze 2\'s best leaves maze 1 alone', { 'sonar-maze-best-2': best(5, 1) }, [212, 65],
      { isNew: true, best: [212, 65], kept: best(212, 65) }],
  ]) {
    test(what, () => {
      const store = storage({ ...kept });
      const got = results.record(store, {}, 0, { moves: result[0], seconds: result[1] });
      assert.deepEqual([got.isNew, got.best.moves, got.best.seconds], [expected.isNew, ...expected.best]);
      assert.equal(store.kept[KEY], expected.kept, 'what the storage keeps');
    });
  }

  for (const [what, store] of [['refuses', storage({}, { refuses: true })], ['is full', storage({}, { full: true })],
                               ['is missing', null]]) {
    test(`a storage that ${what} keeps the best for the visit, and never throws`, () => {
      const remembered = {};
      assert.equal(results.record(store, remembered, 1, { moves: 262, seconds: 80 }).isNew, true);
      const again = results.record(store, remembered, 1, { moves: 270, seconds: 70 });
      assert.deepEqual([again.isNew, again.best], [false, { moves: 262, seconds: 80 }], 'the visit\'s best, remembered');
    });
  }

  test('a storage that reads but will not write: the visit\'s better best wins over the one kept', () => {
    const remembered = {};
    const store = storage({ [KEY]: best(250, 90) }, { full: true });
    results.record(store, remembered, 0, { moves: 230, seconds: 70 });
    assert.deepEqual(results.record(store, remembered, 0, { moves: 240, seconds: 60 }).best, { moves: 230, seconds: 70 });
  });
});

describe('on the page: said and shown once a run, at the goal', () => {
  test('the goal\'s frame says the line once and shows it; the next maze chosen says its own', () => {
    const said = [], shown = { hidden: true, textContent: '' };
    let now = 0;
    Object.assign(globalThis, {
      document: { getElementById: (id) => (id === 'results' ? shown : null) },
      window: { get localStorage() { throw new Error('SecurityError'); } }, // a private mode refuses even the look
      performance: { now: () => now },
    });
    SonarAnnounce.say = (text) => said.push(text);
    results.run = results.newRun();
    results.remembered = {};
    const at = (ms, f) => { now = ms; results.afterFrame(frame(f)); };
    at(0, {});
    at(2000, { keys: 's' });
    at(3000, { keys: 'd', win: 1 });
    at(3100, { keys: 'a', win: 1 });
    assert.deepEqual(said, ['Map 1 in 2 moves, 0 pings, 1 second. New best']);
    assert.deepEqual(shown, { hidden: false, textContent: said[0] });
    at(4000, { chosen: ['Map 2'], map: 1 });
    at(5000, { keys: 'dd', map: 1 });
    at(9000, { keys: 's', win: 1, map: 1 });
    assert.deepEqual(said.slice(1), ['Map 2 in 3 moves, 0 pings, 4 seconds. New best']);
    at(9500, { chosen: ['Map 1'] });
    at(10000, { keys: 'sss', win: 1 });
    assert.deepEqual(said.slice(2), ['Map 1 in 3 moves, 0 pings, 0 seconds. Best: 2 moves, 1 second'],
      'the best of this visit, with no storage');
  });
});
