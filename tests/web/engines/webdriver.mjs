// A plain W3C WebDriver client: a driver server of its own on a free port,
// its calls, and the one page interface (engines.mjs) over a session.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';

// W3C WebDriver's key values for the keys the cases press.
const KEYS = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008', ArrowLeft: '\uE012',
               ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', F1: '\uE031', F10: '\uE03A' };
const BUTTONS = { left: 0, middle: 1, right: 2 };

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

// Starts the driver with env added to its environment. Its call(method,
// path, body, timeout) fails with the driver's name, the request and why.
export async function startDriver(name, binary, env = {}) {
  const port = await freePort();
  // A process group of its own, so that closing it ends the browsers it started too.
  const driver = spawn(binary, [`--port=${port}`],
                       { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, ...env }, detached: true });
  const group = (signal) => { try { process.kill(-driver.pid, signal); } catch { /* already gone */ } };
  const atExit = () => group('SIGKILL'); // nor does it outlive these tests
  process.on('exit', atExit);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body, timeout = 120_000) => {
    let response;
    try {
      response = await fetch(base + path, {
        method, headers: { 'Content-Type': 'application/json; charset=utf-8' }, signal: AbortSignal.timeout(timeout),
        body: body === undefined ? undefined : JSON.stringify(body) });
    } catch (error) {
      throw new Error(`${name} ${method} ${path} ${JSON.stringify(body ?? null).slice(0, 200)}: ${error.message}`);
    }
    const { value } = await response.json();
    if (value && value.error) throw new Error(`${name} ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  for (let tries = 0; ; tries++) { // the driver takes a moment to listen
    try { await call('GET', '/status'); break; } catch (error) {
      if (tries > 100) throw new Error(`${name} did not answer on port ${port}: ${error.message}`);
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  return {
    call,
    async close() {
      const exited = driver.exitCode === null && driver.signalCode === null ? once(driver, 'exit') : null;
      group('SIGTERM');
      const stuck = setTimeout(() => group('SIGKILL'), 5000);
      await exited;
      clearTimeout(stuck);
      group('SIGKILL'); // a browser of the driver's that outlived it
      process.off('exit', atExit);
    },
  };
}

// The page interface over a session; problems and close are the adapter's.
export function sessionPage(call, sessionId, { problems, close }) {
  const session = `/session/${sessionId}`;
  const actions = (list) => call('POST', `${session}/actions`, { actions: list });
  const pointer = (steps) => actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }]);
  const keyValue = (k) => KEYS[k] ?? k;
  const moveTo = (x, y) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 });
  return {
    goto: (url) => call('POST', `${session}/url`, { url }),
    reload: () => call('POST', `${session}/refresh`, {}),
    evaluate: (fn, arg) => call('POST', `${session}/execute/sync`,
                                { script: `return (${fn})(arguments[0]);`, args: [arg ?? null] }),
    press: (k) => {
      const keys = k.length > 1 && k.includes('+') ? k.split('+').map(keyValue) : [keyValue(k)];
      return actions([{ type: 'key', id: 'keyboard', actions: [
        ...keys.map((value) => ({ type: 'keyDown', value })),
        ...keys.reverse().map((value) => ({ type: 'keyUp', value }))] }]);
    },
    mouse: {
      move: (x, y) => pointer([moveTo(x, y)]),
      down: (button) => pointer([{ type: 'pointerDown', button: BUTTONS[button] }]),
      up: (button) => pointer([{ type: 'pointerUp', button: BUTTONS[button] }]),
    },
    click: (x, y, button = 'left') => pointer([
      moveTo(x, y), { type: 'pointerDown', button: BUTTONS[button] }, { type: 'pointerUp', button: BUTTONS[button] }]),
    screenshot: async (selector) => {
      const element = await call('POST', `${session}/element`, { using: 'css selector', value: selector });
      const id = element[Object.keys(element)[0]];
      return Buffer.from(await call('GET', `${session}/element/${id}/screenshot`), 'base64');
    },
    problems,
    close,
  };
}
