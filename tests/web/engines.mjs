// The three browser engines the page is played in, each driven through
// Debian's own browser, behind one small interface so that every case runs
// alike in all of them. An adapter per engine, in engines/: chromium.mjs
// (Playwright), firefox.mjs (puppeteer-core over WebDriver BiDi) and
// webkit.mjs (WebKitWebDriver, through the W3C client in webdriver.mjs).
// None of them downloads a browser.
//
// A page: goto(url), reload(), evaluate(fn, arg), press(key), mouse.move(x, y),
// mouse.down(button), mouse.up(button), click(x, y, button), screenshot(selector)
// as a PNG, problems() (console warnings and errors, where the driver can see
// them), close(). Keys are named as in KeyboardEvent.key, with ' ' for the
// space bar and 'Shift+Q' for a chord; buttons are 'left', 'middle', 'right'.
import { startAudioServer } from './engines/audio-server.mjs';
import { openChromium } from './engines/chromium.mjs';
import { openFirefox } from './engines/firefox.mjs';
import { openWebKit } from './engines/webkit.mjs';
import { startXvfb } from './engines/xvfb.mjs';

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
