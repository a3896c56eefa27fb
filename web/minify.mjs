// Shrinks a file of the page for shipping: node web/minify.mjs SOURCE OUTPUT
// A script goes through terser's safe compression, its local names made
// short; its top-level names and every property keep theirs, since the
// page's other scripts, the browser and the tests reach them by name. The
// page loses its indentation and the comments on lines of their own: what
// only its developers read.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

// Debian's terser is a CommonJS package under /usr/share/nodejs, which only
// NODE_PATH points require at.
const terser = () => createRequire(import.meta.url)('terser');

const COMMENT_LINE = /^(<!--.*-->|\/\*.*\*\/|\/\/.*)$/;

export const shrinkPage = (text) =>
  text.split('\n').map((line) => line.trim()).filter((line) => line && !COMMENT_LINE.test(line)).join('\n') + '\n';

export const shrinkScript = async (text) =>
  (await terser().minify(text, { compress: true, mangle: true })).code;

const [source, output] = process.argv.slice(2);
if (source && output) {
  const text = readFileSync(source, 'utf8');
  writeFileSync(output, source.endsWith('.html') ? shrinkPage(text) : await shrinkScript(text));
}
