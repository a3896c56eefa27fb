// Serves the built page on a free port of 127.0.0.1 for a test file's run.
import { existsSync } from 'node:fs';
import { serve } from '../../web/serve.mjs';

export const siteFolder = () => process.env.SONAR_WEB_SITE ?? new URL('../../build/web', import.meta.url).pathname;

export async function serveSite(folder = siteFolder()) {
  for (const file of ['index.html', 'sonar-maze.js', 'sonar-maze.wasm', 'test/index.html'])
    if (!existsSync(`${folder}/${file}`))
      throw new Error(`no ${file} in ${folder}: build the page and the test page first (make web, or the test build)`);
  const server = await serve(folder, 0);
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    close: () => new Promise((done) => server.close(done)),
  };
}
