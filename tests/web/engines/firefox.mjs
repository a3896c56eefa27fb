// Debian's firefox-esr through puppeteer-core over WebDriver BiDi, headful
// under the engine's Xvfb: headless Firefox has no WebGL here.
import puppeteer from '../node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import { recordLog } from '../evidence.mjs';
import { VIEWPORT, fromLibraryPage } from './page-api.mjs';

const launchFirefox = (env, webgl) => puppeteer.launch({
  browser: 'firefox', executablePath: process.env.SONAR_FIREFOX ?? '/usr/bin/firefox-esr', headless: false,
  env: { ...process.env, ...env },
  // No calls home, which a closed network refuses.
  extraPrefsFirefox: { 'webgl.disabled': !webgl, 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
                       'datareporting.policy.dataSubmissionEnabled': false },
});

export async function openFirefox(env) {
  const launch = async (webgl) => {
    const browser = await launchFirefox(env, webgl);
    const log = recordLog(`firefox-${browser.process().pid}`, browser.process().stderr);
    browser.process().stdout.on('data', log.add);
    return browser;
  };
  const browser = await launch(true);
  const version = await browser.version();
  return {
    name: 'firefox',
    version: version.replace(/^firefox\//, 'Firefox ESR '),
    async newPage(options = {}) {
      // A browser of its own for a page without WebGL, closed with the page.
      const owner = options.webgl === false ? await launch(false) : browser;
      const page = await owner.newPage();
      await page.setViewport({ ...(options.viewport ?? VIEWPORT), deviceScaleFactor: options.deviceScaleFactor ?? 1 });
      // puppeteer presses one key at a time: a chord such as 'Shift+Q' is held down in turn.
      const chord = async (k) => {
        const keys = k.length > 1 && k.includes('+') ? k.split('+') : [k];
        for (const part of keys.slice(0, -1)) await page.keyboard.down(part);
        await page.keyboard.press(keys.at(-1));
        for (const part of keys.slice(0, -1).reverse()) await page.keyboard.up(part);
      };
      return fromLibraryPage(page, {
        press: chord,
        screenshot: async (selector) => Buffer.from(await (await page.$(selector)).screenshot()),
        close: async () => { await page.close(); if (owner !== browser) await owner.close(); },
      });
    },
    async close() { await browser.close(); },
  };
}
