// ESLint over the page, its tests and the benchmarks, run from the top of the
// tree by scripts/lint. Emscripten reads a web/library_*.js file as an ES5
// script of its own, with its {{{ }}} macros expanded first; everything else
// here is a module, for node or the browser.
import js from '@eslint/js';
import globals from 'globals';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import sonar, { libraryKeys } from './lint-rules.mjs';

// import.meta.dirname came in node 20.11; Debian 12's node is 18.20.
const tree = fileURLToPath(new URL('../..', import.meta.url));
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
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: globals.node },
  },
  {
    // A test hands functions to the page to run there, among the page's names.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.browser, ...libraryGlobals, ...PAGE_HOOKS } },
  },
];
