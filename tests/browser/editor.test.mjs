// The stage editor in the page (index.html#edit) on a phone in Debian's
// chromium: a ball placed by touch and saved arrives as a download holding
// the canonical document; Open takes a file from the browser's file picker;
// unsaved work makes the browser ask before the page closes; Prove plays its
// one-thread grid in the page and shows the clear map, and the service worker
// keeps the proof program only once it has been fetched; a stage that grid
// does not clear is not called unclearable, and the full grid is offered.
//
// Where things are on screen (CSS pixels of the 390×844 phone): the
// editor's layout for that frame, as the desktop draws it
// (pomu-plus --headless --size 390x844 --edit FILE --screenshot), with "Open"
// beside "Save" in the page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { animationFrames, kScreenWait, openGame, phone, startSession, tapUntil } from './harness.mjs';
import { readPng } from './png.mjs';

const onPhone = {
  cell: (px, py) => [18 + 24.4 * px, 527 + 24.4 * py],  // the middle of cell (px, py)
  open: [296, 82],
  save: [357, 82],
  prove: [296, 181],  // the left half of its line, beside Publish
  fullGrid: [249, 822],  // on the clear map, right of "Close"
};

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

const edit = (change) => (e) => e.event === 'edit' && e.change === change && e.made;

/// Taps "Save" and returns the download's name and bytes.
async function saveDownload(game) {
  const [download] = await Promise.all([
    game.page.waitForEvent('download', { timeout: kScreenWait }),
    tapUntil(game, onPhone.save, edit('save'), 'a save'),
  ]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return { name: download.suggestedFilename(), bytes: Buffer.concat(chunks) };
}

/// The files of the proof program the page's service worker keeps, sorted.
function keptProofFiles(page) {
  return page.evaluate(async () => {
    const names = [];
    for (const cacheName of await caches.keys())
      for (const request of await (await caches.open(cacheName)).keys()) {
        const name = new URL(request.url).pathname.split('/').pop();
        if (name.startsWith('pomu-prove.')) names.push(name);
      }
    return names.sort();
  });
}

/// The editor of a new page at index.html#edit on the phone.
async function openEditor() {
  const context = await session.newContext(phone);
  const game = await openGame(session, context, '#edit');
  await game.trace.waitForScene('editor');
  return game;
}

describe('the editor in the page', () => {
  test('a ball placed by touch is saved as a download of the canonical document', async () => {
    const game = await openEditor();
    const placed = await tapUntil(game, onPhone.cell(5, 0), edit('place'), 'a ball placed');
    assert.equal(placed.balls, 1);
    // The keys of undo and redo reach the editor (the page keeps other Ctrl keys for the browser).
    let from = game.trace.events.length;
    await game.page.keyboard.press('Control+z');
    assert.equal((await game.trace.waitFor(edit('undo'), 'an undo', undefined, from)).balls, 0);
    from = game.trace.events.length;
    await game.page.keyboard.press('Control+Shift+Z');
    assert.equal((await game.trace.waitFor(edit('redo'), 'a redo', undefined, from)).balls, 1);
    const saved = await saveDownload(game);
    assert.equal(saved.name, 'stage.json');
    // What `pomu-stages canon` prints for that ball: size 5 (the default) left out.
    assert.equal(saved.bytes.toString('latin1'), '{"balls":[{"mx":"0","my":"0","px":"5","py":"0"}]}\n');

    // Open: a picked document replaces the stage; saved, it is canonical.
    const [chooser] = await Promise.all([
      game.page.waitForEvent('filechooser', { timeout: kScreenWait }),
      game.page.touchscreen.tap(...onPhone.open),
    ]);
    assert.equal(chooser.isMultiple(), false);
    from = game.trace.events.length;
    await chooser.setFiles({
      name: 'two.json',
      mimeType: 'application/json',
      buffer: Buffer.from('{"balls":[{"px":2,"py":"1","mx":"4","my":"2"},{"mx":"0","my":"0","px":"5","py":"0","size":"3"}]}'),
    });
    const opened = await game.trace.waitFor(edit('open'), 'the picked file opened', undefined, from);
    assert.equal(opened.balls, 1, 'the event is the old stage\'s');
    await game.trace.waitForScene('editor', undefined, from);
    const again = await saveDownload(game);
    assert.equal(again.name, 'two.json');
    assert.equal(again.bytes.toString('latin1'),
                 '{"balls":[{"mx":"4","my":"2","px":"2","py":"1"},{"mx":"0","my":"0","px":"5","py":"0","size":"3"}]}\n');

    // A change not saved: closing the page asks first.
    await tapUntil(game, onPhone.cell(8, 4), edit('place'), 'a third ball placed');
    const asked = new Promise((done) => game.page.once('dialog', (dialog) => {
      done(dialog.type());
      dialog.accept();
    }));
    await game.page.close({ runBeforeUnload: true });
    assert.equal(await asked, 'beforeunload');
  });

  test('Prove plays the one-thread grid, shows the clear map, and the proof program is kept from then on', async () => {
    const game = await openEditor();
    // The service worker has kept the page, without the proof program: a
    // player never downloads it.
    await game.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((done) => setTimeout(done, 50));
    });
    assert.deepEqual(await keptProofFiles(game.page), []);
    const from = game.trace.events.length;
    // One tap: a second one would land on the map and play the drop under it.
    await game.page.touchscreen.tap(...onPhone.prove);
    await game.trace.waitFor(edit('prove'), 'the proof started', undefined, from);
    const proved = await game.trace.waitFor((e) => e.event === 'proved', 'the proof', 240000, from);
    assert.equal(proved.error, undefined);
    assert.equal(proved.tried, 3 * 21 * 21, 'x every 32 units, lift every 0.4 s, three sizes');
    // A stage without balls clears at every drop: the whole map is lit.
    assert.equal(proved.cleared, proved.tried);
    await animationFrames(game.page, 30);  // the map's first frames drawn
    const shot = readPng(await game.page.screenshot());
    let lit = 0;
    for (let y = 0; y < shot.height; y += 3)
      for (let x = 0; x < shot.width; x += 3) {
        const [r, g, b] = shot.pixel(x, y);
        if (Math.abs(r - 255) + Math.abs(g - 208) + Math.abs(b - 64) <= 6) ++lit;
      }
    assert.ok(lit > 1000, `the lit cells of the map on screen (${lit} sampled pixels)`);
    // Fetched once for the proof, the proof program is now in the cache.
    const proofFiles = ['pomu-prove.data', 'pomu-prove.js', 'pomu-prove.wasm'];
    for (const end = Date.now() + kScreenWait; ;) {
      const kept = await keptProofFiles(game.page);
      if (kept.join() === proofFiles.join()) break;
      assert.ok(Date.now() < end, `the proof program kept after the proof: ${kept.join(', ') || 'none'}`);
      await new Promise((done) => setTimeout(done, 200));
    }
    await game.page.close();
  });

  test('a stage the one-thread grid does not clear is offered the full grid, not called unclearable', async () => {
    const game = await openEditor();
    const [chooser] = await Promise.all([
      game.page.waitForEvent('filechooser', { timeout: kScreenWait }),
      game.page.touchscreen.tap(...onPhone.open),
    ]);
    let from = game.trace.events.length;
    // Two fast balls at the walls: no drop of the coarse grid reaches both.
    await chooser.setFiles({
      name: 'apart.json',
      mimeType: 'application/json',
      buffer: Buffer.from('{"balls":[{"mx":"0","my":"10","px":"1","py":"0"},{"mx":"0","my":"10","px":"9","py":"0"}]}'),
    });
    await game.trace.waitFor(edit('open'), 'the picked file opened', undefined, from);
    await game.trace.waitForScene('editor', undefined, from);
    from = game.trace.events.length;
    await game.page.touchscreen.tap(...onPhone.prove);
    const coarse = await game.trace.waitFor((e) => e.event === 'proved', 'the proof', 240000, from);
    assert.equal(coarse.error, undefined);
    assert.equal(coarse.tried, 3 * 21 * 21);
    assert.equal(coarse.cleared, 0);
    assert.equal(coarse.full, false, 'the map says it played a coarse grid');
    from = game.trace.events.length;
    await animationFrames(game.page, 10);
    await tapUntil(game, onPhone.fullGrid, (e) => e.event === 'proving' && e.full, 'the full grid proving');
    const proving = game.trace.events.slice(from).find((e) => e.event === 'proving');
    assert.equal(proving.drops, 19683);
    await game.page.close();
  });
});
