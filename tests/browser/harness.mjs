// The browser tests' harness: the page served from 127.0.0.1, Debian's
// chromium driven by playwright-core (never a downloaded browser), and the
// game's trace read from the console (the page opened with ?trace writes one
// JSON object per console line).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/serve.mjs';

/// The page's folder: POMU_PAGE_DIR (ctest sets it), else build/web.
export const pageDir = resolve(process.env.POMU_PAGE_DIR || new URL('../../build/web', import.meta.url).pathname);

/// The phone the page is mostly played on, and a landscape desktop window.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const desktop = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 };

/// The chromium on PATH.
export function findChromium() {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

/// Starts the server and the browser (playwright starts it on a fresh
/// profile of its own), with `extraArgs` on chromium's command line
/// (['--disable-webgl']); call close() at the end.
export async function startSession(extraArgs = []) {
  const { server, url } = await startServer(pageDir);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', ...extraArgs],
  });
  return {
    url,
    browser,
    /// A new context (its own storage) shaped as `device`, whose waits for
    /// the page (playwright's) are as generous as the trace's.
    async newContext(device) {
      const context = await browser.newContext(device);
      context.setDefaultTimeout(kScreenWait);
      return context;
    },
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

/// How long a test waits at most for what the page shows next (a screen, an
/// event): generous, because chromium draws the phone's canvas in software,
/// at a few frames a second on a busy machine; a page that works is there
/// long before, and only a broken one waits it out.
export const kScreenWait = 120000;
/// How many of the page's animation frames a tap may take to show in the
/// trace before it counts as ignored (a screen still coming in) and is tried
/// again: frames, not time, since the game's frames follow the browser's.
export const kTapFrames = 60;

/// Makes the clock that the page's frames follow (performance.now) run
/// `speed` times as fast as the wall clock in every page of `context`, so that
/// a test playing many attempts waits less for them. Each game frame is still
/// one fixed step of the game's interval, so what is played frame by frame is
/// the same; only more frames run in one of the browser's animation frames (at
/// most the page's catch-up: on a slow machine the game falls behind the
/// faster clock as it falls behind the wall clock).
export function fastFrames(context, speed) {
  return context.addInitScript((speed) => {
    const now = performance.now.bind(performance);
    const start = now();
    performance.now = () => start + (now() - start) * speed;
  }, speed);
}

/// Resolves after `count` of the page's animation frames (rejects when the
/// page closes).
export function animationFrames(page, count) {
  return page.evaluate((count) => new Promise((done) => {
    const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

/// The trace events a page writes to its console, as they come.
export class Trace {
  constructor(page) {
    this.page = page;
    this.events = [];
    this.lines = [];
    page.on('console', (message) => {
      const text = message.text();
      this.lines.push(text);
      if (!text.startsWith('{')) return;
      try {
        this.events.push(JSON.parse(text));
      } catch {}
    });
    page.on('pageerror', (error) => this.lines.push(`page error: ${error.message}`));
  }

  /// The first event from index `from` on for which `test` holds.
  find(test, from = 0) {
    return this.events.slice(from).find(test);
  }

  /// Waits for an event (from index `from` on) for which `test` holds; fails
  /// after `ms` milliseconds with what the console showed.
  async waitFor(test, what, ms = kScreenWait, from = 0) {
    const end = Date.now() + ms;
    for (;;) {
      const found = this.find(test, from);
      if (found) return found;
      if (Date.now() > end)
        throw new Error(`no ${what} within ${ms} ms; the console had:\n${this.lines.slice(-40).join('\n')}`);
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  /// The first event from index `from` on for which `test` holds, waiting
  /// for it while the page draws at most `frames` animation frames; null when
  /// none came by then.
  async waitForFrames(test, frames, from = 0) {
    let passed = false;
    animationFrames(this.page, frames).then(() => { passed = true; }, () => { passed = true; });
    for (;;) {
      const found = this.find(test, from);
      if (found || passed) return found ?? null;
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  /// Waits for the running screen to be `layer` ("title", "menu", "game", "tutorial").
  async waitForScene(layer, ms, from = 0) {
    return this.waitFor((e) => e.event === 'scene' && e.layer === layer, `${layer} screen`, ms, from);
  }
}

/// Taps `point` (clicks it when `game.touch` is false) until the trace shows
/// an event `test` accepts that came after the first tap, and returns it. A
/// screen may still ignore touches while it comes in (the title's splash), so
/// a tap that shows nothing within kTapFrames animation frames is made again;
/// fails after `ms` milliseconds.
export async function tapUntil(game, point, test, what, ms = kScreenWait) {
  const from = game.trace.events.length;
  const end = Date.now() + ms;
  for (;;) {
    if (game.touch === false) await game.page.mouse.click(...point);
    else await game.page.touchscreen.tap(...point);
    const found = await game.trace.waitForFrames(test, kTapFrames, from);
    if (found) return found;
    if (Date.now() > end)
      throw new Error(`no ${what} within ${ms} ms of taps; the console had:\n${game.trace.lines.slice(-40).join('\n')}`);
  }
}

/// Opens the game in a new page of `context`, traced; `address` is what
/// follows the page's URL ("#clear/3+4", "?lang=ja" ...).
export async function openGame(session, context, address = '') {
  const page = await context.newPage();
  const trace = new Trace(page);
  const [path, fragment = ''] = address.split('#');
  const query = path.startsWith('?') ? `${path}&trace` : '?trace';
  await page.goto(`${session.url}index.html${query}${fragment ? '#' + fragment : ''}`);
  return { page, trace };
}

/// pomu-server on a fresh SQLite database in `folder`, serving the page too,
/// with `extraArgs` besides: its base URL and how to stop it.
export async function startStageService(folder, extraArgs = []) {
  const program = process.env.POMU_SERVER_PROGRAM;
  assert.ok(program, 'POMU_SERVER_PROGRAM names no pomu-server');
  const child = spawn(program, ['serve', '--database', `sqlite:${join(folder, 'stages.db')}`, '--listen',
                                '127.0.0.1:0', '--site', pageDir, ...extraArgs], { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /"message":"(http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (found) resolve(`${found[1]}/`);
    });
    child.on('exit', (code) => reject(new Error(`pomu-server ended (${code}): ${out}`)));
  });
  child.stdout.resume();
  return { base, stop: () => child.kill() };
}

/// pomu-server (startStageService) in a fresh folder named after `name`, and
/// Debian's chromium; `close` ends both and removes the folder.
export async function startServiceSession(name) {
  const folder = mkdtempSync(join(tmpdir(), `pomu-${name}-`));
  const session = { folder };
  try {
    session.service = await startStageService(folder);
    session.browser = await chromium.launch({ executablePath: findChromium(), headless: true,
                                              args: ['--disable-gpu', '--no-first-run', '--enable-unsafe-swiftshader'] });
  } catch (error) {
    session.service?.stop();
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
  session.close = async () => {
    await session.browser?.close();
    session.service?.stop();
    rmSync(folder, { recursive: true, force: true });
  };
  return session;
}

/// Where the page's buttons are on a 390 × 844 phone, in CSS pixels: the
/// title; the menu's six tabs in a row along the bottom (STAGES, MAKE,
/// PLAYERS' STAGES, FIND, DAILY, HISTORY); the FIND page's pad (6 columns of
/// the id's alphabet) and its PLAY button.
const alphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export const phoneTargets = {
  title: [195, 600],
  makeTab: [98, 789],
  findTab: [227, 789],
  dailyTab: [292, 789],
  historyTab: [356, 789],
  padKey: (c) => {
    const i = alphabet.indexOf(c);
    return [36 + (i % 6) * 63.4, 276 + Math.floor(i / 6) * 63.4];
  },
  playButton: [195, 668],
};

/// Uploads `document` to the service at `base` as a new player, with the
/// proof size 2, x 320, at 0.1 (which must clear it); its id.
export async function uploadStage(base, document) {
  const player = await (await fetch(`${base}v1/players`, { method: 'POST', body: '{}' })).json();
  const uploaded = await fetch(`${base}v1/stages`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${player.token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ document, proof: { size: 2, x: 320, at: 0.1 } }),
  });
  assert.equal(uploaded.status, 201);
  return (await uploaded.json()).id;
}

/// Where the editor's buttons and cells are on the phone, in CSS pixels, from
/// its "editorLayout" trace event.
export function editorTargets(layout) {
  const kPhone = phone.viewport;
  const box = (key) => {
    const b = layout.buttons.find((button) => button.key === key);
    assert.ok(b, `the button ${key} on the editor`);
    return { x: b.x * kPhone.width, y: b.y * kPhone.height, width: b.width * kPhone.width, height: b.height * kPhone.height };
  };
  const middle = (key) => {
    const b = box(key);
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  return {
    box,
    middle,
    cell: (px, py) => [(layout.cell.x + (px - 1) * layout.cell.step) * kPhone.width,
                       (layout.cell.y + py * layout.cell.stepDown) * kPhone.height],
    open: middle('EDITOR_OPEN'),
    save: middle('EDITOR_SAVE'),
    prove: middle('EDITOR_PROVE'),
  };
}
