// SPDX-License-Identifier: MIT
// The calculator's page in headless Chromium: the time to the first full menu
// frame at ratios 1 and 2, also with the CPU slowed 4 times, key event to the
// view's cells painted and to the browser's frame, the bytes of the page
// gzipped, the main-thread time of the page left idle, and the JS heap over a
// long run of keys. Not a test: it prints figures to compare with the goals
// (100 ms, 250 ms slowed, 2 ms, about 0). Usage:
//   node bench/web_page.mjs --page build-web/index.html [--runs 10] [--keys 300] [--soak 20000]
// VX_CHROMIUM_ARGS adds switches to the browser (for example
// --disable-frame-rate-limit, to take its frame pacing out of the figures).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { heapMeter, launch, PageRun, pageUrl, option } from '../tests/web/page_driver.mjs';

const PAGE = option('page', 'build-web/index.html');
const RUNS = Number(option('runs', '10'));
const KEYS = Number(option('keys', '300'));
const IDLE_SECONDS = Number(option('idle', '10'));
const SOAK_KEYS = Number(option('soak', '20000'));

const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.floor(q * v.length))];
};
const ms = (x) => `${x.toFixed(1)} ms`;

function gzippedBytes(dir) {
  let plain = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(dir)) {
    const bytes = fs.readFileSync(path.join(dir, name));
    plain += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { plain, gzipped };
}

// The page's marks on its way to the first frame, in the order they come.
const PHASES = ['vx-page-script', 'vx-view-ready', 'vx-program-loaded', 'vx-first-write'];

// `throttle`: the CPU slowed that many times, as on a cheap phone.
async function firstFrames(browser, ratio, throttle = 1) {
  const times = [];
  const shown = [];
  const phases = Object.fromEntries(PHASES.map((name) => [name, []]));
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio });
  for (let i = 0; i < RUNS; i++) {
    // The page's own clock, as a user opens it.
    const page = await context.newPage();
    const run = new PageRun(page);
    if (throttle !== 1) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    }
    await page.goto(pageUrl(PAGE, ''));
    await page.waitForFunction(() => window.voltamperix !== undefined && voltamperix.test.stats.firstShown !== null);
    await run.settled();
    const t = await run.page.evaluate(() => voltamperix.test.stats.firstFrame);
    shown.push(await run.page.evaluate(() => voltamperix.test.stats.firstShown));
    const marks = await run.page.evaluate(() =>
      Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
    for (const name of PHASES) if (marks[name] !== undefined) phases[name].push(marks[name]);
    const menu = (await run.screen()).rows.join('\n');
    if (!menu.includes('[ESC] Exit')) throw new Error('the first frame is not the full menu');
    times.push(t);
    await run.close();
  }
  await context.close();
  return { times, shown, phases };
}

async function keyLatencies(browser) {
  const run = await PageRun.open(browser, PAGE, { query: '' });
  await run.press('k');
  await run.settled();
  const nextFrame = () => run.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await nextFrame();
  await run.page.evaluate(() => {
    voltamperix.test.stats.latencies.length = 0;
    voltamperix.test.stats.parsed.length = 0;
    // The browser's own next frame after each key event, asked for before
    // the page sees the key: the least any page could take to draw it.
    window.vxBenchFrames = [];
    window.addEventListener('keydown', (e) => {
      requestAnimationFrame(() => vxBenchFrames.push(performance.now() - e.timeStamp));
    }, true);
  });
  for (let i = 0; i < KEYS; i++) {
    // A digit typed, then taken back: the entry never fills up.
    await run.press(i % 2 === 0 ? String(i % 10) : 'Backspace');
    await run.settled();
    await nextFrame();
  }
  const { latencies, parsed } = await run.stats();
  const frames = await run.page.evaluate(() => vxBenchFrames);
  await run.close();
  return { latencies, parsed, frames };
}

async function idleCpu(browser, keys) {
  const run = await PageRun.open(browser, PAGE, { query: '' });
  for (const key of keys) {
    await run.press(key);
    await run.settled();
  }
  const cdp = await run.page.context().newCDPSession(run.page);
  await cdp.send('Performance.enable');
  await new Promise((r) => setTimeout(r, 1000));
  const taskTime = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const before = await taskTime();
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  const after = await taskTime();
  await run.close();
  return (after - before) * 1000;
}

// The JS heap after a garbage collection, before and after many keys.
async function soakHeap(browser) {
  const run = await PageRun.open(browser, PAGE);
  const heap = await heapMeter(run.page);
  const before = await heap();
  const keys = ['m', '1', '0', '0', '0', 'Enter', '4', '7', '0', '0', 'Enter', 'x', 'q', 'v', '2', '5', 'Enter', 'Escape'];
  let half = null;
  for (let i = 0; i < SOAK_KEYS; i++) {
    if (i === SOAK_KEYS / 2) half = await heap();
    await run.press(keys[i % keys.length]);
    await run.settled();
    if ((await run.state()).program === 'ended') {
      await run.press('a');
      await run.settled();
    }
  }
  const after = await heap();
  await run.close();
  return { before, half, after };
}

const browser = await launch();
try {
  const size = gzippedBytes(path.dirname(PAGE));
  console.log(`page files: ${size.plain} bytes, ${size.gzipped} bytes gzipped (${(size.gzipped / 1024).toFixed(1)} KiB)`);
  for (const [ratio, throttle] of [[1, 1], [2, 1], [1, 4], [2, 4]]) {
    const { times: first, shown, phases } = await firstFrames(browser, ratio, throttle);
    const goal = throttle === 1 ? 100 : 250;
    console.log(`ratio ${ratio}${throttle === 1 ? '' : `, CPU ${throttle}x slower`}: first full menu frame painted after opening: ` +
      `median ${ms(quantile(first, 0.5))}, slowest ${ms(Math.max(...first))} of ${RUNS}; ` +
      `in the browser's frame: median ${ms(quantile(shown, 0.5))}, 90th percentile ${ms(quantile(shown, 0.9))}, ` +
      `slowest ${ms(Math.max(...shown))} (goal: 90th percentile under ${goal} ms)`);
    console.log(`  on the way (medians): ${PHASES.filter((name) => phases[name].length)
      .map((name) => `${name} ${ms(quantile(phases[name], 0.5))}`).join(', ')}`);
  }
  const { latencies, parsed, frames } = await keyLatencies(browser);
  console.log(`key event to the view's cells painted: median ${ms(quantile(parsed, 0.5))}, 99th percentile ${ms(quantile(parsed, 0.99))}, slowest ${ms(Math.max(...parsed))} over ${parsed.length} keys (goal under 2 ms)`);
  console.log(`key event to the browser's frame after them: median ${ms(quantile(latencies, 0.5))}, 99th percentile ${ms(quantile(latencies, 0.99))}`);
  console.log(`key event to the browser's next frame, the page aside: median ${ms(quantile(frames, 0.5))}, 99th percentile ${ms(quantile(frames, 0.99))}`);
  const menu = await idleCpu(browser, []);
  const prompt = await idleCpu(browser, ['k']);
  console.log(`main-thread time idle for ${IDLE_SECONDS} s: at the menu ${ms(menu)}, at a prompt (cursor blinking) ${ms(prompt)} (goal under 20 ms each)`);
  if (SOAK_KEYS > 0) {
    const { before, half, after } = await soakHeap(browser);
    const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
    console.log(`JS heap over ${SOAK_KEYS} keys: ${mb(before)} before, ${half === null ? '' : `${mb(half)} halfway, `}${mb(after)} after`);
  }
} finally {
  await browser.close();
}
