// WebKitGTK's MiniBrowser through Debian's WebKitWebDriver, spoken to in
// plain W3C WebDriver, under the engine's Xvfb.
import { VIEWPORT } from './page-api.mjs';
import { noteRetry } from '../evidence.mjs';
import { startConsoleProxy } from './console-proxy.mjs';
import { sessionPage, startDriver } from './webdriver.mjs';

// GDK_SCALE in env sets the device pixel ratio of the MiniBrowsers it starts.
const startWebKitDriver = (env) =>
  startDriver('WebKitWebDriver', process.env.SONAR_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver', env);

const miniBrowser = process.env.SONAR_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// A MiniBrowser starts in 3 to 5 s on a loaded machine; one that has not in
// a minute never will. Its pages come through the console proxy.
const newSession = (driver, webgl, proxy) => driver.call('POST', '/session', { capabilities: { alwaysMatch: {
  proxy: { proxyType: 'manual', httpProxy: proxy.address },
  'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])] } } } },
  60_000);

// The driver reports no console: the recorder the proxy put first in the
// page keeps what reached it. A page without one says so, its console unread.
const READ_CONSOLE = 'return window.sonarConsole || ["no console recorder in " + location.href + ": its console went unread"]';

// A driver call that got no answer in its time.
const hung = (error) => error.hung === true;

// Under load a MiniBrowser has been seen never to start: a new driver starts
// another, twice at the most. Returns the driver that started it, and the
// session. On failure it closes every driver but the engine's own (kept).
async function startSession(driver, env, webgl, proxy, kept = null) {
  for (let attempt = 1; ; attempt++) {
    try {
      return { driver, ...await newSession(driver, webgl, proxy) };
    } catch (error) {
      if (attempt === 3 || !hung(error)) {
        // A driver left open outlives the tests, and keeps node from ending.
        if (driver !== kept) await driver.close();
        throw error;
      }
      noteRetry('webkit', `MiniBrowser did not start (${error.message}); try ${attempt + 1} on a new driver`);
      await driver.close();
      driver = await startWebKitDriver(env);
    }
  }
}

// The window's rectangle includes the browser's own bars: size it until the
// page gets the viewport asked for. Under load a MiniBrowser takes the new
// size late, and a window measured before it has would be sized wrong again
// (seen: asked twice from 1024 wide, it went to 576), so each size asked for
// is waited for. A window at its least size (447 wide) stays there, as the
// page of a narrow window would.
const RESIZE_WITHIN_MS = 2_000;

async function fitViewport(call, session, viewport) {
  const inner = () => call('POST', `${session}/execute/sync`,
                           { script: 'return {width: innerWidth, height: innerHeight}', args: [] });
  const same = (a, b) => a.width === b.width && a.height === b.height;
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  let size = await inner();
  for (let tries = 0; tries < 5 && !same(size, viewport); tries++) {
    const outer = await call('GET', `${session}/window/rect`);
    await call('POST', `${session}/window/rect`, { width: outer.width + viewport.width - size.width,
                                                   height: outer.height + viewport.height - size.height });
    const before = size;
    for (let waited = 0; waited < RESIZE_WITHIN_MS && same(size, before); waited += 50) {
      await pause(50);
      size = await inner();
    }
    if (same(size, before)) return;
  }
}

export async function openWebKit(baseEnv) {
  const proxy = await startConsoleProxy();
  let first;
  try {
    first = await startSession(await startWebKitDriver(baseEnv), baseEnv, true, proxy);
  } catch (error) {
    await proxy.close(); // nor does it keep node from ending
    throw error;
  }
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
                                                       options.webgl !== false, proxy, main);
      if (scale === 1) main = driver;
      const call = driver.call;
      const session = `/session/${sessionId}`;
      await fitViewport(call, session, options.viewport ?? VIEWPORT);
      return sessionPage(call, sessionId, {
        problems: () => call('POST', `${session}/execute/sync`, { script: READ_CONSOLE, args: [] }),
        close: async () => { await call('DELETE', session); if (driver !== main) await driver.close(); },
      });
    },
    close: async () => { await main.close(); await proxy.close(); },
    // Under load the driver has been seen to stop answering mid-case (a call
    // past its two minutes): such a case gets one more try, on a new driver.
    hung,
    async restart() {
      await main.close();
      main = await startWebKitDriver(baseEnv);
    },
  };
}
