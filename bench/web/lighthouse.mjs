// Lighthouse's four scores of the shipped page, in Debian's chromium
// (CHROME_PATH, /usr/bin/chromium unless set; nothing is downloaded):
// node bench/web/lighthouse.mjs SHIPPED_SITE
// Its default profile, an emulated mid-range phone on a slow network. The
// performance score depends on the machine: here WebGL starts on SwiftShader,
// in software, where a phone's GPU is far quicker.
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { serve } from '../../web/serve.mjs';

const [site] = process.argv.slice(2);
if (!site) throw new Error('usage: node bench/web/lighthouse.mjs SHIPPED_SITE');
process.env.CHROME_PATH ??= '/usr/bin/chromium';
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

const server = await serve(site, 0);
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROME_PATH,
  // Chromium's sandbox refuses to start as root, and only there is it given up.
  chromeFlags: ['--headless=new', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
                '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  const { lhr } = await lighthouse(`http://127.0.0.1:${server.address().port}/`,
                                   { port: chrome.port, logLevel: 'error', onlyCategories: CATEGORIES });
  if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
  console.log(`Lighthouse ${lhr.lighthouseVersion} on the shipped page, ${lhr.environment.hostUserAgent.match(/Chrome\/[\d.]+/)[0]}: ` +
              CATEGORIES.map((id) => `${lhr.categories[id].title} ${Math.round(lhr.categories[id].score * 100)}`).join(', '));
  // What keeps a score below 100, so that a drop says why.
  for (const id of CATEGORIES.slice(1))
    for (const ref of lhr.categories[id].auditRefs)
      if (ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
        console.log(`  ${lhr.categories[id].title}: ${lhr.audits[ref.id].title}`);
} finally {
  await chrome.kill();
  server.close();
}
