// What the page keeps and plays in Debian's chromium: the save data in
// IndexedDB across reloads, storage that is refused or full, a visit with the
// server gone (the service worker's copy), the sound after the first touch,
// and the later data fetched after the title's first frame.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { animationFrames, openGame, pageDir, phone, startSession, tapUntil, Trace } from './harness.mjs';
import { startServer } from '../../web/serve.mjs';

/// A folder of its own holding the page (links to the page's files in build/web, a
/// copy of its service worker) and `extra` files ({ name: text }), served on a
/// free port; close() ends both.
async function ownSite(extra = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'pomu-site-'));
  const pageFile = /\.(html|js|css|wasm|data|webmanifest)$/;
  for (const name of readdirSync(pageDir))
    if (name === 'service-worker.js' || (name === 'settings.json' && !(name in extra)))
      writeFileSync(join(folder, name), readFileSync(join(pageDir, name)));
    else if (pageFile.test(name) || name === 'icons' || name === 'server') symlinkSync(join(pageDir, name), join(folder, name));
  for (const [name, text] of Object.entries(extra)) writeFileSync(join(folder, name), text);
  const { server, url } = await startServer(folder);
  return {
    folder,
    url,
    async stop() {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    },
    async close() {
      await this.stop();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

/// The log line of the page's later files in place.
const laterFilesHere = (e) => e.event === 'log' && /later files are here/.test(e.text);

/// Opens `site`'s page traced, waits for the title and for the service
/// worker to control the page.
async function visit(context, site) {
  const page = await context.newPage();
  const trace = new Trace(page);
  await page.goto(`${site.url}index.html?trace`);
  await trace.waitForScene('title');
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((done) => setTimeout(done, 50));
  });
  return { page, trace };
}

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

/// The file `name` of the data folder as IndexedDB holds it (text), or null.
function storedFile(page, name) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open('pomu-plus');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('files').objectStore('files').get(name);
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? new TextDecoder().decode(get.result) : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), name);
}

/// Waits until the copies into IndexedDB in flight have ended; their outcome.
function settled(page) {
  return page.evaluate(() => Module.pomuStore.settled());
}

/// The cleared stages and the energy of a save file's text.
function progress(saveFile) {
  assert.ok(saveFile, 'no save file stored');
  const cleared = /<key>dataStage<\/key>\s*<array>([\s\S]*?)<\/array>/.exec(saveFile);
  const point = /<key>point<\/key>\s*<integer>(-?\d+)<\/integer>/.exec(saveFile);
  return {
    cleared: cleared ? [...cleared[1].matchAll(/<integer>(\d+)<\/integer>/g)].map((m) => Number(m[1])) : [],
    point: point ? Number(point[1]) : null,
  };
}

const saveFailed = (e) => e.event === 'alert' && /progress is not being\s+saved/.test(e.message);

describe('save data in the browser', () => {
  test('a stage cleared before a reload is still cleared after it, with the same energy', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context, '#clear/1');
    await trace.waitForScene('title');
    assert.deepEqual(await settled(page), { ok: true, fault: '' });
    const before = progress(await storedFile(page, 'saveData.db'));
    assert.deepEqual(before.cleared, [1]);
    assert.ok(Number.isInteger(before.point), 'no energy in the save file');

    // The game reads its data back at the start and writes it again (the
    // energy caught up): had it started without it, stage 1 would be gone.
    await page.reload();
    await trace.waitForScene('title', undefined, trace.events.length);
    assert.deepEqual(await settled(page), { ok: true, fault: '' });
    assert.deepEqual(progress(await storedFile(page, 'saveData.db')), before);
    assert.ok(!trace.find(saveFailed));
    await context.close();
  });

  test('storage the browser refuses shows the save-failure alert and the game plays on', async () => {
    const context = await session.newContext(phone);
    await context.addInitScript(() => {
      IDBFactory.prototype.open = function () { throw new DOMException('storage is blocked', 'SecurityError'); };
    });
    const { page, trace } = await openGame(session, context);
    await trace.waitForScene('title');
    const alert = await trace.waitFor(saveFailed, 'save-failure alert');
    assert.equal(alert.title, 'ERROR');
    assert.match(alert.message, /this browser's storage\s+for the site/, 'in the browser\'s words');
    assert.ok(trace.lines.some((line) => /keeps no save data \(SecurityError/.test(line)), trace.lines.join('\n'));
    await context.close();
  });

  test('storage that is full keeps what was saved before and shows the alert', async () => {
    const context = await session.newContext(phone);
    // Chromium checks its quota against an allowance it caches, so a quota
    // lowered while the page runs is not seen at once: the store is made full
    // where the page writes to it, as a full disk refuses a write.
    await context.addInitScript(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.storageFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    const { page, trace } = await openGame(session, context, '#clear/1');
    await trace.waitForScene('title');
    assert.deepEqual(await settled(page), { ok: true, fault: '' });
    const before = await storedFile(page, 'saveData.db');

    await page.evaluate(() => {
      window.storageFull = true;
      location.hash = 'clear/2';
    });
    await trace.waitFor(saveFailed, 'save-failure alert');
    const outcome = await settled(page);
    assert.equal(outcome.ok, false);
    assert.match(outcome.fault, /QuotaExceeded/);
    assert.equal(await storedFile(page, 'saveData.db'), before);
    // Room again: the next write copies everything written meanwhile.
    await page.evaluate(() => {
      window.storageFull = false;
      location.hash = 'clear/3';
    });
    await trace.waitFor((e) => e.event === 'log' && /clear\/3/.test(e.text), 'third hand-over');
    assert.deepEqual(await settled(page), { ok: true, fault: '' });
    assert.deepEqual(progress(await storedFile(page, 'saveData.db')).cleared, [1, 2, 3]);
    await context.close();
  });
});

describe('offline', () => {
  test('with the server stopped after a first visit, a reload still plays the built-in and bundled stages', async () => {
    const site = await ownSite();
    const context = await session.newContext(phone);
    const { page, trace } = await visit(context, site);
    await site.stop();
    const from = trace.events.length;
    await page.reload();
    await trace.waitForScene('title', undefined, from);
    const replies = await page.evaluate(async () => {
      const status = async (path) => (await fetch(path)).status;
      return [await status('server/plus/count.json'), await status('server/plusadditions/1.json')];
    });
    assert.deepEqual(replies, [200, 200]);
    // The later data (the next screens' pictures, the music) comes from the copy too.
    await trace.waitFor(laterFilesHere, 'the later files offline', undefined, from);
    await context.close();
    await site.close();
  });
});

describe('loading', () => {
  test('the later data is asked for once the title is drawn; a tap on the title waits for it, then the grid comes; less motion is passed on', async () => {
    const context = await session.newContext({ ...phone, reducedMotion: 'reduce' });
    let release;
    const held = new Promise((done) => { release = done; });
    let titleBeforeAsked = null;
    let trace;
    await context.route('**/pomu-plus-later.data', async (route) => {
      titleBeforeAsked = !!trace.find((e) => e.event === 'scene' && e.layer === 'title');
      await held;
      await route.continue();
    });
    const page = await context.newPage();
    trace = new Trace(page);
    await page.goto(`${session.url}index.html?trace`);
    await trace.waitForScene('title');
    const game = { page, trace, touch: true };
    await tapUntil(game, [195, 560], (e) => e.event === 'log' && /waits for the files still coming/.test(e.text),
                   'a tap on the title waiting');
    assert.equal(titleBeforeAsked, true, 'the title came before the later data was asked for');
    await animationFrames(page, 30);
    assert.equal(trace.find((e) => e.event === 'scene' && e.layer === 'menu'), undefined, 'no grid before the data');
    release();
    await trace.waitForScene('menu');
    assert.ok(trace.find((e) => e.event === 'log' && /asks for less motion/.test(e.text)), trace.lines.join('\n'));
    await context.close();
  });
});

describe('settings.json', () => {
  test('a broken settings.json beside the page is named on the console and the game plays on', async () => {
    const site = await ownSite({ 'settings.json': '{"serverBaseUrl": "https://stages.example.org/",\n "storeUrl": }' });
    const context = await session.newContext(phone);
    const { page, trace } = await openGame({ url: site.url }, context);
    await trace.waitForScene('title');
    assert.ok(trace.lines.some((line) => /^pomu-plus: \/settings\.json:2: malformed settings: .*\(using the default settings\)$/.test(line)),
              trace.lines.join('\n'));
    await page.close();
    await context.close();
    await site.close();
  });
});

describe('sound', () => {
  test('the sound device opens at the first touch, and the browser lets it play', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context);
    await trace.waitForScene('title');
    const audio = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
    await page.waitForTimeout(500);
    assert.equal(await audio(), 'none');
    await page.touchscreen.tap(195, 600);
    await page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running', null, { timeout: 10000 });
    assert.ok(!trace.lines.some((line) => /Audio: cannot/.test(line)), trace.lines.join('\n'));
    await context.close();
  });
});
