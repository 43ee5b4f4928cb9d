// The engine's HTTP client in a page (emscripten_fetch) keeps the desktop
// client's limits and failure handling: a body over the limit, a server that
// never answers, a reply that never ends, an error status with its body, and
// the queue going on after each.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';
import { findChromium } from './harness.mjs';

const probe = process.env.POMU_FETCH_PROBE;

/// The probe's page and files, and the replies it asks for.
function serve() {
  const timers = new Set();
  const server = createServer((request, response) => {
    const path = request.url.split('?')[0];
    const file = (name, type) => response.writeHead(200, { 'Content-Type': type }).end(readFileSync(join(dirname(probe), name)));
    switch (path) {
      case '/': return response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!DOCTYPE html><script src="fetch-probe.js"></script>');
      case '/fetch-probe.js': return file('fetch-probe.js', 'text/javascript');
      case '/fetch-probe.wasm': return file('fetch-probe.wasm', 'application/wasm');
      case '/ok': return response.writeHead(200, { 'Content-Type': 'text/plain' }).end('ok');
      case '/large': return response.writeHead(200, { 'Content-Length': 4000 }).end('x'.repeat(4000));
      case '/large-unsized':
        response.writeHead(200, { 'Content-Type': 'text/plain' });
        for (let i = 0; i < 8; i++) response.write('y'.repeat(500));
        return response.end();
      case '/missing': return response.writeHead(404, { 'Content-Type': 'text/plain' }).end('no such stage');
      case '/silent': return;  // accepted, never answered
      case '/trickle': {
        // nosniff: chromium would hold a text reply back until 512 bytes came, to guess its type.
        response.writeHead(200, { 'Content-Type': 'application/json', 'X-Content-Type-Options': 'nosniff' });
        const timer = setInterval(() => response.write('.'), 200);
        timers.add(timer);
        return;
      }
      default: return response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => {
      timers.forEach(clearInterval);
      server.closeAllConnections();
      server.close();
    },
  })));
}

test('the page client fails what the desktop client fails, in order, and goes on', async () => {
  const site = await serve();
  const browser = await chromium.launch({
    executablePath: findChromium(), headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    const replies = [];
    page.on('console', (message) => { if (message.text().startsWith('{"path"')) replies.push(JSON.parse(message.text())); });
    await page.goto(site.url);
    const end = Date.now() + 20000;
    while (replies.length < 7 && Date.now() < end) await new Promise((done) => setTimeout(done, 50));
    const shown = replies.map(({ path, succeeded, status, bytes, error }) => ({ path, succeeded, status, bytes, error }));
    assert.deepEqual(shown, [
      { path: 'ok', succeeded: true, status: 200, bytes: 2, error: '' },
      { path: 'large', succeeded: false, status: 200, bytes: 0, error: 'reply too large' },
      { path: 'large-unsized', succeeded: false, status: 200, bytes: 0, error: 'reply too large' },
      { path: 'missing', succeeded: false, status: 404, bytes: 13, error: 'HTTP status 404' },
      { path: 'silent', succeeded: false, status: 0, bytes: 0, error: 'no answer within 1000 ms' },
      { path: 'trickle', succeeded: false, status: 0, bytes: 0, error: 'no whole reply within 2000 ms' },
      { path: 'ok', succeeded: true, status: 200, bytes: 2, error: '' },
    ]);
  } finally {
    await browser.close();
    site.close();
  }
});
