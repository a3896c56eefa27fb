// The W3C client's own limits, against a driver that answers its status and
// nothing else: a call that gets no answer fails in the client's own time as
// hung, and what the case keeps holds the driver's stderr and every
// process's stacks, taken while the call still waited.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startDriver } from './engines/webdriver.mjs';
import { beginTry, keepEvidence } from './evidence.mjs';

const SILENT_DRIVER = `#!${process.execPath}
const port = Number(process.argv.find((a) => a.startsWith('--port=')).slice(7));
require('node:http').createServer((request, response) => {
  if (request.url === '/status') response.end(JSON.stringify({ value: { ready: true } }));
}).listen(port, '127.0.0.1', () => console.error('the silent driver listens'));
`;

test('a call the driver never answers fails at the client\'s own limit, as hung, with its stderr and stacks kept', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'sonar-webdriver-'));
  process.env.SONAR_BROWSER_ARTEFACTS = folder;
  writeFileSync(join(folder, 'silent-driver'), SILENT_DRIVER);
  chmodSync(join(folder, 'silent-driver'), 0o755);
  beginTry('a call that hangs', 1);
  const driver = await startDriver('the silent driver', join(folder, 'silent-driver'));
  try {
    const error = await driver.call('POST', '/session', { capabilities: {} }, 2000).then(() => null, (e) => e);
    assert.ok(error, 'the call failed');
    assert.equal(error.hung, true, `the failure is told as hung: ${error.message}`);
    assert.match(error.message, /^the silent driver POST \/session \{"capabilities":\{\}\}: no answer within 2 s$/);
    const files = keepEvidence('failed');
    const kept = (suffix) => readFileSync(files.find((file) => file.endsWith(suffix)) ?? assert.fail(`no ${suffix} in ${files}`), 'utf8');
    assert.match(kept('logs.txt'), /the silent driver listens/, 'the driver\'s stderr is kept');
    assert.match(kept('stacks.txt'), /^no answer to POST http:\/\/127\.0\.0\.1:\d+\/session within 2 s/, 'the stacks say why');
    assert.match(kept('stacks.txt'), /=== silent-driver \(pid \d+\)\n[^]*Thread 1 /, 'the driver\'s threads\' stacks are kept');
  } finally {
    await driver.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
