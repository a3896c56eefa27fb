// The README's picture of the page: the test page in Chromium, held half-way
// through a ping from maze 1's start, its canvas written as a PNG.
// node tests/web/screenshot.mjs SITE-FOLDER OUTPUT.png
import { writeFileSync } from 'node:fs';
import { openGame, waitUntil } from './canvas.mjs';
import { openEngine } from './engines.mjs';
import { serveSite } from './serve-site.mjs';

const [folder, output] = process.argv.slice(2);
const site = await serveSite(folder);
const engine = await openEngine('chromium');
try {
  const page = await engine.newPage();
  await openGame(page, `${site.url}test/`);
  await page.evaluate(() => sonarTest.hold([300]));
  await page.press(' ');
  await waitUntil(page, () => sonarTest.log().includes('held 300') && sonarTest.quiet(), null, 'the ping at step 300');
  writeFileSync(output, await page.screenshot('#canvas'));
  await page.close();
} finally {
  await engine.close();
  await site.close();
}
