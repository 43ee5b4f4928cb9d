// MAKE in the page on a phone, by touch, against pomu-server serving the page
// and the stage service on one origin: the author makes a stage of one ball
// from MAKE, play-tests it to a clear, saves and publishes it; a friend with a fresh
// storage types its id on FIND and clears it; the author's My stages shows
// the play and the clear, shares it through the page's share and deletes it,
// and the saved draft comes back on NEW STAGE;
// with the service stopped, MAKE says so in the game's alert.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { editorTargets, kScreenWait, phone, phoneTargets, startServiceSession, tapUntil, Trace } from './harness.mjs';

const { title, makeTab, findTab, padKey, playButton } = phoneTargets;
// The MAKE page, the editor, the game and the alert on the phone, in CSS pixels.
// (The editor's own buttons and cells come from its "editorLayout" event.)
const newStage = [195, 204];
const largestBall = [195, 585];
const fieldMiddle = [195, 422];
const gameBack = [42, 112];
const firstRowShare = [204, 314];
const firstRowDelete = [355, 314];
const alertLeft = [116, 508];

let session, service, browser;
before(async () => {
  session = await startServiceSession('make');
  ({ service, browser } = session);
});
after(async () => { await session?.close(); });

/// A page of the game in `context` (a phone's), traced, on the menu.
async function openMenu(context) {
  const page = await context.newPage();
  const game = { context, page, touch: true, trace: new Trace(page) };
  await page.goto(`${service.base}index.html?trace`);
  await game.trace.waitForScene('title');
  await tapUntil(game, title, (e) => e.event === 'scene' && e.layer === 'menu', 'the menu after the title');
  return game;
}

async function phoneContext() {
  const context = await browser.newContext(phone);
  context.setDefaultTimeout(kScreenWait);
  return context;
}

/// Chooses the largest ball and drops it in the middle; the attempt's end.
async function clearByTouch(game) {
  await tapUntil(game, largestBall, (e) => e.event === 'attempt', 'the attempt after the size');
  await tapUntil(game, fieldMiddle, (e) => e.event === 'drop', 'the drop');
  return game.trace.waitFor((e) => e.event === 'gameover', 'the end of the attempt');
}

test('a stage made by touch is published, found, cleared, counted, shared and deleted', async () => {
  const author = await phoneContext();
  let game = await openMenu(author);
  await tapUntil(game, makeTab, (e) => e.event === 'mystages', 'My stages after the MAKE tab');
  await tapUntil(game, newStage, (e) => e.event === 'scene' && e.layer === 'editor', 'the editor');
  const editor = editorTargets(await game.trace.waitFor((e) => e.event === 'editorLayout', 'the editor laid out'));
  await tapUntil(game, editor.middle('EDITOR_SKIP'), (e) => e.event === 'editorTutorial' && e.step === -1,
                 'the first-use tutorial skipped');
  await tapUntil(game, editor.cell(5, 1), (e) => e.event === 'edit' && e.change === 'place', 'a ball placed');
  await tapUntil(game, editor.middle('EDITOR_PLAY'), (e) => e.event === 'scene' && e.layer === 'game', 'the play-test');
  const end = await clearByTouch(game);
  assert.equal(end.cleared, true);
  await tapUntil(game, gameBack, (e) => e.event === 'scene' && e.layer === 'editor', 'the editor after the play-test');
  // Saved, the draft stays in the page's storage (not a download).
  let downloads = 0;
  game.page.on('download', () => { downloads += 1; });
  const saved = await tapUntil(game, editor.middle('EDITOR_SAVE'), (e) => e.event === 'edit' && e.change === 'save',
                               'the stage saved');
  assert.equal(saved.made, true);
  assert.equal(saved.file, '/data/stage-new.json');
  const draft = await game.page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/stage-new.json')));
  assert.match(draft, /"px":"5","py":"1"/);
  assert.equal(downloads, 0, 'the draft was offered as a download');
  const published = await tapUntil(game, editor.middle('PUBLISH'), (e) => e.event === 'publish', 'the stage published');
  assert.equal(published.status, 201);
  const id = published.id;
  const shown = await game.trace.waitFor((e) => e.event === 'alert' && e.title === 'PUBLISHED', 'the id shown');
  assert.match(shown.message, new RegExp(`${id}[\\s\\S]*index\\.html#stage/${id}`));
  // The token is kept in the page's save file and shown in no console line.
  const save = await game.page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/saveData.db')));
  const token = /<key>playerToken<\/key>\s*<string>([A-Za-z0-9_-]{43})<\/string>/.exec(save)?.[1];
  assert.ok(token, 'no token in the save file');
  assert.ok(!game.trace.lines.some((line) => line.includes(token)), 'the token was in a console line');
  await game.page.close();

  // A friend with a fresh storage finds it by its id and clears it.
  const friend = await phoneContext();
  const other = await openMenu(friend);
  await tapUntil(other, findTab, (e) => e.event === 'page' && e.page === 2003, 'the FIND page');
  for (const c of id) await other.page.touchscreen.tap(...padKey(c));
  await tapUntil(other, playButton, (e) => e.event === 'scene' && e.layer === 'game', 'the game after PLAY');
  assert.equal((await clearByTouch(other)).cleared, true);
  await other.trace.waitFor((e) => e.event === 'log' && e.text?.includes(`counted a play of ${id} and its clear`),
                            'the play counted');
  await friend.close();

  // The author's My stages: the play and the clear, the share, the deletion.
  game = await openMenu(author);
  const listed = await tapUntil(game, makeTab, (e) => e.event === 'mystages', 'My stages');
  assert.deepEqual(listed.stages, [{ id, plays: 1, clears: 1 }]);
  const shared = await tapUntil(game, firstRowShare, (e) => e.event === 'host' && e.call === 'openTweetDialogWithImage',
                                'the share');
  assert.match(shared.args[0], new RegExp(`pomu-plus://stage/${id}`));
  await tapUntil(game, firstRowDelete, (e) => e.event === 'alert' && e.title === 'DELETE', 'the question');
  const deleted = await tapUntil(game, alertLeft, (e) => e.event === 'delete', 'the deletion');
  assert.equal(deleted.status, 204);
  await game.trace.waitFor((e) => e.event === 'mystages' && e.count === 0, 'the list without it');
  assert.equal((await fetch(`${service.base}v1/stages/${id}`)).status, 404);
  // The draft saved in the first visit comes back: its ball is there to select.
  await tapUntil(game, newStage, (e) => e.event === 'scene' && e.layer === 'editor', 'the editor on the draft');
  const selected = await tapUntil(game, editor.cell(5, 1), (e) => e.event === 'edit', 'a tap on the draft\'s ball');
  assert.equal(selected.change, 'select');
  assert.equal(selected.balls, 1);
  await game.page.close();

  // The service stopped: MAKE says so; the stage grid is still there to play.
  service.stop();
  game = await openMenu(author);
  await tapUntil(game, makeTab, (e) => e.event === 'alert' && /reach/.test(e.message), 'the alert without a service');
  await author.close();
});
