// The game's page in Debian's chromium: loading, touch on a phone, the
// browser's back, hand-over links in the address and a desktop window.
//
// Where things are on screen: the positions (in CSS pixels) of the screens'
// buttons at these two viewports, as the desktop program draws the same
// frame sizes (--headless --size 390x844 / 1280x800 --screenshot).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, openGame, phone, startSession } from './harness.mjs';
import { readPng } from './png.mjs';

const onPhone = {
  title: [195, 560],
  tiles: [[43, 243], [119, 243], [195, 243], [270, 243], [346, 243]],
  smallBall: [195, 363],  // the size choice's first button: 2 points
  field: [195, 560],
};
const onDesktop = { title: [640, 560], firstTile: [879, 393] };

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

/// Taps (or clicks) at `point` every half second until the trace shows an
/// event `test` accepts that came after the first tap; returns it. A screen
/// may still ignore touches while it comes in (the title's splash).
async function tapUntil(game, point, test, what, ms = 30000) {
  const from = game.trace.events.length;
  const end = Date.now() + ms;
  for (;;) {
    if (game.touch) await game.page.touchscreen.tap(...point);
    else await game.page.mouse.click(...point);
    try {
      return await game.trace.waitFor(test, what, 500, from);
    } catch (error) {
      if (Date.now() > end) throw error;
    }
  }
}

const scene = (layer) => (e) => e.event === 'scene' && e.layer === layer;

/// Opens the game on `device` and taps through the title to the stage grid.
async function toStageGrid(device, address = '') {
  const context = await session.newContext(device);
  const game = { context, touch: !!device.hasTouch, ...(await openGame(session, context, address)) };
  await game.trace.waitForScene('title');
  const point = device === phone ? onPhone.title : onDesktop.title;
  await tapUntil(game, point, scene('menu'), 'stage grid after a tap on the title');
  return game;
}

/// The page's picture in CSS pixels.
async function picture(page) {
  return readPng(await page.screenshot({ scale: 'css' }));
}

/// The save file's text, read from the page's file system.
async function saveFile(page) {
  return page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/saveData.db')));
}

/// The integers of the save file's array under `key`.
function savedArray(text, key) {
  const match = text.match(new RegExp(`<key>${key}</key>\\s*<array>([\\s\\S]*?)</array>`));
  return match ? [...match[1].matchAll(/<integer>(-?\d+)<\/integer>/g)].map((m) => Number(m[1])) : [];
}

describe('on a phone', () => {
  test('the page loads and the title appears on a canvas at the device pixel ratio', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context);
    await trace.waitForScene('title');
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {
        width: c.width,
        height: c.height,
        scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
        touchAction: getComputedStyle(c).touchAction,
      };
    });
    assert.deepEqual(canvas, { width: 390 * 3, height: 844 * 3, scrolls: false, touchAction: 'none' });
    await context.close();
  });

  test('a tap reaches the stage grid, and stage 1 is played to the clear by touch, paying its price', async () => {
    const game = await toStageGrid(phone);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    const attempt = await tapUntil(game, onPhone.smallBall, (e) => e.event === 'attempt', 'attempt after a size');
    assert.deepEqual([attempt.stage, attempt.price], [1, 2]);
    const paid = await game.trace.waitFor((e) => e.event === 'points', 'points paid');
    assert.equal(paid.value, 100 - attempt.price);

    await tapUntil(game, onPhone.field, (e) => e.event === 'drop', 'drop after a touch on the field');
    const over = await game.trace.waitFor((e) => e.event === 'gameover', 'end of the attempt', 60000);
    assert.deepEqual([over.stage, over.cleared], [1, true]);
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [1]);
    assert.match(await saveFile(game.page), new RegExp(`<key>point</key>\\s*<integer>${100 - attempt.price}</integer>`));
    await game.context.close();
  });

  test("the browser's back on the game screen goes to the menu; on the menu it ends the game, and the page stays", async () => {
    const game = await toStageGrid(phone);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    const address = game.page.url();
    let from = game.trace.events.length;
    await game.page.goBack();
    await game.trace.waitFor(scene('menu'), 'menu after the back', 30000, from);
    assert.equal(game.page.url(), address);
    assert.ok(await game.page.evaluate(() => history.state?.pomuCaught), 'the page keeps its history entry');

    // The back key on the menu quits the game, as on a phone; the page says so.
    await game.page.goBack();
    await game.page.waitForFunction(() => document.getElementById('status').textContent.includes('ended'));
    assert.equal(game.page.url(), address);
    await game.context.close();
  });

  test('a hand-over link in the fragment records its stages, also while the game runs, and leaves the address', async () => {
    const game = await toStageGrid(phone, '#clear/3+4');
    assert.equal(new URL(game.page.url()).hash, '', 'the fragment is taken out of the address bar');
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [3, 4]);

    // The grid shows the cleared tiles, 3 and 4, with their check mark (its
    // green disc at the tile's upper right corner).
    const grid = await picture(game.page);
    const marked = onPhone.tiles.map(([x, y]) => {
      const [r, g, b] = grid.pixel(x + 20, y - 20);
      return g > 150 && r < 120 && b < 200;
    });
    assert.deepEqual(marked, [false, false, true, true, false]);

    await game.page.evaluate(() => { location.hash = 'clear/7'; });
    await game.trace.waitFor((e) => e.event === 'log' && e.text.includes('pomu-plus://clear/7'), 'the new link');
    await game.page.waitForFunction(() => location.hash === '');
    await game.page.waitForFunction(
      () => /<integer>7<\/integer>/.test(new TextDecoder().decode(Module.FS.readFile('/data/saveData.db'))));
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [3, 4, 7]);
    await game.context.close();
  });
});

describe('on a desktop', () => {
  test('a landscape window shows the whole field, as tall as the window, in the middle', async () => {
    const game = await toStageGrid(desktop);
    await tapUntil(game, onDesktop.firstTile, scene('tutorial'), 'stage 1 after a click on its tile');
    await new Promise((done) => setTimeout(done, 500));
    const shot = await picture(game.page);
    // The field, 640 units wide and 1136 high, scaled to the window's 800
    // pixels: its walls' inner faces 450 pixels apart about the middle, from
    // the window's top to its bottom.
    const wallAt = (xs, y) => xs.find((x) => {
      const [r, g, b] = shot.pixel(x, y);
      return g > 120 && r < 100 && b < 200;
    });
    const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
    for (const y of [2, 400, 797]) {
      const left = wallAt(range(400, 420).reverse(), y), right = wallAt(range(860, 880), y);
      assert.ok(left !== undefined && right !== undefined, `both walls at y ${y}`);
      assert.ok(Math.abs((right - left) - 455) <= 8, `walls ${left} and ${right} at y ${y}`);
    }
    await game.context.close();
  });
});
