// Debian's chromium through Playwright, headless; it plays sound into a fake
// device of its own.
import { chromium } from '../node_modules/playwright/index.mjs';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { recordLogFile } from '../evidence.mjs';
import { VIEWPORT, fromLibraryPage } from './page-api.mjs';

// How every run here starts Debian's chromium: never a browser of
// Playwright's own, WebGL on SwiftShader so it never hangs on a fallback, and
// no calls home, which a closed network refuses.
export const chromiumLaunchOptions = {
  executablePath: process.env.SONAR_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
};

export async function openChromium() {
  const browsers = new Map(); // one browser per set of launch arguments
  // Playwright keeps the browser's stderr to itself: its log goes to a file the evidence reads.
  const logs = mkdtempSync(join(tmpdir(), 'sonar-chromium-'));
  const launch = async (webgl) => {
    if (!browsers.has(webgl)) {
      const log = join(logs, `chromium${webgl ? '' : '-without-webgl'}.log`);
      recordLogFile(`chromium${webgl ? '' : '-without-webgl'}`, log);
      const args = [...chromiumLaunchOptions.args, '--enable-logging', `--log-file=${log}`, ...(webgl ? [] : ['--disable-webgl'])];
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
      return fromLibraryPage(page, {
        press: (k) => page.keyboard.press(k === ' ' ? 'Space' : k), // Playwright presses 'Shift+Q' itself
        screenshot: (selector) => page.locator(selector).screenshot(),
        close: () => context.close(),
      });
    },
    async close() {
      for (const browser of browsers.values()) await browser.close();
      rmSync(logs, { recursive: true, force: true });
    },
  };
}
