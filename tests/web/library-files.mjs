// The page's library files read as Emscripten reads them, through mergeInto
// (in Debian's Emscripten 3.1.6, Object.assign): the objects they define, by
// name. The macros Emscripten expands stand only inside functions, where
// they need no more than to parse.
import { readFileSync } from 'node:fs';

export function readLibrary(files) {
  const library = {};
  for (const file of files) {
    const text = readFileSync(new URL(`../../web/${file}`, import.meta.url), 'utf8').replace(/\{\{\{[^}]*\}\}\}/g, '(function() {})');
    new Function('mergeInto', 'LibraryManager', text)((into, from) => Object.assign(into, from), { library });
  }
  return library;
}
