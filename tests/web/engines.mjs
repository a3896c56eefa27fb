// The three browser engines the page is played in, each driven through
// Debian's own browser, behind one small interface so that every case runs
// alike in all of them:
// - chromium: Debian's chromium through Playwright;
// - firefox: Debian's firefox-esr through puppeteer-core over WebDriver BiDi
//   (headful under Xvfb: headless Firefox has no WebGL here);
// - webkit: WebKitGTK's MiniBrowser through Debian's WebKitWebDriver, spoken
//   to in plain W3C WebDriver.
// None of them downloads a browser.
//
// A page: goto(url), reload(), evaluate(fn, arg), press(key), mouse.move(x, y),
// mouse.down(button), mouse.up(button), click(x, y, button), screenshot(selector)
// as a PNG, problems() (console warnings and errors, where the driver can see
// them), close(). Keys are named as in KeyboardEvent.key, with ' ' for the
// space bar and 'Shift+Q' for a chord; buttons are 'left', 'middle', 'right'.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from './node_modules/playwright/index.mjs';
import puppeteer from './node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import { chromiumLaunchOptions } from './chromium.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// A page's options: viewport {width, height}, deviceScaleFactor, webgl
// (false turns it off). The engine's: audio, an audio server to play into.
export async function openEngine(name, { audio = false } = {}) {
  if (!ENGINES.includes(name)) throw new Error(`no engine "${name}": one of ${ENGINES.join(', ')}`);
  if (name === 'chromium') return openChromium(); // headless, it plays into a fake device of its own
  // Firefox has WebGL only with a display, and MiniBrowser needs one: an
  // Xvfb of the engine's own, which picks a free display number itself.
  const display = await startXvfb();
  // They play sound only into an audio server: one of the tests' own, with no sound card.
  const server = audio ? await startAudioServer() : null;
  const env = server?.env ?? {};
  const engine = await (name === 'firefox' ? openFirefox(env) : openWebKit(env));
  const closeEngine = engine.close;
  return Object.assign(engine, { close: async () => { await closeEngine(); await server?.close(); await display.close(); } });
}

// PulseAudio with a null sink, in a runtime folder of its own that the
// browsers and their drivers are given.
async function startAudioServer() {
  const folder = mkdtempSync(join(tmpdir(), 'sonar-audio-'));
  // A short buffer, as a sound card's: with a long one WebKit renders far ahead of time, in bursts.
  const env = { XDG_RUNTIME_DIR: folder, PULSE_LATENCY_MSEC: '20' };
  const server = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '-n',
    '--load=module-null-sink sink_name=null', '--load=module-native-protocol-unix'],
  { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  const socket = join(folder, 'pulse', 'native');
  for (let tries = 0; !existsSync(socket); tries++) {
    if (tries > 200 || server.exitCode !== null)
      throw new Error(`PulseAudio did not start (is the pulseaudio package installed?): ${log.slice(-500)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
  return {
    env,
    close: async () => {
      if (server.exitCode === null) { server.kill(); await once(server, 'exit'); }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2048x1536x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let number = '';
  for await (const chunk of server.stdio[3]) {
    number += chunk.toString();
    if (number.includes('\n')) break;
  }
  if (!/^\d+\n/.test(number)) throw new Error('Xvfb did not start (is the xvfb package installed?)');
  process.env.DISPLAY = `:${number.trim()}`;
  return { close: async () => { server.kill(); await once(server, 'exit'); } };
}

const VIEWPORT = { width: 800, height: 600 };

// Chromium's own note when a test reads the drawing buffer back; not the page's.
const readbackNote = (text) => /GL Driver Message \(OpenGL, Performance, .*\): GPU stall due to ReadPixels/.test(text);

// The console's warnings and errors, and uncaught errors, of a Playwright or puppeteer page.
export function consoleRecorder(page) {
  const problems = [];
  page.on('console', (message) => {
    if ((message.type() === 'error' || message.type() === 'warning' || message.type() === 'warn') && !readbackNote(message.text()))
      problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  return problems;
}

async function openChromium() {
  const browsers = new Map(); // one browser per set of launch arguments
  const launch = async (webgl) => {
    if (!browsers.has(webgl)) {
      const args = webgl ? chromiumLaunchOptions.args : [...chromiumLaunchOptions.args, '--disable-webgl'];
      browsers.set(webgl, await chromium.launch({ ...chromiumLaunchOptions, args }));
    }
    return browsers.get(webgl);
  };
  const version = (await launch(true)).version();
  return {
    name: 'chromium',
    version: `Chromium ${version}`,
    async newPage(options = {}) {
      const context = await (await launch(options.webgl !== false)).newContext({
        viewport: options.viewport ?? VIEWPORT, deviceScaleFactor: options.deviceScaleFactor ?? 1 });
      const page = await context.newPage();
      const problems = consoleRecorder(page);
      const key = (k) => (k === ' ' ? 'Space' : k);
      return {
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (k) => page.keyboard.press(key(k)),
        mouse: {
          move: (x, y) => page.mouse.move(x, y),
          down: (button) => page.mouse.down({ button }),
          up: (button) => page.mouse.up({ button }),
        },
        click: (x, y, button = 'left') => page.mouse.click(x, y, { button }),
        screenshot: (selector) => page.locator(selector).screenshot(),
        problems: async () => problems,
        close: () => context.close(),
      };
    },
    async close() { for (const browser of browsers.values()) await browser.close(); },
  };
}

async function openFirefox(env) {
  const launch = (webgl) => puppeteer.launch({
    browser: 'firefox', executablePath: process.env.SONAR_FIREFOX ?? '/usr/bin/firefox-esr', headless: false,
    env: { ...process.env, ...env },
    // No calls home, which a closed network refuses.
    extraPrefsFirefox: { 'webgl.disabled': !webgl, 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
                         'datareporting.policy.dataSubmissionEnabled': false },
  });
  let browser = await launch(true);
  const version = await browser.version();
  return {
    name: 'firefox',
    version: version.replace(/^firefox\//, 'Firefox ESR '),
    async newPage(options = {}) {
      // A browser of its own for a page without WebGL, closed with the page.
      const owner = options.webgl === false ? await launch(false) : browser;
      const page = await owner.newPage();
      await page.setViewport({ ...(options.viewport ?? VIEWPORT), deviceScaleFactor: options.deviceScaleFactor ?? 1 });
      const problems = consoleRecorder(page);
      const chord = async (k) => {
        const keys = k.length > 1 && k.includes('+') ? k.split('+') : [k];
        for (const part of keys.slice(0, -1)) await page.keyboard.down(part);
        await page.keyboard.press(keys.at(-1));
        for (const part of keys.slice(0, -1).reverse()) await page.keyboard.up(part);
      };
      return {
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: chord,
        mouse: {
          move: (x, y) => page.mouse.move(x, y),
          down: (button) => page.mouse.down({ button }),
          up: (button) => page.mouse.up({ button }),
        },
        click: (x, y, button = 'left') => page.mouse.click(x, y, { button }),
        screenshot: async (selector) => Buffer.from(await (await page.$(selector)).screenshot()),
        problems: async () => problems,
        close: async () => { await page.close(); if (owner !== browser) await owner.close(); },
      };
    },
    async close() { await browser.close(); },
  };
}

// W3C WebDriver's key values for the keys the cases press.
const WEBDRIVER_KEYS = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008', ArrowLeft: '\uE012',
                         ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', F1: '\uE031',
                         F10: '\uE03A' };
const WEBDRIVER_BUTTONS = { left: 0, middle: 1, right: 2 };

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

// A WebKitWebDriver of its own on a free port; GDK_SCALE in env sets the
// device pixel ratio of the MiniBrowsers it starts.
async function startWebKitDriver(env = {}) {
  const port = await freePort();
  // A process group of its own, so that closing it ends the browsers it started too.
  const driver = spawn(process.env.SONAR_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver', [`--port=${port}`],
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
      throw new Error(`WebKitWebDriver ${method} ${path} ${JSON.stringify(body ?? null).slice(0, 200)}: ${error.message}`);
    }
    const { value } = await response.json();
    if (value && value.error) throw new Error(`WebKitWebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  for (let tries = 0; ; tries++) { // the driver takes a moment to listen
    try { await call('GET', '/status'); break; } catch (error) {
      if (tries > 100) throw new Error(`WebKitWebDriver did not answer on port ${port}: ${error.message}`);
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  const miniBrowser = process.env.SONAR_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
  return {
    call,
    // A MiniBrowser starts in 3 to 5 s on a loaded machine; one that has
    // not in a minute never will.
    startSession: (webgl) => call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])] } } } },
      60_000),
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

// A driver call that got no answer in its time.
const hung = (error) => /^WebKitWebDriver .*(timeout|aborted)/i.test(error.message);

// Under load a MiniBrowser has been seen never to start: a new driver starts
// another, twice at the most. Returns the driver that started it, and the session.
async function startSession(driver, env, webgl) {
  for (let attempt = 1; ; attempt++) {
    try {
      return { driver, ...await driver.startSession(webgl) };
    } catch (error) {
      if (attempt === 3 || !hung(error)) throw error;
      console.log(`MiniBrowser did not start (${error.message}); try ${attempt + 1} on a new driver`);
      await driver.close();
      driver = await startWebKitDriver(env);
    }
  }
}

async function openWebKit(baseEnv) {
  const first = await startSession(await startWebKitDriver(baseEnv), baseEnv, true);
  let main = first.driver;
  const version = first.capabilities.browserVersion;
  await main.call('DELETE', `/session/${first.sessionId}`);
  return {
    name: 'webkit',
    version: `WebKitGTK ${version} (MiniBrowser)`,
    async newPage(options = {}) {
      // One session at a time per driver: each page is a session of its own,
      // and a ratio other than 1 gets a driver of its own.
      const scale = options.deviceScaleFactor ?? 1;
      const env = scale === 1 ? baseEnv : { ...baseEnv, GDK_SCALE: String(scale) };
      const { driver, sessionId } = await startSession(scale === 1 ? main : await startWebKitDriver(env), env,
                                                       options.webgl !== false);
      if (scale === 1) main = driver;
      const call = driver.call;
      const session = `/session/${sessionId}`;
      const viewport = options.viewport ?? VIEWPORT;
      // The window's rectangle includes the browser's own bars: size it until the page gets the viewport asked for.
      for (let tries = 0; tries < 3; tries++) {
        const inner = await call('POST', `${session}/execute/sync`,
                                 { script: 'return {width: innerWidth, height: innerHeight}', args: [] });
        if (inner.width === viewport.width && inner.height === viewport.height) break;
        const outer = await call('GET', `${session}/window/rect`);
        await call('POST', `${session}/window/rect`, { width: outer.width + viewport.width - inner.width,
                                                       height: outer.height + viewport.height - inner.height });
      }
      const actions = (list) => call('POST', `${session}/actions`, { actions: list });
      const pointer = (steps) => actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }]);
      const keyValue = (k) => WEBDRIVER_KEYS[k] ?? k;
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
          move: (x, y) => pointer([{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 }]),
          down: (button) => pointer([{ type: 'pointerDown', button: WEBDRIVER_BUTTONS[button] }]),
          up: (button) => pointer([{ type: 'pointerUp', button: WEBDRIVER_BUTTONS[button] }]),
        },
        click: (x, y, button = 'left') => pointer([
          { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 },
          { type: 'pointerDown', button: WEBDRIVER_BUTTONS[button] }, { type: 'pointerUp', button: WEBDRIVER_BUTTONS[button] }]),
        screenshot: async (selector) => {
          const element = await call('POST', `${session}/element`, { using: 'css selector', value: selector });
          const id = element[Object.keys(element)[0]];
          return Buffer.from(await call('GET', `${session}/element/${id}/screenshot`), 'base64');
        },
        // The driver reports no console; the test page keeps what reached it.
        problems: async () => (await call('POST', `${session}/execute/sync`,
                                          { script: 'return window.sonarConsole || []', args: [] })),
        close: async () => { await call('DELETE', session); if (driver !== main) await driver.close(); },
      };
    },
    close: () => main.close(),
    // Under load the driver has been seen to stop answering mid-case (a call
    // past its two minutes): such a case gets one more try, on a new driver.
    hung,
    async restart() {
      await main.close();
      main = await startWebKitDriver(baseEnv);
    },
  };
}
