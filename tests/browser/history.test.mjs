// The play history in the page, on a small desktop window: twenty attempts on three
// stages played with the keyboard, each then watched again from the HISTORY
// page, and each ending as many frames after its choice as when it was played;
// and a replay address (index.html#replay/…) on a fresh save playing the
// desktop program's attempt to the same frame.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { animationFrames, fastFrames, openGame, startSession, tapUntil } from './harness.mjs';

// A small window (640 × 400 CSS pixels) draws fast even in software. Where
// things are on it, in CSS pixels (the field 0.352 pixels a unit about the
// window's centre): the title, the stage grid's tiles (44 pixels apart), the
// HISTORY list's rows (31 apart), its next page and WATCH AGAIN. The menu's
// pages are turned by swipes beside the field, whatever its tabs look like.
const small = { viewport: { width: 640, height: 400 }, deviceScaleFactor: 1 };
const onSmall = {
  title: [320, 280],
  tile: (stage) => [232.5 + ((stage - 1) % 5) * 44, 97 + Math.floor((stage - 1) / 5) * 44],
  row: (i) => [320, 95 + i * 31],
  nextPage: [390, 313],
  watchAgain: [279.5, 348.5],
};

let session;
before(async () => { session = await startSession(); });
after(async () => { await session?.close(); });

// The forty attempts run on a clock four times as fast as the wall clock: four
// game frames to each of the browser's animation frames, the most it catches
// up. The waits below are in game frames.
const kSpeed = 4;
const newContext = async () => {
  const context = await session.newContext(small);
  await fastFrames(context, kSpeed);
  return context;
};
const waitFrames = (game, frames) => animationFrames(game.page, Math.ceil(frames / kSpeed));

/// Swipes the menu's pages leftwards, beside the field, until the HISTORY
/// page (the last) shows. A page passed on the way may say in the alert that
/// it cannot reach the stage service: the alert's button is pressed by the keys.
async function swipeToHistory(game) {
  for (let i = 0; i < 10; ++i) {
    const from = game.trace.events.length;
    await game.page.mouse.move(620, 200);
    await game.page.mouse.down();
    await game.page.mouse.move(520, 205, { steps: 4 });
    await game.page.mouse.move(420, 210, { steps: 4 });
    await game.page.mouse.up();
    if (await game.trace.waitForFrames((e) => e.event === 'page' && e.page === 2006, 20, from)) return;
    if (game.trace.find((e) => e.event === 'alert', from)) {
      await game.page.keyboard.press('ArrowDown');
      await game.page.keyboard.press('Enter');
      await waitFrames(game, 10);
    }
  }
  assert.fail(`no HISTORY page after ten swipes:\n${game.trace.lines.slice(-30).join('\n')}`);
}

/// The frames from the choice to the end of the attempt whose choice is the
/// first "attempt" event from index `from` on, with how it ended.
async function attemptFrames(game, from) {
  const chosen = await game.trace.waitFor((e) => e.event === 'attempt', 'an attempt', undefined, from);
  const ended = await game.trace.waitFor((e) => e.event === 'gameover', 'the end of an attempt', undefined,
                                         game.trace.events.indexOf(chosen));
  return { stage: ended.stage, frames: ended.frame - chosen.frame, cleared: ended.cleared };
}

test('twenty attempts on three stages, each watched again from the HISTORY page, end on the same frames', async () => {
  const context = await newContext();
  // Stages 1 to 5 handed over as cleared: the second row opens.
  const game = await openGame(session, context, '#clear/1+2+3+4+5');
  game.touch = false;
  await game.trace.waitForScene('title');
  await tapUntil(game, onSmall.title, (e) => e.event === 'scene' && e.layer === 'menu', 'the menu');
  const played = [];
  for (let i = 0; i < 20; ++i) {
    const stage = [5, 7, 9][i % 3];
    const from = game.trace.events.length;
    await tapUntil(game, onSmall.tile(stage), (e) => e.event === 'scene' && e.layer === 'game', `stage ${stage}`);
    // The size by the focus (1 to 3 arrows down), Enter; the aim moved right
    // for a while, then Enter drops (or the attempt ends before).
    await waitFrames(game, 10);
    for (let k = 0; k <= i % 3; ++k) await game.page.keyboard.press('ArrowDown');
    await game.page.keyboard.press('Enter');
    await waitFrames(game, 60 + (i * 37) % 90);
    await game.page.keyboard.down('ArrowRight');
    await waitFrames(game, (i * 13) % 25);
    await game.page.keyboard.up('ArrowRight');
    await game.page.keyboard.press('Enter');
    const attempt = await attemptFrames(game, from);
    assert.equal(attempt.stage, stage);
    played.push(attempt);
    // Back to the grid from the result (the back key).
    await waitFrames(game, 31);
    const leaving = game.trace.events.length;
    await game.page.keyboard.press('Escape');
    await game.trace.waitFor((e) => e.event === 'scene' && e.layer === 'menu', 'the menu', undefined, leaving);
  }
  assert.ok(played.some((a) => !a.cleared), 'some attempts are lost');

  await swipeToHistory(game);
  // Newest first: row k of the list is played[19 - k].
  for (let k = 0; k < 20; ++k) {
    for (let p = 0; p < Math.floor(k / 7); ++p) {
      await game.page.mouse.click(...onSmall.nextPage);
      await waitFrames(game, 3);
    }
    await game.page.mouse.click(...onSmall.row(k % 7));
    await waitFrames(game, 3);
    const from = game.trace.events.length;
    await tapUntil(game, onSmall.watchAgain, (e) => e.event === 'scene' && e.layer === 'game', `replay ${k}`);
    const replay = await attemptFrames(game, from);
    assert.deepEqual(replay, played[19 - k], `attempt ${19 - k} watched again`);
    const back = game.trace.events.length;
    await game.page.keyboard.press('Escape');
    await game.trace.waitFor((e) => e.event === 'page' && e.page === 2006, 'the HISTORY page again', undefined, back);
  }
  await context.close();
});

/// The frames from the choice to the end of the attempt that the desktop
/// program plays for `link` on a fresh data folder, with how it ended.
function desktopFrames(link) {
  const program = process.env.POMU_DESKTOP_PROGRAM;
  assert.ok(program, 'POMU_DESKTOP_PROGRAM names no desktop pomu-plus');
  const folder = mkdtempSync(join(tmpdir(), 'pomu-replay-'));
  try {
    const trace = join(folder, 'trace.jsonl');
    const run = spawnSync(program, ['--headless', '--frames', '600', '--data-dir', join(folder, 'data'),
                                    '--trace', trace, link], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const events = readFileSync(trace, 'utf8').split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    const chosen = events.find((e) => e.event === 'attempt'), ended = events.find((e) => e.event === 'gameover');
    return { stage: ended.stage, frames: ended.frame - chosen.frame, cleared: ended.cleared };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a replay address on a fresh save plays the attempt the desktop program plays for its link', async () => {
  // Stage 41 cleared (size 2, x 376, lifted 120 frames after the choice), and
  // stage 12 paused twice on its way to the end.
  for (const fields of ['41_2_376_120_2a6a488d', '12_1_300.25_90_198eadf4_20-45.150-190']) {
    const context = await newContext();
    const game = await openGame(session, context, `#replay/${fields}`);
    assert.deepEqual(await attemptFrames(game, 0), desktopFrames(`pomu-plus://replay/${fields}`), fields);
    await context.close();
  }
  const context = await newContext();
  // A malformed one is refused with its reason, and the title plays on.
  const refused = await openGame(session, context, '#replay/41_2_376');
  await refused.trace.waitForScene('title');
  await refused.trace.waitFor((e) => e.event === 'log' && /a replay link that names no attempt/.test(e.text),
                              'the refusal');
  await context.close();
});
