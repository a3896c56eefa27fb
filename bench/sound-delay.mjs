// How soon after a key the page asks for its sound, in each engine, at rest
// and beside a busy loop on every core:
// node bench/sound-delay.mjs SITE [ENGINE...]
// The page's share runs from the keydown's timestamp, put on the audio
// clock, to the start its first sound is given; the context's output latency
// comes on top of it, and is printed beside.
import { spawn } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { ENGINES, openEngine } from '../tests/web/engines.mjs';
import { openGame } from '../tests/web/game-page.mjs';
import { waitUntil } from '../tests/web/waits.mjs';
import { serve } from '../web/serve.mjs';

const [site, ...asked] = process.argv.slice(2);
const engines = asked.length ? asked : ENGINES;
const KEYS = 40; // per engine and state of the machine
const ms = (seconds) => `${(1000 * seconds).toFixed(1)} ms`;
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];

// Before sound is on, so every source the page makes is seen. currentTime
// moves in steps of a device's buffer: the probe watches it every
// millisecond or so, and puts a key at the clock's last step plus the time
// since that step.
function installProbe() {
  const probe = window.delayProbe = { keys: [], starts: [], step: { time: -1, at: 0 } };
  setInterval(() => {
    const context = SonarSound.context;
    if (context && context.currentTime !== probe.step.time) probe.step = { time: context.currentTime, at: performance.now() };
  }, 1);
  addEventListener('keydown', (event) => {
    if (probe.step.time >= 0) probe.keys.push(probe.step.time + (event.timeStamp - probe.step.at) / 1000);
  }, true);
  [AudioScheduledSourceNode, AudioBufferSourceNode].forEach((Node) => {
    if (!Object.prototype.hasOwnProperty.call(Node.prototype, 'start')) return;
    const start = Node.prototype.start;
    Node.prototype.start = function(when) {
      probe.starts.push(when || this.context.currentTime);
      return start.apply(this, arguments);
    };
  });
}

// The page's share for each key: its first sound's start less the key's time.
async function delays(page) {
  const found = [];
  for (let i = 0; i < KEYS; i++) {
    const before = await page.evaluate(() => [window.delayProbe.keys.length, window.delayProbe.starts.length]);
    await page.press(i % 4 === 3 ? ' ' : i % 2 ? 'a' : 'd'); // steps either way, and a ping now and then
    const delay = await page.evaluate(([k, s]) => new Promise((done) => {
      const until = performance.now() + 5000;
      const look = () => {
        if (window.delayProbe.keys.length > k && window.delayProbe.starts.length > s) done(window.delayProbe.starts[s] - window.delayProbe.keys[k]);
        else if (performance.now() > until) done(null);
        else setTimeout(look, 2);
      };
      look();
    }), before);
    if (delay !== null) found.push(delay);
    // A ping's echoes are sounds of their own: the next key waits for its end,
    // then comes at a player's pace, at every phase of the clock.
    await page.evaluate(() => new Promise((done) => {
      const look = () => (Module._gamePingRadius() === 0 ? setTimeout(done, 250 + 150 * Math.random()) : setTimeout(look, 10));
      look();
    }));
  }
  return found;
}

// Ended with the run, however it ends: a loop left behind loads the machine for good.
function loadEveryCore() {
  const loops = Array.from({ length: availableParallelism() }, () =>
    spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
  const stop = () => loops.forEach((loop) => loop.kill());
  process.once('exit', stop);
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.once(signal, () => process.exit(1));
  return stop;
}

async function measure(engineName, url) {
  const engine = await openEngine(engineName, { audio: true });
  try {
    const page = await engine.newPage();
    await openGame(page, url);
    await page.evaluate(installProbe);
    await page.press('m');
    await waitUntil(page, () => SonarSound.context && SonarSound.context.state === 'running', null, 'the sound running');
    const latency = await page.evaluate(() => [SonarSound.context.baseLatency, SonarSound.context.outputLatency]);
    const rows = [];
    for (const state of ['at rest', 'beside a busy loop on every core']) {
      const stop = state === 'at rest' ? () => {} : loadEveryCore();
      try {
        const found = await delays(page);
        rows.push(`${engine.version}, ${state}: key to sound, the page's share: median ${ms(quantile(found, 0.5))}, ` +
                  `95th percentile ${ms(quantile(found, 0.95))}, most ${ms(Math.max(...found))} (${found.length} keys)`);
      } finally {
        stop();
      }
    }
    const known = (s) => (typeof s === 'number' ? ms(s) : 'not reported');
    rows.push(`${engine.version}: the context's base latency ${known(latency[0])}, output latency ${known(latency[1])}, on top`);
    return rows;
  } finally {
    await engine.close();
  }
}

const server = await serve(site, 0);
try {
  for (const name of engines) for (const row of await measure(name, `http://127.0.0.1:${server.address().port}/`)) console.log(row);
} finally {
  server.close();
}
