// The page on the windows where it once went wrong: the rows behind the
// sibling game and the additional stages on a phone, the stage grid on a
// desktop window and a landscape phone, the screen reader's names and live
// region, the page's own files in the service worker's scope, the page with
// JavaScript off, and site data cleared while the game runs.
//
// Tap positions (CSS pixels) are those of the desktop program's headless
// pictures of the same frame sizes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { kScreenWait, openGame, phone, startSession, tapUntil } from './harness.mjs';
import { readPng } from './png.mjs';

const onPhone = {
  tile31: [43, 697],      // the grid of 34 cleared stages, scrolled to its top
  tile51: [43, 626],      // the grid of 50 cleared stages, scrolled to its bottom
  smallBall: [195, 363],  // the size choice's first button
};
const desktop720 = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };
const landscapePhone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

const scene = (layer) => (e) => e.event === 'scene' && e.layer === layer;
const stages = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i).join('+');
const announced = (page) => page.locator('#announce').textContent();

/// Marks the review prompt as answered in the save data the page keeps, and
/// opens the page again on it.
async function reviewAnswered(game) {
  const settled = () => game.page.evaluate(() => Module.pomuStore.settled());
  assert.deepEqual(await settled(), { ok: true, fault: '' });
  await game.page.evaluate(() => {
    const file = '/data/saveData.db';
    const text = new TextDecoder().decode(Module.FS.readFile(file));
    Module.FS.writeFile(file, text.replace('<dict>', '<dict>\n<key>pomu_plus_review</key>\n<true/>'));
    Module.pomuStore.commit('/data');
  });
  assert.deepEqual(await settled(), { ok: true, fault: '' });
  const from = game.trace.events.length;
  await game.page.reload();
  await game.trace.waitForScene('title', undefined, from);
}

/// Opens the game on `device` at `address` and taps through the title to
/// the grid (with `reviewed`, the review prompt answered before).
async function toStageGrid(device, address = '', reviewed = false) {
  const context = await session.newContext(device);
  const game = { context, touch: !!device.hasTouch, ...(await openGame(session, context, address)) };
  await game.trace.waitForScene('title');
  if (reviewed) await reviewAnswered(game);
  const { width, height } = device.viewport;
  await tapUntil(game, [width / 2, height * 0.66], scene('menu'), 'stage grid after a tap on the title');
  return game;
}

describe('on a phone', () => {
  test('stage 31 and an additional stage open and play; the live region names each screen', async () => {
    const game = await toStageGrid(phone, `#clear/${stages(1, 34)}`, true);
    assert.equal(await announced(game.page), 'Stage select');
    await tapUntil(game, onPhone.tile31, scene('game'), 'stage 31 after a tap on its tile');
    assert.equal(await announced(game.page), 'Stage 31');
    const first = await tapUntil(game, onPhone.smallBall, (e) => e.event === 'attempt', 'an attempt of stage 31');
    assert.equal(first.stage, 31);

    // The rest of the built-in stages cleared: back on the grid, the
    // additional stages come from the bundled server.
    await game.page.evaluate((link) => { location.hash = link; }, `clear/${stages(35, 50)}`);
    await game.trace.waitFor((e) => e.event === 'log' && e.text.includes('clear/35+'), 'the hand-over');
    let from = game.trace.events.length;
    await game.page.keyboard.press('Escape');
    await game.trace.waitFor(scene('menu'), 'the menu', undefined, from);
    await game.trace.waitFor((e) => e.event === 'http' && e.url.endsWith('plus/count.json'), 'the count request', undefined, from);
    from = game.trace.events.length;
    await tapUntil(game, onPhone.tile51, scene('game'), 'stage 51 after a tap on its tile');
    await game.trace.waitFor((e) => e.event === 'http' && e.url.endsWith('plusadditions/1.json'), 'stage 51', undefined, from);
    const additional = await tapUntil(game, onPhone.smallBall, (e) => e.event === 'attempt', 'an attempt of stage 51');
    assert.equal(additional.stage, 51);
    assert.equal(await announced(game.page), 'Stage 51');
    await game.context.close();
  });
});

describe('back', () => {
  test('opened from a hand-over link, the link is handed over once and the first back leaves the page', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context, '#clear/3+4');
    await trace.waitForScene('title');
    await page.goBack();
    assert.equal(page.url(), 'about:blank');
    assert.equal(trace.events.filter((e) => e.event === 'log' && e.text.includes('pomu-plus://clear/3+4')).length, 1);
    await context.close();
  });
});

/// The box of the stage grid's green tile outlines (bright on cleared tiles,
/// dimmer on the others) on a picture of the page, below the title (the top
/// `skip` pixels left out) and above the row `end`.
function tileBox(shot, skip, end) {
  let left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (let y = skip; y < end; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const [r, g, b] = shot.pixel(x, y);
      if (!(g > 100 && g > r + 50 && g > b + 20)) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  return { left, right, top, bottom };
}

describe('on a landscape phone', () => {
  test('every button is hit by a touch 44 CSS pixels wide, and a sign asks to turn the phone', async () => {
    const game = await toStageGrid(landscapePhone, `#clear/${stages(1, 6)}`);
    assert.equal(await game.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'flex');
    await tapUntil(game, [379, 136], scene('game'), 'stage 7 after a tap on its tile');
    // The corner button (22 pixels) 15 pixels right of and below its centre.
    await tapUntil(game, [336 + 15, 20 + 15], scene('menu'), 'the grid after a tap beside the corner button');
    await tapUntil(game, [379, 136], scene('game'), 'stage 7 again');
    // The first size (32 pixels high) 20 pixels above its centre.
    const attempt = await tapUntil(game, [422, 161 - 20], (e) => e.event === 'attempt', 'an attempt after a tap above the size');
    assert.equal(attempt.size, 0);
    await game.context.close();
  });
});

describe('without WebGL', () => {
  test('the software drawing fills the page and a tap lands where it shows', async () => {
    const plain = await startSession(['--disable-webgl']);
    try {
      const context = await plain.newContext(phone);
      const game = { context, touch: true, ...(await openGame(plain, context)) };
      await game.trace.waitForScene('title');
      assert.ok(game.trace.lines.some((line) => /no WebGL; drawing in software/.test(line)), 'drawn in software');
      assert.deepEqual(await game.page.evaluate(() => [canvas.width, canvas.height]), [390, 844]);
      await tapUntil(game, [195, 560], scene('menu'), 'the grid after a tap on the title');
      await game.page.waitForTimeout(500);
      // The grid's first tile where the window's layout puts it (not in the corner third).
      const shot = readPng(await game.page.screenshot({ scale: 'css' }));
      const outline = [];
      for (let x = 0; x < 100; ++x) {
        const [r, g] = shot.pixel(x, 243);
        if (g > 100 && g > r + 50) outline.push(x);
      }
      assert.ok(outline.length > 0 && outline[0] >= 5 && outline.at(-1) <= 85, `the tile's outline at x ${outline}`);
      await tapUntil(game, [43, 243], scene('tutorial'), 'stage 1 after a tap on its tile');
      await context.close();
    } finally {
      await plain.close();
    }
  });
});

describe('on wide windows', () => {
  for (const [name, device] of [['a 1280 × 720 desktop', desktop720], ['an 844 × 390 landscape phone', landscapePhone]]) {
    test(`on ${name} the grid is centred under the title and whole`, async () => {
      // 15 cleared stages: four rows open, tiles 1 to 20.
      const game = await toStageGrid(device, `#clear/${stages(1, 15)}`);
      const { width, height } = device.viewport;
      const unit = height / 1136;  // pixels a field unit
      await game.page.waitForTimeout(500);
      // Above the menu's page tabs, which stand along the field's bottom in the same green.
      const box = tileBox(readPng(await game.page.screenshot()), Math.round(170 * unit), height - Math.round(110 * unit));
      assert.ok(Math.abs((box.left + box.right) / 2 - width / 2) <= 3, `tiles from x ${box.left} to ${box.right}`);
      // Four rows whole: three pitches of 124 units and a tile of 110.
      assert.ok(Math.abs(box.bottom - box.top - (3 * 124 + 110) * unit) <= 6, `tiles from y ${box.top} to ${box.bottom}`);
      assert.ok(box.bottom < height - 2);
      await game.context.close();
    });
  }
});

describe('the page itself', () => {
  test('the canvas is named, JavaScript off shows a message, the page zooms, the icons are there and nothing is missing', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context);
    const failed = [];
    page.on('response', (reply) => { if (reply.status() >= 400) failed.push(`${reply.status()} ${reply.url()}`); });
    await trace.waitForScene('title');
    assert.match(await page.locator('#canvas').getAttribute('aria-label'), /^Pomu\+/);
    assert.equal(await page.locator('#announce').getAttribute('aria-live'), 'polite');
    assert.doesNotMatch(await page.locator('meta[name=viewport]').getAttribute('content'), /user-scalable|maximum-scale/);
    assert.equal(await page.locator('#status').getAttribute('class'), 'done');
    assert.deepEqual(failed, [], 'no file of the page is missing (settings.json among them)');
    for (const icon of ['icons/48x48/pomu-plus.png', 'icons/apple-touch-icon.png', 'icons/maskable.png']) {
      const reply = await page.request.get(session.url + icon);
      assert.equal(reply.headers()['content-type'], 'image/png', icon);
    }
    const manifest = await (await page.request.get(session.url + 'manifest.webmanifest')).json();
    assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable' && icon.src === 'icons/maskable.png'));
    await context.close();

    const off = await session.browser.newContext({ ...phone, javaScriptEnabled: false });
    const still = await off.newPage();
    await still.goto(session.url + 'index.html');
    assert.match(await still.locator('body').innerText(), /needs JavaScript/);
    await off.close();
  });

  test("the service worker gives the page only to the page's address: the manifest and an icon open as themselves", async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context);
    await trace.waitForScene('title');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const tab = await context.newPage();
    const manifest = await tab.goto(session.url + 'manifest.webmanifest');
    assert.equal(manifest.headers()['content-type'], 'application/manifest+json');
    assert.match(await manifest.text(), /"name": "Pomu\+"/);
    const icon = await tab.goto(session.url + 'icons/64x64/pomu-plus.png');
    assert.equal(icon.headers()['content-type'], 'image/png');
    const page2 = await tab.goto(session.url + 'index.html?trace');
    assert.match(await page2.text(), /<canvas id="canvas"/);
    await context.close();
  });

  test("site data cleared while the game runs: the next write saves again", async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context, '#clear/1');
    await trace.waitForScene('title');
    const settled = () => page.evaluate(() => Module.pomuStore.settled());
    assert.deepEqual(await settled(), { ok: true, fault: '' });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.clearDataForOrigin', { origin: session.url.replace(/\/$/, ''), storageTypes: 'indexeddb' });
    await page.evaluate(() => { location.hash = 'clear/2'; });
    await trace.waitFor((e) => e.event === 'log' && /clear\/2/.test(e.text), 'the second hand-over');
    assert.deepEqual(await settled(), { ok: true, fault: '' });
    const stored = await page.evaluate(() => new Promise((done, fail) => {
      const open = indexedDB.open('pomu-plus', 1);
      open.onerror = () => fail(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction('files').objectStore('files').get('saveData.db');
        get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result) : '');
      };
    }));
    assert.match(stored, /<integer>1<\/integer>\s*<integer>2<\/integer>/);
    assert.ok(!trace.find((e) => e.event === 'alert'), 'no save-failure alert');
    await context.close();
  }, { timeout: kScreenWait });
});
