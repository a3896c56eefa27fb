// A plain W3C WebDriver client: a driver server of its own on a free port,
// its calls, and the one page interface (engines.mjs) over a session.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { request } from 'node:http';
import { createServer } from 'node:net';
import { recordLog, takeStacks } from '../evidence.mjs';

// W3C WebDriver's key values for the keys the cases press.
const KEYS = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008', ArrowLeft: '\uE012',
               ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', End: '\uE010', Home: '\uE011',
               Backspace: '\uE003', Delete: '\uE017', F1: '\uE031', F10: '\uE03A' };
const BUTTONS = { left: 0, middle: 1, right: 2 };

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

// One HTTP exchange, answered within timeout ms or failed as hung: the
// client's own limit, never a library's longer one. Before it fails, the
// stacks of every process the tests started are taken, still hung.
function exchange(url, method, body, timeout) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    let late = false; // an answer that comes while the stacks are taken is past its time all the same
    const outgoing = request(url, { method, agent: false, headers: {
      'Content-Type': 'application/json; charset=utf-8', ...(payload ? { 'Content-Length': Buffer.byteLength(payload) } : {}) } },
    (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => { if (!late) resolve(text); });
      response.on('error', reject);
    });
    const timer = setTimeout(async () => {
      late = true;
      await takeStacks(`no answer to ${method} ${url} within ${timeout / 1000} s`);
      const error = new Error(`no answer within ${timeout / 1000} s`);
      error.hung = true;
      outgoing.destroy(error);
      reject(error);
    }, timeout);
    outgoing.on('error', (error) => { clearTimeout(timer); reject(error); });
    outgoing.on('close', () => clearTimeout(timer));
    outgoing.end(payload);
  });
}

// Starts the driver with env added to its environment. Its call(method,
// path, body, timeout) fails with the driver's name, the request and why;
// an error with .hung set is a call that got no answer in its time.
export async function startDriver(name, binary, env = {}) {
  const port = await freePort();
  // A process group of its own, so that closing it ends the browsers it started too.
  const driver = spawn(binary, [`--port=${port}`],
                       { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env }, detached: true });
  // Its stderr carries its browsers' too.
  recordLog(`${name}-${driver.pid}`, driver.stderr);
  driver.stderr.on('data', (chunk) => process.stderr.write(chunk));
  const group = (signal) => { try { process.kill(-driver.pid, signal); } catch { /* already gone */ } };
  const atExit = () => group('SIGKILL'); // nor does it outlive these tests
  process.on('exit', atExit);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body, timeout = 120_000) => {
    let text;
    try {
      text = await exchange(base + path, method, body, timeout);
    } catch (error) {
      const failure = new Error(`${name} ${method} ${path} ${JSON.stringify(body ?? null).slice(0, 200)}: ${error.message}`);
      failure.hung = error.hung === true;
      throw failure;
    }
    const { value } = JSON.parse(text);
    if (value && value.error) throw new Error(`${name} ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  for (let tries = 0; ; tries++) { // the driver takes a moment to listen
    try { await call('GET', '/status', undefined, 5000); break; } catch (error) {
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
