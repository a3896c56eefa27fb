import { openEngine } from './engines.mjs';
import { serveSite } from './serve-site.mjs';
const site = await serveSite();
const engine = await openEngine('webkit');
for (let i = 0; i < 6; i++) {
  const page = await engine.newPage();
  await page.goto(site.url);
  await page.evaluate(() => { window.fe = []; const t0 = performance.now();
    ['focus', 'blur'].forEach((t) => window.addEventListener(t, () => fe.push(t + '@' + Math.round(performance.now() - t0)))); });
  await new Promise((r) => setTimeout(r, 1500));
  await page.click(180, 144, 'right');
  await new Promise((r) => setTimeout(r, 500));
  await page.click(400, 400);
  await page.press('d');
  console.log(i, await page.evaluate(() => [fe, document.hasFocus()]));
  await page.close();
}
await engine.close(); await site.close();
