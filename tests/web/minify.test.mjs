// What the build's shrinking of the page keeps: every line a player's
// browser reads, and in a script the names the page, the browser and the
// tests reach, while the script still does what it did.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { shrinkPage, shrinkScript } from '../../web/minify.mjs';

describe('the page loses its indentation and its comment lines, nothing it shows', () => {
  for (const [what, page, shrunk] of [
    ['indentation and blank lines', '<main>\n\n  <p id="keys">W A S D walk,\n    space pings</p>\n</main>\n',
      '<main>\n<p id="keys">W A S D walk,\nspace pings</p>\n</main>\n'],
    ['a comment line of the markup, of the style and of the script', '<style>\n  /* why */\n  p { margin: 0; }\n</style>\n' +
      '<!-- why -->\n<script>\n  // why\n  var a = 1;\n</script>\n', '<style>\np { margin: 0; }\n</style>\n<script>\nvar a = 1;\n</script>\n'],
    ['a comment after what it explains, kept with it', 'p { margin: 0; } /* why */\n', 'p { margin: 0; } /* why */\n'],
    ['a line that only starts as a comment', '<!-- a --> <p>seen</p>\n/* a */ p { margin: 0; }\n',
      '<!-- a --> <p>seen</p>\n/* a */ p { margin: 0; }\n'],
  ]) {
    test(what, () => assert.equal(shrinkPage(page), shrunk));
  }
});

// A library object, an exported function and the Module's properties, as
// the emitted script holds them.
const SCRIPT = `var SonarCounter = {
  pingsStarted: 0,
  startPings: function(longStepName) {
    var runningTotal = SonarCounter.pingsStarted + longStepName; SonarCounter.pingsStarted = runningTotal; return runningTotal;
  },
};
function _gameWin() { return SonarCounter.startPings(2) > 3 ? 1 : 0; }
Module.ctx = 'context'; Module['_gameWin'] = _gameWin;`;

const run = (script) => new Function('Module', `${script}\nreturn [SonarCounter, _gameWin];`);

test('a script keeps its top-level names and its properties, and its locals are shortened', async () => {
  const shrunk = await shrinkScript(SCRIPT);
  for (const name of ['SonarCounter', '_gameWin', 'pingsStarted', 'startPings', 'ctx'])
    assert.match(shrunk, new RegExp(`\\b${name}\\b`), `${name} is reached by name, and must keep it: ${shrunk}`);
  for (const name of ['longStepName', 'runningTotal'])
    assert.doesNotMatch(shrunk, new RegExp(name), `the local ${name} is left long: ${shrunk}`);
  assert.ok(shrunk.length < SCRIPT.length * 0.8, `${shrunk.length} bytes of ${SCRIPT.length}: hardly shrunk`);
});

test('a shrunk script does what it did', async () => {
  const module = {};
  const [counter, win] = run(await shrinkScript(SCRIPT))(module);
  assert.deepEqual([win(), win(), counter.pingsStarted], [0, 1, 4]);
  assert.deepEqual(module, { ctx: 'context', _gameWin: win });
});
