// The daily challenge in the page on a phone, by touch: the page and the
// stage service on one origin (pomu-server --site), a stage uploaded through
// the API and featured, so it is the day's; the title, the DAILY tab, PLAY,
// and the first attempt's drop goes to the service as the day's ranked run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { kScreenWait, phone, phoneTargets, startServiceSession, tapUntil, Trace, uploadStage } from './harness.mjs';

/// Where to tap on a 390 × 844 phone, in CSS pixels.
const { title, dailyTab } = phoneTargets;
const playButton = [195, 254];
const smallBall = [195, 363];
const field = [195, 560];

let session;
before(async () => { session = await startServiceSession('daily'); });
after(async () => { await session?.close(); });

/// Uploads a one-ball stage and features it: the daily challenge's only stage; its id.
async function featureStage() {
  const id = await uploadStage(session.service.base, '{"balls":[{"px":"5","py":"2"}]}');
  const featured = spawnSync(process.env.POMU_SERVER_PROGRAM,
                             ['feature', id, '--database', `sqlite:${join(session.folder, 'stages.db')}`], { encoding: 'utf8' });
  assert.equal(featured.status, 0, featured.stderr);
  return id;
}

test('on a phone, DAILY shows the day\'s stage and its first attempt is sent as the ranked run', async () => {
  await featureStage();
  const daily = await (await fetch(`${session.service.base}v1/daily`)).json();
  const context = await session.browser.newContext(phone);
  context.setDefaultTimeout(kScreenWait);
  const page = await context.newPage();
  const game = { context, page, touch: true, trace: new Trace(page) };
  await page.goto(`${session.service.base}index.html?trace`);
  await game.trace.waitForScene('title');
  await tapUntil(game, title, (e) => e.event === 'scene' && e.layer === 'menu', 'the menu after the title');
  await tapUntil(game, dailyTab, (e) => e.event === 'page' && e.page === 2005, 'the DAILY page after its tab');
  for (const url of [`v1/daily`, `v1/daily/${daily.date}/ranking?limit=100`])
    await game.trace.waitFor((e) => e.event === 'http' && e.url === `${session.service.base}${url}`, `the page asking ${url}`);
  await tapUntil(game, playButton, (e) => e.event === 'scene' && e.layer === 'game', 'the game after PLAY');
  await tapUntil(game, smallBall, (e) => e.event === 'attempt', 'an attempt after a size');
  await tapUntil(game, field, (e) => e.event === 'drop', 'a drop after a touch on the field');
  await game.trace.waitFor((e) => e.event === 'http' && e.url === `${session.service.base}v1/daily/${daily.date}/runs`,
                           'the ranked run sent', 2 * kScreenWait);
  await game.trace.waitFor((e) => e.event === 'log' && e.text.startsWith(`the daily run of ${daily.date} `),
                           'the service\'s answer to the run');
  const ranking = await (await fetch(`${session.service.base}v1/daily/${daily.date}/ranking`)).json();
  assert.equal(ranking.date, daily.date);
  await context.close();
});
