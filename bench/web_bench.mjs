// The worst frame, a whole ping, and a ping as played in headless chromium
// beside the same on the desktop under Xvfb, in one run:
// node bench/web_bench.mjs GL_BENCH CALLS BENCH_SITE STEPPED_GAME SHIPPED_SITE
// Also prints what the shipped page weighs, gzipped, its icons aside.
import { execFileSync } from 'node:child_process';
import { chromium } from '../tests/web/node_modules/playwright/index.mjs';
import { chromiumLaunchOptions } from '../tests/web/engines/chromium.mjs';
import { PAGE_FILES, gzippedWeights } from '../tests/web/serve-site.mjs';
import { serve } from '../web/serve.mjs';

const [glBench, calls, site, steppedGame, shippedSite] = process.argv.slice(2);
const weights = gzippedWeights(shippedSite);
console.log(`the page's weight, gzipped, icons aside: ${weights.reduce((a, b) => a + b, 0)} bytes ` +
            `(${PAGE_FILES.map((file, i) => `${file} ${weights[i]}`).join(', ')})`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const desktopOutput = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1024x768x24', glBench, calls], { encoding: 'utf8' });
process.stdout.write(desktopOutput);
const desktopFrame = Number(desktopOutput.match(/^worst frame .*: ([\d.]+) ms$/m)[1]);
const desktopPing = Number(desktopOutput.match(/^one whole ping .*: ([\d.]+) s$/m)[1]);
const playedOutput = execFileSync(new URL('ping-as-played', import.meta.url).pathname, [steppedGame], { encoding: 'utf8' });
process.stdout.write(playedOutput);
const desktopPlayed = Number(playedOutput.match(/^desktop ping as played, median: ([\d.]+) s$/m)[1]);

const server = await serve(site, 0);
const browser = await chromium.launch(chromiumLaunchOptions);
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.Module && Module.ctx && Module._benchWorstFrameMs);
  const frames = [];
  for (let round = 0; round < 40; round++) frames.push(await page.evaluate(() => Module._benchWorstFrameMs(20)));
  const webFrame = median(frames);
  const webPing = await page.evaluate(() => Module._benchWholePingSeconds());
  // A ping as a player sees it: the key, then idle steps and their frames as
  // the page schedules them, until the ping ends; with sound off and on in
  // turn, the Sound button clicked between them.
  const played = { off: [], on: [] };
  const playPing = () => page.evaluate(() => new Promise((done) => {
    const start = performance.now();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', keyCode: 32 }));
    const poll = () => (Module._benchPingRadius() === 0 ? done((performance.now() - start) / 1000) : setTimeout(poll, 2));
    setTimeout(poll, 2);
  }));
  for (let round = 0; round < 15; round++)
    for (const sound of ['off', 'on']) {
      if ((await page.getAttribute('#sound', 'aria-pressed')) !== (sound === 'on' ? 'true' : 'false')) await page.click('#sound');
      await page.waitForTimeout(300);
      played[sound].push(await playPing());
    }
  const webPlayed = median(played.off), webPlayedWithSound = median(played.on);
  // What the sound's own script costs a ping, measured inside the page: the
  // rest of the difference is the audio thread's share of the machine.
  const soundScript = await page.evaluate(() => new Promise((done) => {
    let spent = 0;
    const listeners = SonarState.listeners, i = listeners.indexOf(SonarSound.onFrame);
    listeners[i] = (frame) => { const start = performance.now(); SonarSound.onFrame(frame); spent += performance.now() - start; };
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', keyCode: 32 }));
    const poll = () => (Module._benchPingRadius() === 0 ? (listeners[i] = SonarSound.onFrame, done(spent)) : setTimeout(poll, 2));
    setTimeout(poll, 2);
  }));
  console.log(`browser worst frame (maze 2, radius 299.5): ${webFrame.toFixed(3)} ms`);
  console.log(`browser one whole ping (600 steps back to back, a frame each): ${webPing.toFixed(2)} s`);
  for (const sound of ['off', 'on'])
    console.log(`browser ping as played, sound ${sound} (fifteen pings): ${played[sound].map((t) => t.toFixed(3)).join(' ')} s`);
  console.log(`ping as played in the browser: sound on ${webPlayedWithSound.toFixed(3)} s, sound off ${webPlayed.toFixed(3)} s, ` +
              `on / off ${(webPlayedWithSound / webPlayed).toFixed(2)}; the sound's script ${soundScript.toFixed(1)} ms of a ping`);
  console.log(`ping as played: browser ${webPlayed.toFixed(3)} s, desktop ${desktopPlayed.toFixed(3)} s, ` +
              `browser / desktop ${(webPlayed / desktopPlayed).toFixed(2)}`);
  console.log(`worst frame, browser / desktop: ${(webFrame / desktopFrame).toFixed(2)}`);
  console.log(`whole ping, browser / desktop: ${(webPing / desktopPing).toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
}
