// A player's stage found and played in the page on a phone, by touch: the page
// and the stage service on one origin (pomu-server --site), a stage uploaded
// through the API with its proof, then the title, the FIND tab, the stage's
// id on the pad and PLAY open it on the game screen; and the address
// index.html#stage/ID opens one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { kScreenWait, phone, phoneTargets, startServiceSession, tapUntil, Trace, uploadStage } from './harness.mjs';

const { padKey, playButton, findTab, title } = phoneTargets;

let session, service, browser;
before(async () => {
  session = await startServiceSession('players');
  ({ service, browser } = session);
});
after(async () => { await session?.close(); });

/// Uploads a one-ball stage in column `px` (cleared by the proof); its id.
const upload = (px) => uploadStage(session.service.base, `{"balls":[{"px":"${px}","py":"3"}]}`);

/// A phone's page of `address` ("index.html?trace..."), traced.
async function openPhone(address) {
  const context = await session.browser.newContext(phone);
  context.setDefaultTimeout(kScreenWait);
  const page = await context.newPage();
  const game = { context, page, touch: true, trace: new Trace(page) };
  await page.goto(`${session.service.base}${address}`);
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
  const asked = game.trace.find((e) => e.event === 'http' && e.url === `${session.service.base}v1/stages/${id}`);
  assert.ok(asked, `the page did not ask for stage ${id}:\n${game.trace.lines.slice(-30).join('\n')}`);
  await game.context.close();
});

test('the address index.html#stage/ID opens the stage on the game screen', async () => {
  const id = await upload(5);
  const game = await openPhone(`index.html?trace#stage/${id.toLowerCase()}`);
  await game.trace.waitForScene('game');
  assert.ok(game.trace.find((e) => e.event === 'http' && e.url === `${session.service.base}v1/stages/${id}`));
  await game.context.close();
});
