// Serves the built page on a free port of 127.0.0.1 for a test file's run.
import { existsSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';

export const siteFolder = () => process.env.SONAR_WEB_SITE ?? new URL('../../build/web', import.meta.url).pathname;

export async function serveSite(folder = siteFolder()) {
  for (const file of ['index.html', 'sonar-maze.js', 'sonar-maze.wasm', 'test/index.html'])
    if (!existsSync(`${folder}/${file}`))
      throw new Error(`no ${file} in ${folder}: build the page and the test page first (the test build makes both)`);
  const server = await serve(folder, 0);
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    close: () => new Promise((done) => server.close(done)),
  };
}

// The page's own files, icons aside, and what each weighs gzipped.
export const PAGE_FILES = ['index.html', 'layout.js', 'sonar-maze.js', 'sonar-maze.wasm', 'manifest.webmanifest', 'service-worker.js'];
export const gzippedWeights = (folder = siteFolder()) =>
  PAGE_FILES.map((file) => gzipSync(readFileSync(`${folder}/${file}`), { level: 9 }).length);
