// Runs a table of browser cases in the engine SONAR_BROWSER names (chromium,
// firefox or webkit), with the site served for them. A case is
// [name, run(page, context), options]: options go to engine.newPage
// (viewport, deviceScaleFactor, webgl), and options.engines skips an engine,
// with the reason. context holds the site's URLs.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openEngine } from './engines.mjs';
import { serveSite } from './serve-site.mjs';

export const engineName = () => process.env.SONAR_BROWSER ?? 'chromium';

// retried(engine): whether a failing case gets one more try in that engine,
// said in the output, beside the try a driver that stopped answering gets.
export function runCases(cases, engineOptions = {}, retried = () => false) {
  let engine, site;
  const context = { shipped: () => site.url, testPage: () => `${site.url}test/` };
  before(async () => {
    site = await serveSite();
    engine = await openEngine(engineName(), engineOptions);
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
          try {
            page = await engine.newPage(options);
            await run(page, context);
            assert.deepEqual(await page.problems(), [], 'nothing in the console while the game runs');
            await page.close();
            return;
          } catch (error) {
            await page?.close().catch(() => {});
            const hung = engine.hung?.(error);
            if (attempt > 1 || !(hung || retried(engineName()))) throw error;
            if (hung) {
              console.log(`the driver stopped answering (${error.message}); one more try on a new driver`);
              await engine.restart();
            } else {
              console.log(`one more try in ${engineName()}, after: ${error.message}`);
            }
          }
        }
      });
    }
  });
  return context;
}
