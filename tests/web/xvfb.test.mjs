// The X server the browser tests start for Firefox and WebKit takes every
// client, one straight after another, as a new browser comes when the last
// one closes.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { test } from 'node:test';
import { startXvfb } from './engines/xvfb.mjs';

// Opens an X connection and closes it at once: whether the server accepted it.
const accepted = (display) => new Promise((resolve) => {
  const socket = connect(`/tmp/.X11-unix/X${display.slice(1)}`);
  let success = false;
  // The connection's set-up: little-endian, protocol 11.0, no authorisation.
  socket.on('connect', () => socket.write(Buffer.from([0x6c, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0])));
  socket.once('data', (reply) => { success = reply[0] === 1; socket.destroy(); });
  socket.on('error', () => {});
  socket.on('close', () => resolve(success));
});

test('a client that connects as the last one leaves is accepted, three hundred times over', async () => {
  const server = await startXvfb();
  try {
    let refused = 0;
    for (let i = 0; i < 300; i++) if (!await accepted(server.display)) refused++;
    assert.equal(refused, 0, `${refused} of 300 clients, each connecting as the one before left, were dropped`);
  } finally {
    await server.close();
  }
});
