// A player's stage found and played in the page on a phone, by touch: the page
// and the stage service on one origin (pomu-server --site), a stage uploaded
// through the API with its proof, then the title, the FIND tab, the stage's
// id on the pad and PLAY open it on the game screen; and the address
// index.html#stage/ID opens one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { findChromium, kScreenWait, phone, startService, tapUntil, Trace } from './harness.mjs';

/// The pad of the FIND page on a 390 × 844 phone, in CSS pixels: 6 columns of
/// the id's alphabet, then the PLAY button; the tabs along the bottom.
const alphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const padKey = (c) => {
  const i = alphabet.indexOf(c);
  return [36 + (i % 6) * 63.4, 276 + Math.floor(i / 6) * 63.4];
};
const playButton = [195, 668];
const findTab = [259, 737];
const title = [195, 600];

let folder, service, browser;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'pomu-players-'));
  service = await startService(folder);
  browser = await chromium.launch({ executablePath: findChromium(), headless: true,
                                    args: ['--disable-gpu', '--no-first-run', '--enable-unsafe-swiftshader'] });
});
after(async () => {
  await browser?.close();
  service?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

/// Uploads a one-ball stage in column `px` (cleared by the proof); its id.
async function upload(px) {
  const player = await (await fetch(`${service.base}v1/players`, { method: 'POST', body: '{}' })).json();
  const uploaded = await fetch(`${service.base}v1/stages`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${player.token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ document: `{"balls":[{"px":"${px}","py":"3"}]}`, proof: { size: 2, x: 320, at: 0.1 } }),
  });
  assert.equal(uploaded.status, 201);
  return (await uploaded.json()).id;
}

/// A phone's page of `address` ("index.html?trace..."), traced.
async function openPhone(address) {
  const context = await browser.newContext(phone);
  context.setDefaultTimeout(kScreenWait);
  const page = await context.newPage();
  const game = { context, page, touch: true, trace: new Trace(page) };
  await page.goto(`${service.base}${address}`);
  return game;
}

test('on a phone, FIND takes a stage id by touch and plays the stage', async () => {
  const id = await upload(4);
  const game = await openPhone('index.html?trace');
  const { page } = game;
  await game.trace.waitForScene('title');
  await tapUntil(game, title, (e) => e.event === 'scene' && e.layer === 'menu', 'the menu after the title');
  await tapUntil(game, findTab, (e) => e.event === 'page' && e.page === 2003, 'the FIND page after its tab');
  for (const c of id) await page.touchscreen.tap(...padKey(c));
  await tapUntil(game, playButton, (e) => e.event === 'scene' && e.layer === 'game', 'the game after PLAY');
  const asked = game.trace.find((e) => e.event === 'http' && e.url === `${service.base}v1/stages/${id}`);
  assert.ok(asked, `the page did not ask for stage ${id}:\n${game.trace.lines.slice(-30).join('\n')}`);
  await game.context.close();
});

test('the address index.html#stage/ID opens the stage on the game screen', async () => {
  const id = await upload(5);
  const game = await openPhone(`index.html?trace#stage/${id.toLowerCase()}`);
  await game.trace.waitForScene('game');
  assert.ok(game.trace.find((e) => e.event === 'http' && e.url === `${service.base}v1/stages/${id}`));
  await game.context.close();
});
