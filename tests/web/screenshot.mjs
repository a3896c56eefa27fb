// The README's pictures of the page: the test page in Chromium, held half-way
// through a ping from maze 1's start; the canvas alone, and a phone's whole
// screen held upright. node tests/web/screenshot.mjs SITE-FOLDER CANVAS.png PHONE.png
import { writeFileSync } from 'node:fs';
import { holdPing, openGame, waitForHeld } from './game-page.mjs';
import { openEngine } from './engines.mjs';
import { serveSite } from './serve-site.mjs';

const [folder, output, phoneOutput] = process.argv.slice(2);
const site = await serveSite(folder);
const engine = await openEngine('chromium');
try {
  const page = await engine.newPage();
  await openGame(page, `${site.url}test/`);
  const [step] = await holdPing(page, 300);
  await page.press(' ');
  await waitForHeld(page, step);
  writeFileSync(output, await page.screenshot('#canvas'));
  await page.close();
  if (phoneOutput) {
    const { chromium } = await import('./node_modules/playwright/index.mjs');
    const { chromiumLaunchOptions } = await import('./engines/chromium.mjs');
    const browser = await chromium.launch(chromiumLaunchOptions);
    const phone = await (await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                                     isMobile: true, hasTouch: true })).newPage();
    await openGame(phone, `${site.url}test/`);
    const [step] = await holdPing(phone, 300);
    await phone.getByRole('button', { name: 'Ping' }).tap();
    await waitForHeld(phone, step);
    await phone.screenshot({ path: phoneOutput });
    await browser.close();
  }
} finally {
  await engine.close();
  await site.close();
}
