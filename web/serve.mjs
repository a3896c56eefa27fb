// Serves the built page on 127.0.0.1 only: node web/serve.mjs [folder] [port]
// Port 0 picks a free one; the address is printed once listening. Files come
// from the folder and nowhere else, and no request can end the server.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// The file a request's target names under root, or the status that refuses it.
export function fileFor(root, target) {
  // Only a path from the root: no absolute URL, no authority, no '*'.
  if (typeof target !== 'string' || !target.startsWith('/') || target.startsWith('//')) return 400;
  let path;
  try {
    path = decodeURIComponent(target.split(/[?#]/)[0]);
  } catch {
    return 400; // a malformed escape such as "%" or "%E0%A4%A"
  }
  // Encoded or not: no NUL, no backslash, no "." or ".." step.
  if (path.includes('\0') || path.includes('\\')) return 400;
  if (path.split('/').some((step) => step === '.' || step === '..')) return 400;
  const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
  return file.startsWith(root + sep) ? file : 403;
}

async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(root, request.url);
  if (typeof file === 'number') {
    response.writeHead(file).end();
    return;
  }
  let body;
  try {
    if (!(await stat(file)).isFile()) throw new Error('not a file');
    body = await readFile(file);
  } catch {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                            'Content-Length': body.length, 'Cache-Control': 'no-cache' });
  response.end(request.method === 'HEAD' ? undefined : body);
}

// Resolves with the server once it listens; its address() gives the port.
export function serve(folder, port) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    answer(root, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  // Requests too broken to parse get 400 and a closed connection.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.writableEnded) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? 'build/web';
  const server = await serve(folder, Number(process.argv[3] ?? 8000));
  console.log(`Serving ${resolve(folder)}: open http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
