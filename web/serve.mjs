// Serves a folder (build/web/) on 127.0.0.1 with the types a browser needs
// for the page (application/wasm for the module).
//
//   node web/serve.mjs FOLDER [PORT]    prints the address, serves until stopped
//
// The tests import startServer and serve on a free port.
import { createServer } from 'node:http';
import { createReadStream, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg',
  '.mp3': 'audio/mpeg',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.txt': 'text/plain; charset=utf-8',
};

/// The file a request path names inside `root`, or null for a path that
/// leaves it (after decoding) or names nothing there.
function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  let file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    if (statSync(file).isDirectory()) file = join(file, 'index.html');
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

/// The types a web server sends gzipped (docs/web.md's nginx configuration).
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.data', '.txt']);

/// Starts serving `folder` on 127.0.0.1:`port` (0: a free port); resolves to
/// { server, url } once listening. With `gzip`, files of the compressible
/// types go gzipped to a client that accepts it, as a configured web server
/// sends them (each file compressed once).
export function startServer(folder, port = 0, { gzip = false } = {}) {
  const root = resolve(folder);
  const zipped = new Map();  // file -> { mtimeMs, bytes }
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(root, request.url || '/');
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const type = types[extname(file)] || 'application/octet-stream';
    const stat = statSync(file);
    if (gzip && compressible.has(extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      let kept = zipped.get(file);
      if (!kept || kept.mtimeMs !== stat.mtimeMs) {
        kept = { mtimeMs: stat.mtimeMs, bytes: gzipSync(readFileSync(file), { level: 6 }) };
        zipped.set(file, kept);
      }
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': kept.bytes.length, 'Content-Encoding': 'gzip',
                                'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' });
      response.end(request.method === 'HEAD' ? undefined : kept.bytes);
      return;
    }
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': stat.size, 'Cache-Control': 'no-cache' });
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, portText = '8080'] = process.argv.slice(2);
  const port = Number(portText);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    const { url } = await startServer(folder, port);
    console.log(`web: serving ${resolve(folder)} at ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`web: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  }
}
