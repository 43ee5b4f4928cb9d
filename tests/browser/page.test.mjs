// The game's page in Debian's chromium: loading, touch on a phone, the
// browser's back, hand-over links in the address and a desktop window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, phone, startSession } from './harness.mjs';

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

describe('on a phone', () => {
  test('the page loads and the title appears on a canvas at the device pixel ratio', async () => {
    const context = await session.newContext(phone);
    const { page, trace } = await openGame(session, context);
    await trace.waitForScene('title');
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, scrollable: document.scrollingElement.scrollHeight > innerHeight };
    });
    assert.deepEqual(canvas, { width: 390 * 3, height: 844 * 3, scrollable: false });
    await context.close();
  });
});
