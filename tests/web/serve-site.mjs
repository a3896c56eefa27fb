// Serves the built page on a free port of 127.0.0.1 for the whole run.
import { existsSync } from 'node:fs';
import { serve } from '../../web/serve.mjs';

export default async function () {
  const site = process.env.SONAR_WEB_SITE ?? new URL('../../build/web', import.meta.url).pathname;
  for (const file of ['index.html', 'sonar-maze.js', 'sonar-maze.wasm'])
    if (!existsSync(`${site}/${file}`)) throw new Error(`no ${file} in ${site}: build the web page first (make web)`);
  if (!process.env.SONAR_DESKTOP_SCENES) throw new Error('SONAR_DESKTOP_SCENES names no folder of desktop scenes');
  const server = await serve(site, 0);
  process.env.SONAR_WEB_URL = `http://127.0.0.1:${server.address().port}/`;
  return () => new Promise((done) => server.close(done));
}
