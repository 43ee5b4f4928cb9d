// The settings screen in the page on a phone: choices made by touch and the
// phone's keyboard survive a reload (kept in /data/settings.json and the
// stored settings, which live in IndexedDB), erasing the save data leaves a
// fresh install, and the browser's back returns to the menu.
//
// Where things are on the 390 × 844 phone, in CSS pixels: the design space
// is 640 × 1385 there (0.609 CSS pixels a unit), the field its whole width.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, phone, startSession, tapUntil } from './harness.mjs';

const onPhone = {
  title: [195, 560],
  gear: [347, 112],
  sound: [296, 190],
  language: [296, 251],
  motion: [296, 373],
  palette: [296, 434],
  service: [296, 495],
  erase: [195, 587],
  eraseYes: [274, 507],  // the confirmation's right button
};

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

const scene = (layer) => (e) => e.event === 'scene' && e.layer === layer;
const shows = (check) => (e) => e.event === 'settings' && check(e);

/// From the title (just loaded) to the settings screen.
async function toSettings(game) {
  await game.trace.waitForScene('title');
  await tapUntil(game, onPhone.title, scene('menu'), 'the menu after a tap on the title');
  return tapUntil(game, onPhone.gear, shows(() => true), 'the settings screen after a tap on the gear');
}

/// Reloads the page once what it wrote is in IndexedDB.
async function reload(game) {
  assert.deepEqual(await game.page.evaluate(() => Module.pomuStore.settled()), { ok: true, fault: '' });
  const from = game.trace.events.length;
  await game.page.reload();
  await game.trace.waitFor(scene('title'), 'the title after the reload', undefined, from);
}

const dataFiles = (page) => page.evaluate(() => Module.FS.readdir('/data').filter((n) => n !== '.' && n !== '..'));

test('on a phone every choice made by touch survives a reload, and erasing leaves a fresh install', async () => {
  const context = await session.newContext(phone);
  const game = { context, touch: true, ...(await openGame(session, context)) };
  const first = await toSettings(game);
  assert.equal(first.language, '');
  await tapUntil(game, onPhone.language, shows((e) => e.language === 'en'), 'English');
  await tapUntil(game, onPhone.sound, shows((e) => !e.sound), 'the sound off');
  await tapUntil(game, onPhone.motion, shows((e) => e.reducedMotion), 'less motion');
  await tapUntil(game, onPhone.palette, shows((e) => e.colourBlindPalette), 'the colour-blind palette');
  // The address typed on the phone's keyboard, into the page's own text field.
  await tapUntil(game, onPhone.service, (e) => e.event === 'alert' && e.title === 'Stage service', 'the address field');
  assert.equal(await game.page.evaluate(() => document.activeElement?.id), 'pomu-text');
  const from = game.trace.events.length;
  await game.page.keyboard.type('http://127.0.0.1:9/x');
  await game.page.keyboard.press('Backspace');
  await game.page.keyboard.press('Enter');
  const typed = await game.trace.waitFor(shows(() => true), 'the address kept', undefined, from);
  assert.equal(typed.stageService, 'http://127.0.0.1:9/');

  await reload(game);
  const kept = await toSettings(game);
  assert.deepEqual([kept.language, kept.sound, kept.reducedMotion, kept.colourBlindPalette], ['en', false, true, true]);
  assert.equal(kept.stageService, 'http://127.0.0.1:9/');

  await tapUntil(game, onPhone.erase, (e) => e.event === 'alert' && e.title === 'ERASE SAVE DATA', 'the question');
  await tapUntil(game, onPhone.eraseYes, scene('title'), 'the title after the erase');
  assert.ok(!(await dataFiles(game.page)).includes('settings.json'), 'the choices are gone');
  await reload(game);
  const fresh = await toSettings(game);
  assert.deepEqual([fresh.language, fresh.sound, fresh.reducedMotion, fresh.colourBlindPalette], ['', true, false, false]);
  // The page's own origin is its stage service when no address was given.
  assert.equal(fresh.stageService, new URL(session.url).origin + '/');
  // The screen is named for a screen reader, and the browser's back leads to the menu.
  assert.equal(await game.page.textContent('#announce'), 'SETTINGS');
  const beforeBack = game.trace.events.length;
  await game.page.goBack();
  await game.trace.waitFor(scene('menu'), 'the menu after the browser\'s back', undefined, beforeBack);
  await context.close();
});
