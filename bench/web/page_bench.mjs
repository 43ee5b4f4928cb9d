// The page's benchmarks, in Debian's chromium (headless, WebGL on SwiftShader)
// with the page served from 127.0.0.1:
//   weight       pomu-plus.wasm, .js, .data and the later data fetched after the
//                first frame (pomu-plus-later.data), each gzipped (-9), and what
//                the two data files hold, folder by folder;
//   first frame  from the navigation to the title's first frame, in a fresh
//                browser context (nothing cached) each run; then the same over
//                a throttled connection (chromium's network emulation: 4 Mbit/s
//                down and up, 100 ms latency), the page served as it comes and
//                gzipped as a web server configured as in docs/web.md sends it;
//   heaviest     the heaviest game frame drawn on a page's canvas beside the
//                same quads drawn by SDL alone (bench/web/heaviest_frame.cpp).
//
//   node bench/web/page_bench.mjs [PAGE_DIR [BENCH_DIR [RESULTS_FILE]]]
//
// PAGE_DIR defaults to build/web (the page, made by scripts/web.sh), BENCH_DIR
// to build/web-cmake/bench (the heaviest-frame page, made by
// `cmake --build --preset web --target heaviest-frame`), RESULTS_FILE to
// build/bench/results/web-page.json. scripts/bench.sh runs it.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { findChromium } from '../../tests/browser/harness.mjs';
import { startServer } from '../../web/serve.mjs';

// playwright-core as the browser tests pin it (tests/browser/package-lock.json).
const { chromium } = createRequire(new URL('../../tests/browser/package.json', import.meta.url))('playwright-core');

const root = new URL('../..', import.meta.url).pathname;
const pageDir = resolve(process.argv[2] || join(root, 'build/web'));
const benchDir = resolve(process.argv[3] || join(root, 'build/web-cmake/bench'));
const resultsFile = resolve(process.argv[4] || join(root, 'build/bench/results/web-page.json'));
const kWeightGoal = 3e6;  // bytes, the program's three files gzipped together
const kLaterData = 'pomu-plus-later.data';
const kFrameGoal = 1.3;   // engine / floor
const kFirstFrameRuns = 10;
const kThrottledRuns = 3;
/// The slow connection of a phone: 4 Mbit/s each way, 100 ms latency.
const kThrottle = { offline: false, latency: 100, downloadThroughput: 4e6 / 8, uploadThroughput: 4e6 / 8 };
const kThrottledGoalMs = 4000;

const gz = (bytes) => gzipSync(bytes, { level: 9 }).length;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const kb = (bytes) => `${Math.round(bytes / 1e3)} KB`;
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

/// The raw and gzipped sizes of a program's three files (NAME.wasm, .js, .data)
/// and their gzipped total.
function programWeight(name) {
  const files = {};
  for (const file of [`${name}.wasm`, `${name}.js`, `${name}.data`]) {
    const bytes = readFileSync(join(pageDir, file));
    files[file] = { bytes: bytes.length, gzipped: gz(bytes) };
  }
  return { files, total: Object.values(files).reduce((sum, f) => sum + f.gzipped, 0) };
}

/// The files of a program's .data (the file packager's list in the
/// program's .js): [place, start, end] each.
function packagedFiles(name) {
  const script = readFileSync(join(pageDir, `${name}.js`), 'utf8');
  return [...script.matchAll(/\{"filename":\s*"([^"]+)",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/g)]
    .map(([, filename, start, end]) => [filename, Number(start), Number(end)]);
}

/// The files of the later data (its own index: tools/web/make_later_data.py).
function laterFiles(data) {
  const indexBytes = data.readUInt32LE(0);
  let at = 4 + indexBytes;
  return JSON.parse(data.subarray(4, at).toString('utf8')).map(([place, size]) => [place, at, (at += size)]);
}

/// What a data file holds by folder, largest gzipped first.
function dataContents(file, listed) {
  const data = readFileSync(join(pageDir, file));
  const folders = {};
  for (const [filename, start, end] of listed(data)) {
    const parts = filename.split('/').filter(Boolean);
    const folder = parts.length > 2 ? `${parts[0]}/${parts[1]}` : parts[0];
    (folders[folder] ??= []).push(data.subarray(Number(start), Number(end)));
  }
  const contents = Object.entries(folders)
    .map(([folder, pieces]) => {
      const all = Buffer.concat(pieces);
      return { folder, files: pieces.length, bytes: all.length, gzipped: gz(all) };
    })
    .sort((a, b) => b.gzipped - a.gzipped);
  return contents;
}

/// The page's weight (the game's three files, what players download) with its
/// .data's contents, and apart from it the editor's proof program, fetched
/// only when an author proves a stage.
function weight() {
  const { files, total } = programWeight('pomu-plus');
  const laterBytes = readFileSync(join(pageDir, kLaterData));
  const later = { bytes: laterBytes.length, gzipped: gz(laterBytes), dataContents: dataContents(kLaterData, laterFiles) };
  return { files, total, goal: kWeightGoal, met: total <= kWeightGoal,
           dataContents: dataContents('pomu-plus.data', () => packagedFiles('pomu-plus')), later,
           withLater: total + later.gzipped,
           proof: { ...programWeight('pomu-prove'), dataContents: dataContents('pomu-prove.data', () => packagedFiles('pomu-prove')) } };
}

const browserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader'];

/// Milliseconds from the navigation to the end of the title's first frame:
/// the page's ?trace line for the title screen is written in the frame that
/// first draws it; the next animation frame starts once that one is done.
/// `runs` fresh contexts, over a connection emulated as `network` when given.
async function firstFrame(browser, url, runs = kFirstFrameRuns, network = null) {
  const times = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                               hasTouch: true, isMobile: true });
    const page = await context.newPage();
    if (network) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', network);
    }
    await page.addInitScript(() => {
      const log = console.log.bind(console);
      console.log = (...args) => {
        const line = String(args[0]);
        if (window.pomuTitleFrame === undefined && line.includes('"scene"') && line.includes('"title"')) {
          window.pomuTitleFrame = null;
          requestAnimationFrame(() => { window.pomuTitleFrame = performance.now(); });
        }
        log(...args);
      };
    });
    await page.goto(`${url}index.html?trace`);
    const handle = await page.waitForFunction(() => window.pomuTitleFrame, null, { timeout: 120000 });
    times.push(await handle.jsonValue());
    await context.close();
  }
  return { runs: times.map((t) => Math.round(t)), medianMs: Math.round(median(times)) };
}

/// The heaviest frame's page: its console line of results.
async function heaviestFrame(browser, url) {
  const context = await browser.newContext({ viewport: { width: 640, height: 1136 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const result = new Promise((done, fail) => {
    page.on('console', (message) => {
      const text = message.text();
      if (!text.includes('"heaviest-frame"')) return;
      const value = JSON.parse(text);
      if (value.error) fail(new Error(`heaviest frame: ${value.error}`));
      else done(value);
    });
    page.on('pageerror', (error) => fail(error));
  });
  await page.goto(`${url}heaviest-frame.html`);
  const timeout = new Promise((_, fail) => setTimeout(() => fail(new Error('heaviest frame: no result in 180 s')), 180000));
  try {
    return { ...(await Promise.race([result, timeout])), goal: kFrameGoal };
  } finally {
    await context.close();
  }
}

const results = { weight: weight() };
const w = results.weight;
console.log('== page weight (gzip -9)');
for (const [name, f] of Object.entries(w.files)) console.log(`${name.padEnd(16)} ${mb(f.bytes).padStart(9)}  gzipped ${mb(f.gzipped)}`);
console.log(`together gzipped ${mb(w.total)} (goal at most ${mb(w.goal)}: ${w.met ? 'met' : 'NOT met'})`);
console.log('pomu-plus.data holds:');
const printContents = (contents) => {
  for (const c of contents) console.log(`  ${c.folder.padEnd(22)} ${String(c.files).padStart(3)} files ${kb(c.bytes).padStart(8)}  gzipped ${kb(c.gzipped)}`);
};
printContents(w.dataContents);
console.log(`${kLaterData} (after the first frame) ${mb(w.later.bytes)}  gzipped ${mb(w.later.gzipped)}; ` +
            `with the three files ${mb(w.withLater)}; it holds:`);
printContents(w.later.dataContents);
console.log('== the editor\'s proof program (fetched at the first Prove only; not in the page weight)');
for (const [name, f] of Object.entries(w.proof.files)) console.log(`${name.padEnd(16)} ${mb(f.bytes).padStart(9)}  gzipped ${mb(f.gzipped)}`);
console.log(`together gzipped ${mb(w.proof.total)}`);
console.log('pomu-prove.data holds:');
printContents(w.proof.dataContents);

const { server, url } = await startServer(pageDir);
const zipped = await startServer(pageDir, 0, { gzip: true });
const bench = await startServer(benchDir);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: browserArgs });
try {
  results.firstFrame = await firstFrame(browser, url);
  console.log(`== navigation to the title's first frame, phone viewport, ${kFirstFrameRuns} fresh contexts`);
  console.log(`median ${results.firstFrame.medianMs} ms (runs: ${results.firstFrame.runs.join(', ')} ms)`);
  results.throttledFirstFrame = {};
  for (const [name, site] of [['plain', url], ['gzipped', zipped.url]]) {
    const t = await firstFrame(browser, site, kThrottledRuns, kThrottle);
    results.throttledFirstFrame[name] = { ...t, goalMs: kThrottledGoalMs };
    console.log(`== the same at 4 Mbit/s and 100 ms, served ${name}, ${kThrottledRuns} fresh contexts`);
    console.log(`median ${t.medianMs} ms (runs: ${t.runs.join(', ')} ms; goal at most ${kThrottledGoalMs} ms: ` +
                `${t.medianMs <= kThrottledGoalMs ? 'met' : 'NOT met'})`);
  }
  results.heaviestFrame = await heaviestFrame(browser, bench.url);
  const h = results.heaviestFrame;
  console.log(`== heaviest frame on a 640 x 1136 canvas (medians of ${h.frames} frames each)`);
  console.log(`engine ${h.engine_ms.toFixed(2)} ms, bare SDL ${h.floor_ms.toFixed(2)} ms, ratio ${h.ratio.toFixed(2)}x ` +
              `(goal at most ${kFrameGoal}x: ${h.ratio <= kFrameGoal ? 'met' : 'NOT met'}; ${h.quads} quads, ${h.textures} textures)`);
} finally {
  await browser.close();
  await new Promise((done) => server.close(done));
  await new Promise((done) => zipped.server.close(done));
  await new Promise((done) => bench.server.close(done));
}
mkdirSync(dirname(resultsFile), { recursive: true });
writeFileSync(resultsFile, JSON.stringify(results, null, 2) + '\n');
console.log(`results in ${resultsFile}`);
