// make web-test: the browser build in the system's Chromium, headless, driven through the
// DevTools protocol. A new player's first level is played with touch events sent through the
// protocol's input domain (the browser's real input path), aimed where the page reports paint
// is still needed; then a reload must show the gallery with the level done and its gems, and
// so must a reload with the server stopped (the service worker's copy and the IndexedDB data).
// Meanwhile the page sends its analytics with fetch to an endpoint that refuses the first batch.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const root = path.resolve(process.argv[2] || 'build-web');
const shotPath = path.join(root, 'web-test.png');
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const PLAY_SECONDS = Number(process.env.WEB_TEST_PLAY_SECONDS || 300);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Thread (CPU) and wall durations of the traced animation-frame callbacks, in milliseconds.
const animationFrames = (trace) => {
  const events = JSON.parse(Buffer.from(trace).toString('utf8')).traceEvents
    .filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X' && e.tdur !== undefined);
  const sorted = (key) => events.map((e) => e[key] / 1000).sort((a, b) => a - b);
  const cpu = sorted('tdur'), wall = sorted('dur');
  const mid = (a) => a[a.length >> 1];
  return { count: events.length, cpuMedian: mid(cpu), wallMedian: mid(wall),
    cpuMean: cpu.reduce((a, b) => a + b, 0) / Math.max(1, cpu.length) };
};
const fail = (why) => { throw new Error(why); };
const started = Date.now();
const since = () => ((Date.now() - started) / 1000).toFixed(1) + ' s';

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vermelo-web-test-'));
let server = await serve(root, 0);
// An analytics endpoint on another origin (so fetch goes through CORS, as to a real service):
// it refuses the first batch, which the page must then send again.
const batches = [];
const analytics = http.createServer((req, res) => {
  const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'content-type' };
  if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
  let body = '';
  req.on('data', (c) => { body += c; });
  req.on('end', () => {
    let events = [];
    try { events = JSON.parse(body).events || []; } catch {}
    batches.push(events);
    res.writeHead(batches.length === 1 ? 500 : 200, cors).end();
  });
});
await new Promise((resolve) => analytics.listen(0, '127.0.0.1', resolve));
const endpoint = `http://127.0.0.1:${analytics.address().port}/batch`;
// With the tags sites add to links they pass on, which are not the game's to read.
const pageAt = `http://127.0.0.1:${server.address().port}/`;
const url = `${pageAt}?analytics=${encodeURIComponent(endpoint)}&fbclid=IwAR0x&utm_source=share`;
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=no-user-gesture-required', '--no-first-run', '--no-default-browser-check'];
// Chromium's sandbox cannot start as root (CI containers): only then is it switched off.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, userDataDir: profile, args });
let exitCode = 1;
try {
  const page = await browser.newPage();
  // A phone: portrait, twice the pixels of its page size, a touch screen.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const logs = [];
  page.on('console', (m) => {
    const text = m.text();
    logs.push(text);
    if (/^autoplay:|\[error\]|Cannot|Aborted/.test(text)) console.log('  page: ' + text);
  });
  page.on('pageerror', (e) => console.log('  page error: ' + e.message));
  const cdp = await page.createCDPSession();

  const report = async () => page.evaluate(() => {
    const M = window.Module;
    if (!M || !M._vermelo_web_report || !M.calledRun) return null;
    return JSON.parse(M.UTF8ToString(M._vermelo_web_report()));
  }).catch(() => null);
  const waitFor = async (what, test, seconds) => {
    const end = Date.now() + seconds * 1000;
    let r = null;
    while (Date.now() < end) {
      r = await report();
      if (r && test(r)) return r;
      await sleep(200);
    }
    fail(`${what} not within ${seconds} s (last report: ${JSON.stringify(r)})`);
  };
  const canvasAt = async ([x, y]) => {
    const box = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { left: b.left, top: b.top };
    });
    return { x: box.left + x, y: box.top + y };
  };
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const tap = async (at, holdMs = 120) => {
    const p = await canvasAt(at);
    await touch('touchStart', [{ ...p, id: 1 }]);
    await sleep(holdMs);
    await touch('touchEnd', []);
  };
  const drag = async (from, to, steps = 8) => {
    const a = await canvasAt(from), b = await canvasAt(to);
    await touch('touchStart', [{ ...a, id: 1 }]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(30);
      await touch('touchMove', [{ x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps, id: 1 }]);
    }
    await touch('touchEnd', []);
  };
  const tapButton = async (name, seconds) => {
    const r = await waitFor(`the ${name} control`, (r) => r.buttons.some((b) => b.name === name), seconds);
    await tap(r.buttons.find((b) => b.name === name).at);
  };
  const galleryWithProgress = (want) => (r) => r.screens.gallery && !r.screens.finish && r.state === 'GS_OFF' &&
    r.completedLevels >= 1 && r.gems === want.gems && r.completedLevels === want.completedLevels;

  // A new player starts in the first level.
  await page.goto(url, { waitUntil: 'load' });
  let r = await waitFor('the first level', (r) => r.state === 'GS_STARTED', 120);
  const level = r.level;
  console.log(`web-test: page up, a new player is in level "${level}" (${since()})`);

  // Played by touch: a tap where paint is needed, a drag in the band when none faces us.
  let taps = 0, drags = 0, best = 0, gained = Date.now(), group = null;
  const playStart = Date.now();
  // A few seconds of play traced: the browser's own account of each animation frame's time on
  // the page's main thread (its CPU time apart from waiting while SwiftShader draws).
  let tracing = 'before', frameCpu = null;
  while (true) {
    const played = Date.now() - playStart;
    if (tracing === 'before' && played > 3000) {
      await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
      tracing = 'on';
    } else if (tracing === 'on' && played > 7000) {
      frameCpu = animationFrames(await page.tracing.stop());
      tracing = 'done';
    }
    r = await report();
    if (!r) fail('the page stopped reporting');
    if (r.state !== 'GS_STARTED' && r.state !== 'GS_COLOR_CHANGE') break;
    if ((Date.now() - playStart) / 1000 > PLAY_SECONDS) fail(`level "${level}" not finished by touch within ${PLAY_SECONDS} s`);
    // A player turns the model when the taps stop making headway on the side in view.
    const done = r.groupCompletion || 0;
    if (r.group !== group) { group = r.group; best = done; gained = Date.now(); }
    if (done > best + 0.002) { best = done; gained = Date.now(); }
    if (r.aims && r.aims.length && Date.now() - gained < 2500) {
      await tap(r.aims[0]);
      ++taps;
    } else if (r.state === 'GS_STARTED') {
      best = done;
      const y = r.bandTop + (844 - r.bandTop) / 2;
      await drag([80, y], [260, y]);
      ++drags;
      // From the drag's end: on a slow machine the drag itself can outlast the wait.
      gained = Date.now();
    } else {
      await sleep(100);
    }
  }
  if (tracing === 'on') frameCpu = animationFrames(await page.tracing.stop());
  r = await waitFor('the end of the level', (r) => r.state === 'GS_LEVEL_ENDED' || r.screens.finish, 60);
  const playSeconds = ((Date.now() - playStart) / 1000).toFixed(1);
  console.log(`web-test: level "${level}" completed by touch: ${taps} taps, ${drags} drags, ${playSeconds} s`);
  // The game's own main-thread time per frame (SwiftShader draws in another process).
  console.log(`web-test: frame time in the page: ${r.meanFrameMs.toFixed(2)} ms mean over ${r.frames} frames ` +
    `(${(100 * r.meanFrameMs / 16.7).toFixed(0)}% of 16.7 ms), wall clock`);
  if (frameCpu && frameCpu.count) {
    console.log(`web-test: main-thread CPU per animation frame over ${frameCpu.count} traced frames: ` +
      `median ${frameCpu.cpuMedian.toFixed(2)} ms (${(100 * frameCpu.cpuMedian / 16.7).toFixed(0)}% of 16.7 ms), ` +
      `mean ${frameCpu.cpuMean.toFixed(2)} ms; wall median ${frameCpu.wallMedian.toFixed(2)} ms`);
  }

  // Through the finish screen to the gallery, which credits the level's gems.
  await waitFor('the finish screen', (r) => r.screens.finish, 60);
  await tapButton('ContinueButton', 60);
  r = await waitFor('the gallery or the rating popup', (r) => r.screens.gallery || r.screens.rate, 60);
  if (r.screens.rate) await tapButton('NoButton', 30);
  r = await waitFor('the gallery with the gems collected', (r) => r.screens.gallery && !r.pendingRewards && r.gems > 0, 60);
  const progress = { gems: r.gems, completedLevels: r.completedLevels };
  console.log(`web-test: gallery shows ${progress.completedLevels} level(s) completed and ${progress.gems} gems`);
  // The first page's analytics: its refused first batch sent again (one send every 20 s).
  const sendEnd = Date.now() + 60000;
  while (batches.length < 2 && Date.now() < sendEnd) await sleep(250);
  const hasStart = (events) => events.some((e) => e.kind === 'progression' && e.fields.status === 'Start');
  if (batches.length < 2 || !hasStart(batches[0]) ||
      JSON.stringify(batches[1].slice(0, batches[0].length)) !== JSON.stringify(batches[0]))
    fail(`analytics: the refused batch was not sent again (batches: ${JSON.stringify(batches).slice(0, 300)})`);
  console.log(`web-test: analytics through fetch: the first batch (${batches[0].length} events) refused, sent again ` +
    `with ${batches[1].length - batches[0].length} more`);
  await sleep(1500);  // the write-back to IndexedDB follows the save within a frame

  await page.reload({ waitUntil: 'load' });
  r = await waitFor('the gallery after a reload', galleryWithProgress(progress), 120);
  console.log(`web-test: progress kept after reload (${r.completedLevels} level(s), ${r.gems} gems)`);

  // A visit whose read of the saved data fails starts as a new player; what it then stores must
  // not take the place of the progress it could not read.
  await page.evaluateOnNewDocument(() => {
    if (!location.search.includes('test-read-fails')) return;
    const open = IDBIndex.prototype.openKeyCursor;
    let failed = false;
    IDBIndex.prototype.openKeyCursor = function () {
      if (failed) return open.apply(this, arguments);
      failed = true;
      throw new DOMException('the read fails (web-test)', 'UnknownError');
    };
  });
  await page.goto(`${url}&test-read-fails=1`, { waitUntil: 'load' });
  await waitFor('a start without the saved data', (r) => r.state === 'GS_STARTED' && r.completedLevels === 0, 120);
  await sleep(3000);  // its own saves and their write-back
  await page.goto(url, { waitUntil: 'load' });
  r = await waitFor('the gallery after a visit that could not read the progress', galleryWithProgress(progress), 120);
  console.log(`web-test: a visit that could not read the saved data left it whole (${r.completedLevels} level(s), ${r.gems} gems)`);

  await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
  server = null;
  await page.reload({ waitUntil: 'load' });
  r = await waitFor('the gallery with the server stopped', galleryWithProgress(progress), 120);
  const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
  console.log(`web-test: with the server stopped the game starts from its offline copy (service worker: ${controlled ? 'yes' : 'no'}) with the progress kept`);
  await sleep(1000);
  await page.screenshot({ path: shotPath });
  console.log(`web-test: screenshot ${shotPath}`);

  // A flag with a bad value stops the start: the page says so instead of an empty canvas.
  await page.goto(`${pageAt}?seed=abc`, { waitUntil: 'load' });
  const shown = await page.waitForFunction(() => {
    const l = document.getElementById('loading');
    return getComputedStyle(l).display !== 'none' && /Cannot start: .*--seed/.test(l.textContent) && l.textContent;
  }, { timeout: 60000 }).catch(() => fail('a start with ?seed=abc did not say why on the page'));
  const said = (await shown.jsonValue()).replace(/\s+/g, ' ').trim();
  console.log(`web-test: a bad flag in the address is shown on the page: "${said}"`);
  console.log(`web-test: passed (${since()})`);
  exitCode = 0;
} catch (e) {
  console.error(`web-test: FAILED: ${e.message}`);
} finally {
  await browser.close().catch(() => {});
  if (server) server.close();
  analytics.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(exitCode);
