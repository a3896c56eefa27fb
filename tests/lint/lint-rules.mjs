// The tree's own ESLint plugin: the source Emscripten reads made plain
// JavaScript, and the library files' rule that no two name the same key.
import * as espree from 'espree';
import { readFileSync } from 'node:fs';
import { relative } from 'node:path';

// Same length on the same line, so every message keeps its column: a
// {{{ makeDynCall(...) }}} macro becomes a call's callee, a CMake @NAME@ a number.
export function plainSource(text) {
  return text.replace(/\{\{\{.*?\}\}\}/g, (macro) => 'dynCall'.padEnd(macro.length))
    .replace(/@[A-Z_]+@/g, (name) => '0'.padEnd(name.length));
}

// The keys of every object a file hands to mergeInto(LibraryManager.library, ...),
// with the node that names each.
function mergedKeys(program) {
  const objects = new Map();
  const merged = [];
  for (const statement of program.body) {
    if (statement.type === 'VariableDeclaration')
      for (const d of statement.declarations)
        if (d.init && d.init.type === 'ObjectExpression') objects.set(d.id.name, d.init);
    const call = statement.type === 'ExpressionStatement' && statement.expression;
    if (call && call.type === 'CallExpression' && call.callee.name === 'mergeInto' && call.arguments[1]) {
      const given = call.arguments[1];
      merged.push(given.type === 'Identifier' ? objects.get(given.name) : given);
    }
  }
  return merged.filter((o) => o && o.type === 'ObjectExpression').flatMap((o) => o.properties)
    .filter((p) => p.type === 'Property')
    .map((p) => ({ key: p.key.type === 'Identifier' ? p.key.name : String(p.key.value), node: p.key }));
}

// A file that does not parse has no keys here: its own lint says why.
const parsed = new Map();
function keysOfFile(file) {
  if (!parsed.has(file)) {
    let keys = [];
    try {
      keys = mergedKeys(espree.parse(plainSource(readFileSync(file, 'utf8')), { ecmaVersion: 5 })).map((k) => k.key);
    } catch (error) {
      if (!(error instanceof SyntaxError)) throw error;
    }
    parsed.set(file, keys);
  }
  return parsed.get(file);
}

export const libraryKeys = keysOfFile;

// mergeInto is Object.assign: a key a later file names again replaces the
// earlier file's whole, its __deps with it, and nothing says so.
const ownLibraryKeys = {
  meta: {
    type: 'problem',
    docs: { description: "a library file names no key another library file defines" },
    schema: [{ type: 'object', properties: { libraries: { type: 'array', items: { type: 'string' } } } }],
    messages: {
      taken: "'{{key}}' is also a key of {{other}}: mergeInto keeps only the last file's, whole",
    },
  },
  create(context) {
    const others = (context.options[0]?.libraries ?? []).filter((file) => file !== context.physicalFilename);
    return {
      Program(program) {
        for (const { key, node } of mergedKeys(program)) {
          const other = others.find((file) => keysOfFile(file).includes(key));
          if (other) context.report({ node, messageId: 'taken', data: { key, other: relative(context.cwd, other) } });
        }
      },
    };
  },
};

export default {
  meta: { name: 'sonar' },
  processors: {
    emscripten: {
      preprocess: (text) => [plainSource(text)],
      postprocess: (messages) => messages.flat(),
    },
  },
  rules: { 'own-library-keys': ownLibraryKeys },
};
