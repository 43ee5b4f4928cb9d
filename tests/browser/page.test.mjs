// The game's page in Debian's chromium: loading, touch on a phone, the
// browser's back, hand-over links in the address and a desktop window.
//
// Where things are on screen: the positions (in CSS pixels) of the screens'
// buttons at these two viewports, as the desktop program draws the same
// frame sizes (--headless --size 390x844 / 1280x800 --screenshot).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { animationFrames, desktop, kScreenWait, openGame, phone, startSession, tapUntil } from './harness.mjs';
import { strongColumns, textContrast } from './contrast.mjs';
import { readPng } from './png.mjs';

const onPhone = {
  title: [195, 560],
  tiles: [[43, 243], [119, 243], [195, 243], [270, 243], [346, 243]],
  smallBall: [195, 363],  // the size choice's first button: 2 points
  field: [195, 560],
  gaugeRow: 124,  // the middle of the energy gauge's bar
  // Boxes about texts in device pixels (ratio 3) during an attempt: the
  // disabled RESTART bar, the energy countdown beside the gauge.
  restartText: { x: 440, y: 2215, width: 290, height: 65 },
  countdownText: { x: 940, y: 300, width: 130, height: 90 },
  shareOffer: [195, 683],  // the size choice's share button, shown when short of points
  // Boxes about the size choice's heading and first price caption, in CSS pixels.
  choiceHeading: { x: 85, y: 248, width: 220, height: 28 },
  firstCost: { x: 165, y: 350, width: 56, height: 24 },
  banner: [250, 440],  // the sibling game's banner, shown when short of points after a share
};
const onDesktop = { title: [640, 560], firstTile: [465, 194] };

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

const scene = (layer) => (e) => e.event === 'scene' && e.layer === layer;

/// Makes the page's wall clock movable: `window.pomuClockShift` milliseconds
/// are added to it (the time away from a hidden tab).
const movableClock = (context) => context.addInitScript(() => {
  const now = Date.now;
  window.pomuClockShift = 0;
  Date.now = () => now.call(Date) + window.pomuClockShift;
});

/// Hides or shows the page as a switch of tabs does.
function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/// Hides the page, moves its clock by `ms` and shows it again; resolves once
/// the game is back from the background.
async function awayFor(game, ms) {
  let from = game.trace.events.length;
  await setHidden(game.page, true);
  await game.trace.waitFor((e) => e.event === 'sound' && e.call === 'pause', 'the background', undefined, from);
  await game.page.evaluate((ms) => { window.pomuClockShift += ms; }, ms);
  from = game.trace.events.length;
  await setHidden(game.page, false);
  await game.trace.waitFor((e) => e.event === 'sound' && e.call === 'resume', 'the foreground', undefined, from);
  return from;
}

/// Opens the game on `device` and taps through the title to the stage grid;
/// `prepare(context)` runs before the page opens.
async function toStageGrid(device, address = '', prepare = async () => {}) {
  const context = await session.newContext(device);
  await prepare(context);
  const game = { context, touch: !!device.hasTouch, ...(await openGame(session, context, address)) };
  await game.trace.waitForScene('title');
  const point = device.isMobile ? onPhone.title : onDesktop.title;
  await tapUntil(game, point, scene('menu'), 'stage grid after a tap on the title');
  return game;
}

/// The page's picture in CSS pixels.
async function picture(page) {
  return readPng(await page.screenshot({ scale: 'css' }));
}

/// The first and last pixel of the energy gauge's bar on a phone's picture
/// (the bright green row under the points, as full as the points are).
function gaugeEnd(shot) {
  const lit = [];
  for (let x = 60; x < 330; ++x) {
    const [r, g, b] = shot.pixel(x, onPhone.gaugeRow);
    if (g > 150 && r < 150 && b < 200) lit.push(x);
  }
  assert.ok(lit.length > 100, 'the gauge shows');
  return { start: lit[0], end: lit[lit.length - 1] };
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
  test('the page loads and the title appears on a canvas at the device pixel ratio, which follows a turn and never zooms', async () => {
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
    // A double tap neither zooms nor scrolls the page.
    await page.touchscreen.tap(100, 700);
    await page.touchscreen.tap(100, 700);
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY]), [1, 0, 0]);

    // The phone turned: the canvas follows, still at the device pixel ratio.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      return c.width === 844 * 3 && c.height === 390 * 3;
    });
    await context.close();
  });

  test('a tap reaches the stage grid, and stage 1 is played to the clear by touch, paying its price, which the energy gauge shows; its texts stand out 4.5 : 1', async () => {
    const game = await toStageGrid(phone);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    const full = gaugeEnd(await picture(game.page));
    const attempt = await tapUntil(game, onPhone.smallBall, (e) => e.event === 'attempt', 'attempt after a size');
    assert.deepEqual([attempt.stage, attempt.price], [1, 2]);
    const paid = await game.trace.waitFor((e) => e.event === 'points', 'points paid');
    assert.equal(paid.value, 100 - attempt.price);
    // Every text at least 4.5 : 1 against what is behind it, on the picture
    // at the device's pixels.
    const shot = readPng(await game.page.screenshot());
    for (const [name, box] of [['RESTART', onPhone.restartText], ['the energy countdown', onPhone.countdownText]]) {
      const { ratio } = textContrast(shot, box);
      assert.ok(ratio >= 4.5, `${name}: ${ratio.toFixed(2)} : 1`);
    }
    // The gauge's bar comes to show the points (it moves for half a second,
    // and the gauge adds a point every 30 s): as much shorter than the full
    // bar as the points are below 100.
    const points = () => game.trace.events.filter((e) => e.event === 'points').at(-1).value;
    let shown;
    for (const end = Date.now() + 60000; Date.now() < end;) {
      const expected = (full.end - full.start + 1) * (100 - points()) / 100;
      shown = { shorter: full.end - gaugeEnd(await picture(game.page)).end, expected };
      if (Math.abs(shown.shorter - shown.expected) <= 1.5) break;
    }
    assert.ok(Math.abs(shown.shorter - shown.expected) <= 1.5, `the bar is ${shown.shorter} pixels shorter, not ${shown.expected}`);

    await tapUntil(game, onPhone.field, (e) => e.event === 'drop', 'drop after a touch on the field');
    const over = await game.trace.waitFor((e) => e.event === 'gameover', 'end of the attempt', 2 * kScreenWait);
    assert.deepEqual([over.stage, over.cleared], [1, true]);
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [1]);
    assert.match(await saveFile(game.page), new RegExp(`<key>point</key>\\s*<integer>${100 - attempt.price}</integer>`));
    await game.context.close();
  });

  test('at a device pixel ratio of 1 every letter of the size choice\'s thin texts keeps a stroke of 4.5 : 1', async () => {
    const game = await toStageGrid({ ...phone, deviceScaleFactor: 1 });
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    await animationFrames(game.page, 60);  // the choice faded in
    const shot = readPng(await game.page.screenshot());
    for (const [text, box] of [['SELECTBALLSIZE', onPhone.choiceHeading], ['COST', onPhone.firstCost]]) {
      const runs = strongColumns(shot, box);
      assert.ok(runs.length >= text.length, `${text}: strokes of 4.5 : 1 at ${JSON.stringify(runs)}`);
    }
    await game.context.close();
  });

  test("the browser's back follows the back key: on the game screen to the menu, on the grid and the title out of the page; Escape on the grid ends the game", async () => {
    const game = await toStageGrid(phone);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    const address = game.page.url();
    let from = game.trace.events.length;
    await game.page.goBack();
    await game.trace.waitFor(scene('menu'), 'menu after the back', undefined, from);
    assert.equal(game.page.url(), address);
    assert.ok(!(await game.page.evaluate(() => history.state?.pomuCaught)), 'on the grid the page keeps no entry of its own');

    // Escape is the back key too; the grid's own way back (Escape again)
    // ends the game, the page says so over the whole screen, and a tap
    // anywhere starts the game again.
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    from = game.trace.events.length;
    await game.page.keyboard.press('Escape');
    await game.trace.waitFor(scene('menu'), 'menu after Escape', undefined, from);
    await game.page.keyboard.press('Escape');
    await game.page.waitForFunction(() => document.getElementById('status').textContent.includes('ended'));
    from = game.trace.events.length;
    await game.page.touchscreen.tap(30, 820);
    await game.trace.waitFor(scene('title'), 'the title after a tap on the ended page', undefined, from);

    // On the title the browser's back leaves for the page before.
    await game.page.goBack();
    assert.equal(game.page.url(), 'about:blank');
    await game.context.close();
  });

  test('a hidden tab sends the game to the background; shown again, it credits the energy of the time away', async () => {
    const game = await toStageGrid(phone, '', movableClock);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    await tapUntil(game, onPhone.smallBall, (e) => e.event === 'attempt', 'attempt after a size');
    await game.trace.waitFor((e) => e.event === 'points' && e.value === 98, 'the price paid');
    // An hour away is more than the 100 points' worth (one per 30 s).
    const back = await awayFor(game, 3600 * 1000);
    await game.trace.waitFor((e) => e.event === 'points' && e.value === 100, 'the energy caught up', undefined, back);
    await game.context.close();
  });

  test('without the Web Share API a share offers the picture as a download and copies the text; a link opens in a new tab', async () => {
    const game = await toStageGrid(phone, '', async (context) => {
      await movableClock(context);
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    });
    // A clock put back an hour takes every point: the size choice offers a share.
    await awayFor(game, -3600 * 1000);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    assert.equal(await game.page.evaluate(() => typeof navigator.share), 'undefined', 'this chromium has no share sheet');
    // The picture a clear leaves in the data folder (here a picture of the page).
    const picture = await game.page.screenshot({ scale: 'css' });
    await game.page.evaluate((bytes) => Module.FS.writeFile('/data/screenshot.png', new Uint8Array(bytes)), [...picture]);

    const download = game.page.waitForEvent('download');
    const share = await tapUntil(game, onPhone.shareOffer,
                                 (e) => e.event === 'host' && e.call === 'openTweetDialogWithImage', 'a share');
    assert.equal((await download).suggestedFilename(), 'pomu-plus.png');
    const parts = [];
    for await (const part of await (await download).createReadStream()) parts.push(part);
    assert.ok(Buffer.concat(parts).equals(picture), 'the download is the share picture');
    assert.equal(await game.page.evaluate(() => navigator.clipboard.readText()), share.args[0]);
    // A notice says what was done.
    await game.page.waitForFunction(() => document.getElementById('notice').classList.contains('shown'));
    assert.equal(await game.page.locator('#notice').textContent(),
                 'Text copied and picture downloaded:\npaste them where you share.');

    // The share's bonus came; with the points gone again, the choice shows
    // the sibling game's banner, whose store page opens in a new tab (served
    // here by the test: the page never leaves the loopback).
    await game.trace.waitFor((e) => e.event === 'points' && e.value >= 100, 'the share bonus');
    await game.context.route((url) => !url.href.startsWith(session.url),
                             (route) => route.fulfill({ contentType: 'text/html', body: '<title>store</title>' }));
    await awayFor(game, -3600 * 1000);
    await game.page.keyboard.press('Escape');
    await game.trace.waitForScene('menu', undefined, game.trace.events.length - 1);
    await tapUntil(game, onPhone.tiles[0], scene('tutorial'), 'stage 1 after a tap on its tile');
    // The page counts the sibling game as installed (its rows open), so the
    // banner asks for the game's own link, which a page cannot open: the
    // store page opens instead.
    const tab = game.context.waitForEvent('page');
    const open = await tapUntil(game, onPhone.banner, (e) => e.event === 'host' && e.call === 'openBrowser', 'the banner');
    assert.equal(open.args[0], 'pomu://');
    const store = await tab;
    await store.waitForURL(/^https:\/\/play\.google\.com\//);
    // The game goes on in its own tab.
    const from = game.trace.events.length;
    await game.page.keyboard.press('Escape');
    await game.trace.waitFor(scene('menu'), 'the menu after the store opened', undefined, from);
    assert.equal(await game.page.locator('#status').getAttribute('class'), 'done');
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

  test('a fragment of 120 000 numbers, or one that is no hand-over, records nothing, and the save reads back after a reload', async () => {
    const game = await toStageGrid(phone, '#clear/3+4');
    const flood = 'clear/' + Array.from({ length: 120000 }, (_, i) => i + 51).join('+');
    for (const fragment of [flood, 'top', 'edit%00', 'clear/abc+-5+0', 'clear/%1b%5b2J']) {
      const from = game.trace.events.length;
      await game.page.evaluate((f) => { location.hash = f; }, fragment);
      await game.trace.waitFor((e) => e.event === 'log' &&
        (e.text.includes('refused a hand-over') || e.text.includes('holds no hand-over')), fragment.slice(0, 20),
        undefined, from);
      await game.page.waitForFunction(() => location.hash === '');
    }
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [3, 4]);
    for (const e of game.trace.events)
      if (e.event === 'log') assert.doesNotMatch(e.text, /[\x00-\x1f\x7f]/, 'every logged piece is escaped');

    const from = game.trace.events.length;
    await game.page.reload();
    await game.trace.waitFor(scene('title'), 'the title after the reload', undefined, from);
    assert.deepEqual(savedArray(await saveFile(game.page), 'dataStage'), [3, 4]);
    await game.context.close();
  });
});

describe('on a desktop', () => {
  test('a landscape window shows the whole field, as tall as the window, in the middle', async () => {
    const game = await toStageGrid(desktop);
    await tapUntil(game, onDesktop.firstTile, scene('tutorial'), 'stage 1 after a click on its tile');
    await animationFrames(game.page, 30);  // the screen's first frames drawn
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
