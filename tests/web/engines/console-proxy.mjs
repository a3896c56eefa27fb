// WebKitWebDriver reports no console and cannot run a script before a
// page's own: the pages WebKit opens come through this HTTP proxy instead,
// which puts the test page's console recorder (tests/hooks/console-record.js)
// first in every HTML page, the shipped one too. The page keeps its address,
// so its origin, storage and service worker are as they were.
import { Agent, createServer, request } from 'node:http';
import { readFileSync } from 'node:fs';

const RECORDER = `<script>${readFileSync(new URL('../../hooks/console-record.js', import.meta.url), 'utf8')}</script>`;

// The tests serve every page on this machine; the proxy reaches nothing else.
const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

// The recorder straight after <head>, before any script of the page's.
export function withRecorder(html) {
  const head = /<head(\s[^>]*)?>/i.exec(html);
  return head ? html.slice(0, head.index + head[0].length) + RECORDER + html.slice(head.index + head[0].length) : html;
}

export async function startConsoleProxy() {
  const agent = new Agent({ keepAlive: true });
  const server = createServer((incoming, outgoing) => {
    let target;
    try {
      target = new URL(incoming.url);
    } catch {
      outgoing.writeHead(400).end();
      return;
    }
    if (target.protocol !== 'http:' || !LOOPBACK.has(target.hostname)) {
      outgoing.writeHead(502).end(`the tests' proxy reaches only this machine, not ${target.host}`);
      return;
    }
    const headers = { ...incoming.headers };
    delete headers['proxy-connection'];
    delete headers['accept-encoding']; // a page it can read
    const forward = request(target, { method: incoming.method, headers, agent }, (answer) => {
      if (!/^text\/html/i.test(answer.headers['content-type'] ?? '') || incoming.method === 'HEAD') {
        outgoing.writeHead(answer.statusCode, answer.headers);
        answer.pipe(outgoing);
        return;
      }
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const body = Buffer.from(withRecorder(Buffer.concat(chunks).toString('utf8')), 'utf8');
        outgoing.writeHead(answer.statusCode, { ...answer.headers, 'content-length': body.length }).end(body);
      });
      answer.on('error', () => outgoing.destroy());
    });
    forward.on('error', () => { if (!outgoing.headersSent) outgoing.writeHead(502); outgoing.end(); });
    incoming.pipe(forward);
  });
  await new Promise((done, fail) => { server.once('error', fail); server.listen(0, '127.0.0.1', done); });
  return {
    address: `127.0.0.1:${server.address().port}`,
    close: async () => {
      agent.destroy();
      server.closeAllConnections?.();
      await new Promise((done) => server.close(done));
    },
  };
}
