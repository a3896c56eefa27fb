// Runs a table of browser cases in the engine SONAR_BROWSER names (chromium,
// firefox or webkit), with the site served for them. A case is
// [name, run(page, context), options]: options go to engine.newPage
// (viewport, deviceScaleFactor, webgl), and options.engines skips an engine,
// with the reason. context holds the site's URLs.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openEngine } from './engines.mjs';
import { beginTry, keptFrom, noteRetry, takeStacks } from './evidence.mjs';
import { serveSite } from './serve-site.mjs';

export const engineName = () => process.env.SONAR_BROWSER ?? 'chromium';

// Playwright's and puppeteer's calls wait without end: a try still running
// after this long is stuck, and fails with its processes' stacks kept. The
// longest case takes under a minute on a loaded machine.
const STUCK_AFTER_MS = 300_000;

function unlessStuck(work) {
  let timer;
  const stuck = new Promise((_, reject) => {
    timer = setTimeout(async () => {
      await takeStacks(`the case was still running after ${STUCK_AFTER_MS / 1000} s`);
      reject(Object.assign(new Error(`the case was still running after ${STUCK_AFTER_MS / 1000} s: stuck in a call to the browser`),
                           { stuck: true }));
    }, STUCK_AFTER_MS);
  });
  return Promise.race([work, stuck]).finally(() => clearTimeout(timer));
}

export function runCases(cases, engineOptions = {}) {
  let engine, site;
  const context = { shipped: () => site.url, testPage: () => `${site.url}test/` };
  before(async () => {
    site = await serveSite();
    try {
      engine = await openEngine(engineName(), engineOptions);
    } catch (error) {
      keptFrom('starting the engine');
      throw error;
    }
    console.log(`engine: ${engine.version}`);
  });
  after(async () => {
    await engine?.close();
    await site?.close();
  });

  describe(engineName(), () => {
    for (const [name, run, options = {}] of cases) {
      const skip = options.engines?.[engineName()] ?? false;
      test(name, { skip }, async () => {
        for (let attempt = 1; ; attempt++) {
          let page;
          beginTry(name, attempt);
          try {
            await unlessStuck((async () => {
              page = await engine.newPage(options);
              await run(page, context);
              assert.deepEqual(await page.problems(), [], 'nothing in the console while the game runs');
              await page.close();
            })());
            return;
          } catch (error) {
            const hung = engine.hung?.(error);
            // A hung driver is ended whole; closing its page would wait on it again.
            if (!hung && !error.stuck) await page?.close().catch(() => {});
            if (attempt > 1 || !hung) {
              keptFrom('the failure');
              throw error;
            }
            noteRetry(engineName(), `the driver stopped answering (${error.message}); one more try on a new driver`);
            await engine.restart();
          }
        }
      });
    }
  });
  return context;
}
