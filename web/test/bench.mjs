// make web-bench: the desktop's benchmarks (bench/) compiled to WebAssembly and run in the
// system's Chromium, headless, beside the same benchmarks run natively (build/vermelo_bench):
// the paint kernels and a whole frame of the largest bundled level.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const webDir = path.resolve(process.argv[2] || 'build-web');
const nativeBench = path.resolve(process.argv[3] || 'build/vermelo_bench');
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const filter = process.env.WEB_BENCH_FILTER ||
  '^(Splash/Fast/|Splash/FastRings/|Fade/Fast/|Frame/LargestLevel)';
const extra = (process.env.WEB_BENCH_ARGS || '').split(/\s+/).filter(Boolean);
// A warm-up before each benchmark: the page's code starts in the engine's quick tier and is
// replaced by optimised code while it runs (later on a loaded machine), which moved the first
// kernel benchmarks by half their time between runs. Three repetitions (the median is shown)
// where a benchmark does not set its own: one run now and then caught a burst of load. The
// native runs get the same.
const args = [`--benchmark_filter=${filter}`, '--benchmark_min_warmup_time=0.5', '--benchmark_repetitions=3',
  ...extra];

// Per-iteration real time in nanoseconds by name, and the frame's counters; `kernels` is the
// vector path the paint kernels took.
const parse = (json) => {
  const unit = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
  const out = new Map();
  // The statistics of a counter that is the same in every repetition can be NaN, which JSON lacks.
  const all = JSON.parse(json.replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ': null'));
  out.kernels = all.context.paint_kernels || '?';
  for (const b of all.benchmarks) {
    if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
    const name = b.run_type === 'aggregate' ? b.run_name : b.name;
    if (b.run_type !== 'aggregate' && out.has(name) && out.get(name).median) continue;
    out.set(name, { ns: b.real_time * unit[b.time_unit], median: b.run_type === 'aggregate', counters: b });
  }
  return out;
};

const runNative = (more = []) => {
  const file = path.join(os.tmpdir(), `vermelo-bench-native-${process.pid}.json`);
  execFileSync(nativeBench, [...args, ...more, `--benchmark_out=${file}`, '--benchmark_out_format=json'],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const json = fs.readFileSync(file, 'utf8');
  fs.rmSync(file, { force: true });
  return parse(json);
};

const runWeb = async () => {
  // Cross-origin isolated: the page's clock then resolves microseconds, not a tenth of a millisecond.
  const server = await serve(path.join(webDir, 'bench'), 0, '127.0.0.1',
    { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vermelo-web-bench-'));
  const flags = ['--no-first-run', '--no-default-browser-check'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, userDataDir: profile, args: flags });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.log('  page error: ' + e.message));
    page.on('console', (m) => { if (/error|Abort/i.test(m.text())) console.log('  page: ' + m.text()); });
    const q = [...args, '--benchmark_out=/tmp/bench.json', '--benchmark_out_format=json']
      .map((a) => 'arg=' + encodeURIComponent(a)).join('&');
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?${q}`);
    await page.waitForFunction(() => window.benchDone, { timeout: 900000, polling: 500 });
    const error = await page.evaluate(() => window.benchError || null);
    if (error) throw new Error(`the benchmarks stopped in the page: ${error}`);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    if (!isolated) console.log('  (the page is not cross-origin isolated: its clock is coarse)');
    return parse(await page.evaluate(() => window.Module.FS.readFile('/tmp/bench.json', { encoding: 'utf8' })));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
};

const started = Date.now();
const hasNative = fs.existsSync(nativeBench);
if (!hasNative) console.log(`web-bench: no native benchmarks at ${nativeBench}; the page's figures alone`);
const native = hasNative ? runNative() : new Map();
// Where the desktop took its eight-lane kernels, the four-lane ones (the page's width) as well.
const narrow = hasNative && native.kernels === 'AVX2' ? runNative(['--narrow_kernels']) : null;
const web = await runWeb();

const fmt = (ns) => (ns === undefined ? '-' : ns >= 1e6 ? (ns / 1e6).toFixed(2) + ' ms' : (ns / 1e3).toFixed(1) + ' us');
const wide = native.kernels || '-', four = narrow ? narrow.kernels : null;
console.log(`\nPaint kernels: native ${wide}${four ? ` and ${four}` : ''}, page ${web.kernels}; the goal compares ` +
  `the page with native ${wide}. Times are medians of the repetitions: they move with the machine's load.`);
const head = [`native ${wide}`.padStart(12)];
if (four) head.push(`native ${four}`.padStart(12));
head.push('page'.padStart(10), `page/${wide}`.padStart(11));
if (four) head.push(`page/${four}`.padStart(11));
console.log(`${'benchmark'.padEnd(40)} ${head.join(' ')}`);
for (const [name, w] of web) {
  const n = native.get(name), s = narrow && narrow.get(name);
  const ratio = (x) => (x ? (w.ns / x.ns).toFixed(2) : '-');
  const kernel = /^(Splash|Fade)\//.test(name) && !/half:0/.test(name);
  const cols = [fmt(n && n.ns).padStart(12)];
  if (four) cols.push(fmt(s && s.ns).padStart(12));
  cols.push(fmt(w.ns).padStart(10), ratio(n).padStart(11));
  if (four) cols.push(ratio(s).padStart(11));
  console.log(`${name.padEnd(40)} ${cols.join(' ')}` + (kernel ? '   goal <= 2' : ''));
}
const frameName = [...web.keys()].find((k) => k.startsWith('Frame/LargestLevel'));
const frame = frameName && web.get(frameName);
if (frame) {
  const c = frame.counters, n = native.get(frameName);
  const share = (ms) => (100 * ms / (1000 / 60)).toFixed(1) + '%';
  console.log(`\nFrame/LargestLevel (${c.label || 'largest level'}), median frame: page ${c.median_ms.toFixed(2)} ms = ` +
    `${share(c.median_ms)} of 16.7 ms (goal < 25%)` + (n ? `; native ${n.counters.median_ms.toFixed(2)} ms = ` +
    `${share(n.counters.median_ms)}` : ''));
  console.log(`  page per frame: input ${(c.input_us / 1e3).toFixed(3)} ms, fixed steps ${(c.fixed_us / 1e3).toFixed(3)} ms, ` +
    `fades ${(c.fades_us / 1e3).toFixed(3)} ms, update ${(c.update_us / 1e3).toFixed(3)} ms; worst ${c.worst_ms.toFixed(2)} ms`);
  if (n) {
    const d = n.counters;
    console.log(`  native per frame: input ${(d.input_us / 1e3).toFixed(3)} ms, fixed steps ${(d.fixed_us / 1e3).toFixed(3)} ms, ` +
      `fades ${(d.fades_us / 1e3).toFixed(3)} ms, update ${(d.update_us / 1e3).toFixed(3)} ms; worst ${d.worst_ms.toFixed(2)} ms`);
  }
}
console.log(`web-bench: done in ${((Date.now() - started) / 1000).toFixed(0)} s`);
