// An X server of an engine's own, for the browsers that need a display.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { recordLog } from '../evidence.mjs';

// Xvfb picks a free display number itself and reports it on fd 3. Without
// -noreset it starts afresh whenever its last client leaves, and drops a
// client that connects meanwhile: a MiniBrowser starting as the last one
// closes fails "cannot open display", and WebKitWebDriver, never told, waits
// on it for ever.
export async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2048x1536x24', '-nolisten', 'tcp', '-noreset'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  recordLog(`Xvfb-${server.pid}`, server.stderr);
  let number = '';
  for await (const chunk of server.stdio[3]) {
    number += chunk.toString();
    if (number.includes('\n')) break;
  }
  if (!/^\d+\n/.test(number)) throw new Error('Xvfb did not start (is the xvfb package installed?)');
  process.env.DISPLAY = `:${number.trim()}`;
  return { display: process.env.DISPLAY, close: async () => { server.kill(); await once(server, 'exit'); } };
}
