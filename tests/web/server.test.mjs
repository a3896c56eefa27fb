// make serve's server against hostile requests, sent byte for byte: it answers
// each with the right refusal, never serves a file from outside its folder,
// stays up, and then still serves the page, which plays.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { serve } from '../../web/serve.mjs';
import { openGame } from './game-page.mjs';
import { assertSamePixels } from './pictures.mjs';
import { desktop } from './scenes.mjs';
import { openEngine } from './engines.mjs';
import { siteFolder } from './serve-site.mjs';

const SECRET = 'the secret beside the folder';
let root, server, port;

before(async () => {
  root = mkdtempSync(join(tmpdir(), 'sonar-serve-'));
  cpSync(siteFolder(), join(root, 'site'), { recursive: true });
  writeFileSync(join(root, 'secret.txt'), SECRET);
  server = await serve(join(root, 'site'), 0);
  port = server.address().port;
});
after(() => {
  server?.close();
  rmSync(root, { recursive: true, force: true });
});

// Sends the bytes as they are and returns the status and what came back.
function send(bytes) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(5000, () => { socket.destroy(); fail(new Error(`no answer to ${JSON.stringify(bytes)}`)); });
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', fail);
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      done({ status: Number(text.match(/^HTTP\/1\.1 (\d{3})/)?.[1] ?? 0), text });
    });
    socket.write(bytes); // not end(): a half-closed socket may be dropped before the answer
  });
}
const request = (line) => send(`${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

// [what is sent, the status it must get]
const HOSTILE = [
  ['GET /% HTTP/1.1', 400],                          // a malformed escape
  ['GET /%E0%A4%A HTTP/1.1', 400],                   // a cut-off UTF-8 escape
  ['GET /../secret.txt HTTP/1.1', 400],
  ['GET /test/../../secret.txt HTTP/1.1', 400],
  ['GET /%2e%2e/secret.txt HTTP/1.1', 400],          // encoded dots
  ['GET /%2E%2E%2Fsecret.txt HTTP/1.1', 400],        // encoded dots and slash
  ['GET /..%2f..%2fsecret.txt HTTP/1.1', 400],
  ['GET /..%5csecret.txt HTTP/1.1', 400],            // an encoded backslash
  ['GET /..\\secret.txt HTTP/1.1', 400],             // a backslash as it is
  ['GET /index.html%00.txt HTTP/1.1', 400],          // NUL
  ['GET http://127.0.0.1/../secret.txt HTTP/1.1', 400], // an absolute URL
  ['GET //secret.txt HTTP/1.1', 400],
  ['GET * HTTP/1.1', 400],
  ['GET /./index.html HTTP/1.1', 400],
  ['POST / HTTP/1.1', 405],
  ['PUT /index.html HTTP/1.1', 405],
  ['DELETE /index.html HTTP/1.1', 405],
  ['OPTIONS / HTTP/1.1', 405],
  ['GET /no-such-file HTTP/1.1', 404],
  ['GET /test HTTP/1.1', 404],                       // a folder is not a file
];

test('every hostile request gets its refusal, and nothing outside the folder is ever served', async () => {
  for (const [line, status] of HOSTILE) {
    const answer = await request(line);
    assert.equal(answer.status, status, `${JSON.stringify(line)} got ${answer.status}, not ${status}`);
    assert.ok(!answer.text.includes(SECRET), `${JSON.stringify(line)} served the file outside the folder`);
  }
  for (const bytes of ['garbage\r\n\r\n', 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n', '\0\0\0\r\n\r\n']) {
    const answer = await send(bytes);
    assert.equal(answer.status, 400, `${JSON.stringify(bytes)} got ${answer.status}, not 400`);
  }
});

test('after them the server still serves the page, and HEAD gives the headers alone', async () => {
  const page = await request('GET / HTTP/1.1');
  assert.equal(page.status, 200);
  assert.match(page.text, /Content-Type: text\/html/);
  const head = await request('HEAD /sonar-maze.wasm HTTP/1.1');
  assert.equal(head.status, 200);
  assert.match(head.text, /Content-Type: application\/wasm/);
  assert.ok(head.text.endsWith('\r\n\r\n'), 'no body after the headers of a HEAD');
});

test('and the page served after them plays: its first frame is the desktop\'s', async () => {
  const engine = await openEngine('chromium');
  try {
    const page = await engine.newPage();
    const first = await openGame(page, `http://127.0.0.1:${port}/`);
    assertSamePixels(first, desktop('maze1-start'), 'first frame from the same server');
    assert.deepEqual(await page.problems(), []);
    await page.close();
  } finally {
    await engine.close();
  }
});
