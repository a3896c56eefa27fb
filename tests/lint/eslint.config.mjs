// ESLint over the page, its tests, the benchmarks and the scripts written in
// JavaScript, run from the top of the tree by scripts/lint. Emscripten reads a
// web/library_*.js file as an ES5 script of its own, with its {{{ }}} macros
// expanded first; everything else here is a module, for node or the browser.
import js from '@eslint/js';
import node from 'eslint-plugin-n';
import globals from 'globals';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import sonar, { libraryKeys } from './lint-rules.mjs';

// From this file's own URL: Debian 12's node, 18.20, gives import.meta no folder name.
const tree = fileURLToPath(new URL('../..', import.meta.url));
// The range of node the tree runs on is written once, in the browser tests'
// package.json; every module is held to it, whatever package.json is nearer.
const NODE_RANGE = JSON.parse(readFileSync(join(tree, 'tests/web/package.json'), 'utf8')).engines.node;
// Experimental still in node 18.20, and tried there: the test runner, fetch
// and fs.cpSync.
const NODE_EXPERIMENTAL = ['test', 'test.describe', 'fetch', 'fs.cpSync'];
// Browser names that node 20 lacks as well, so a test can only read them in
// the page it hands a function to.
const PAGE_ONLY = ['navigator', 'localStorage', 'Storage'];
const LIBRARY_DIRS = ['web', 'tests/hooks'];
const LIBRARIES = LIBRARY_DIRS.flatMap((dir) =>
  readdirSync(join(tree, dir)).filter((name) => /^library_.*\.js$/.test(name)).map((name) => `${dir}/${name}`));

// What Emscripten's runtime and its own libraries give a library file.
// dynCall stands where a {{{ makeDynCall }}} macro was.
const EMSCRIPTEN = ['mergeInto', 'LibraryManager', 'Module', 'Browser', 'GLUT', 'GL', 'GLctx', 'HEAP32', 'HEAPF32',
  'HEAPU8', 'UTF8ToString', 'dynCall'];
// A library's objects ($Name) become the emitted script's globals, and its
// functions the C names with an underscore.
const libraryGlobals = Object.fromEntries([
  ...EMSCRIPTEN,
  ...LIBRARIES.flatMap((file) => libraryKeys(join(tree, file)).filter((key) => !key.includes('__'))
    .map((key) => (key.startsWith('$') ? key.slice(1) : `_${key}`))),
].map((name) => [name, 'readonly']));

// What the test and bench pages' hooks, and the cases themselves, put on the
// page's window; the canvas is there by its id, axe-core once injected.
const PAGE_HOOKS = Object.fromEntries(['sonarTest', 'sonarAudio', 'sonarConsole', 'canvas', 'axe',
  'contextLoss', 'testPad', 'testStick']
  .map((name) => [name, 'readonly']));

// The page's node-only cases, which make check runs, and the modules they import.
const NODE_ALONE = ['sound-design.test', 'speech.test', 'results.test', 'sounds-table.test', 'settings-table.test', 'sound-reading', 'goal-line', 'player-map', 'library-files', 'library-values.test'];

export default [
  { ignores: ['**/node_modules/', 'build/'] },
  js.configs.recommended,
  {
    rules: {
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
    },
  },
  {
    files: LIBRARIES,
    plugins: { sonar },
    processor: 'sonar/emscripten',
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      // ES5's syntax, and the browsers' built-ins (a typed array, a Map made at start).
      globals: { ...globals.builtin, ...globals.browser, ...libraryGlobals },
    },
    rules: {
      'sonar/own-library-keys': ['error', { libraries: LIBRARIES.map((file) => join(tree, file)) }],
      // The library object is read by Emscripten, not by anything in the file.
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none', varsIgnorePattern: '^Library' }],
    },
  },
  {
    files: ['web/layout.js', 'tests/hooks/console-record.js', 'tests/hooks/audio-tap.js'],
    languageOptions: { ecmaVersion: 5, sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['web/service-worker.js'],
    plugins: { sonar },
    processor: 'sonar/emscripten',
    languageOptions: { ecmaVersion: 5, sourceType: 'script', globals: { ...globals.builtin, ...globals.serviceworker } },
  },
  {
    files: ['**/*.mjs'],
    plugins: { n: node },
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: globals.node },
    settings: { n: { version: NODE_RANGE } },
    rules: {
      'n/no-unsupported-features/node-builtins': ['error', { ignores: NODE_EXPERIMENTAL }],
      'n/no-unsupported-features/es-syntax': 'error',
    },
  },
  {
    // A test hands functions to the page to run there, among the page's names.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.browser, ...libraryGlobals, ...PAGE_HOOKS } },
    rules: {
      'n/no-unsupported-features/node-builtins': ['error', { ignores: [...NODE_EXPERIMENTAL, ...PAGE_ONLY] }],
    },
  },
  {
    // make check runs the page's node-only cases with node alone, before any
    // npm package is installed: they import node's own modules and one another.
    files: NODE_ALONE.map((name) => `tests/web/${name}.mjs`),
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ regex: `^(?!node:|\\./(${NODE_ALONE.join('|')})\\.mjs$)`,
        message: 'make check runs this file with node alone, without the browser tests\' npm packages' }] }],
    },
  },
];
