// The screen on every kind of device, pixel for pixel: the menu and option
// Q's screen on desktops, laptops, phones and a tablet at their pixel ratios,
// each in portrait and landscape; then option M while the page runs through
// browser zoom, a move to another ratio and a phone keyboard's shrinking of
// the viewport. On each: every cell shows its glyph in its colours where the
// replay tool says, no pixel has a blended colour, the screen lies in the
// viewport above the controls below it, and its proportions are the same
// everywhere within a pixel. Usage:
//   node tests/web/device_matrix.mjs --replay build/voltamperix-replay --page build-web/index.html
import { execFileSync } from 'node:child_process';
import { parseKeyScript, parseReport } from './key_script.mjs';
import { ENGINE, launch, PageRun, option, report, Unsupported } from './page_driver.mjs';
import { checkScreen, loadFont, nextFrames } from './screen_pixels.mjs';

const REPLAY = option('replay', 'build/voltamperix-replay');
const PAGE = option('page', 'build-web/index.html');
const font = loadFont(PAGE);

const replay = (script) => parseReport(execFileSync(REPLAY, ['--attrs'], { input: script, encoding: 'utf8' }));

const DEVICES = [
  ...[1, 1.25, 1.5, 2].flatMap((ratio) => [
    { name: `desktop 1280x800 at ${ratio}`, width: 1280, height: 800, ratio },
    { name: `desktop 1920x1080 at ${ratio}`, width: 1920, height: 1080, ratio },
  ]),
  { name: 'laptop 1440x900 at 1.25', width: 1440, height: 900, ratio: 1.25 },
  { name: 'laptop 1440x900 at 2', width: 1440, height: 900, ratio: 2 },
  { name: 'phone 360x640 at 3', width: 360, height: 640, ratio: 3, touch: true },
  { name: 'phone 390x844 at 3', width: 390, height: 844, ratio: 3, touch: true },
  { name: 'phone 412x915 at 2.625', width: 412, height: 915, ratio: 2.625, touch: true },
  { name: 'tablet 768x1024 at 2', width: 768, height: 1024, ratio: 2, touch: true },
];
const SCREENS = [{ name: 'the menu', keys: '' }, { name: "option Q's screen", keys: 'q' }];

async function openOn(browser, device, portrait) {
  const [long, short] = [Math.max(device.width, device.height), Math.min(device.width, device.height)];
  const viewport = portrait ? { width: short, height: long } : { width: long, height: short };
  const context = await browser.newContext({
    viewport, deviceScaleFactor: device.ratio, hasTouch: !!device.touch, isMobile: !!device.touch,
  });
  const run = await PageRun.openOn(await context.newPage(), PAGE);
  await run.page.evaluate(() => voltamperix.test.stillCursor());
  return { context, run };
}

const problems = [];
const skips = [];
const proportions = [];
const note = (where, width, height) => proportions.push({ where, width, height });

async function deviceCase(browser, device, portrait) {
  const { context, run } = await openOn(browser, device, portrait);
  try {
    let played = '';
    for (const screen of SCREENS) {
      await run.play(parseKeyScript(screen.keys.slice(played.length)));
      played = screen.keys;
      await nextFrames(run.page);
      const where = `${device.name}, ${portrait ? 'portrait' : 'landscape'}, ${screen.name}`;
      const result = await checkScreen(run.page, replay(screen.keys), font, where);
      problems.push(...result.problems);
      note(where, result.width, result.height);
    }
    if (run.errors.length) problems.push(`${device.name}: script errors ${run.errors.join('; ')}`);
  } finally {
    await context.close();
  }
}

// Option M while the page runs: the browser's zoom changes the pixel ratio
// and the viewport's size in CSS pixels together; a move to another monitor
// changes the ratio alone; a phone keyboard takes the lower part of the
// viewport.
async function changesWhileRunning(browser) {
  const base = { width: 1280, height: 800 };
  const { context, run } = await openOn(browser, { ...base, ratio: 1 }, false);
  const cdp = await context.newCDPSession(run.page);
  const metrics = (width, height, ratio) => cdp.send('Emulation.setDeviceMetricsOverride', {
    width: Math.round(width), height: Math.round(height), deviceScaleFactor: ratio, mobile: false,
  });
  try {
    const keys = 'm1000<Enter>';
    await run.play(parseKeyScript(keys));
    const expected = replay(keys);
    const steps = [
      ...[1, 1.25, 2, 0.5, 1].map((zoom) => ({
        name: `zoom ${zoom * 100} %`, width: base.width / zoom, height: base.height / zoom, ratio: zoom,
      })),
      { name: 'ratio 1.5', width: base.width, height: base.height, ratio: 1.5 },
      { name: 'a phone keyboard up', width: 412, height: 380, ratio: 2.625 },
      { name: 'the phone keyboard down', width: 412, height: 915, ratio: 2.625 },
    ];
    for (const step of steps) {
      await metrics(step.width, step.height, step.ratio);
      await nextFrames(run.page);
      await nextFrames(run.page);
      const where = `option M, ${step.name}`;
      const result = await checkScreen(run.page, expected, font, where, cdp);
      problems.push(...result.problems);
      note(where, result.width, result.height);
    }
    // And the page still takes keys and answers them.
    await run.play(parseKeyScript('4700<Enter>'));
    await nextFrames(run.page);
    const result = await checkScreen(run.page, replay('m1000<Enter>4700<Enter>'), font, 'option M, its result', cdp);
    problems.push(...result.problems);
    if (run.errors.length) problems.push(`option M: script errors ${run.errors.join('; ')}`);
  } finally {
    await context.close();
  }
}

const started = Date.now();
const browser = await launch();
try {
  const cases = DEVICES.flatMap((device) => [true, false].map((portrait) => Object.assign(() => deviceCase(browser, device, portrait),
    { where: `${device.name}, ${portrait ? 'portrait' : 'landscape'}` })));
  cases.push(Object.assign(() => changesWhileRunning(browser), { where: 'option M while the page runs' }));
  let next = 0;
  // Firefox, which draws every window in one process, is no faster with several.
  const JOBS = Number(process.env.VX_WEB_JOBS || (ENGINE === 'firefox' ? '1' : '3'));
  await Promise.all(Array.from({ length: JOBS }, async () => {
    while (next < cases.length) {
      const body = cases[next++];
      try {
        await body();
      } catch (e) {
        if (e instanceof Unsupported) skips.push([body.where, e]);
        else problems.push(String(e.stack || e));
      }
    }
  }));
} finally {
  await browser.close();
}
// The same proportions everywhere: width over height of the natural
// 640 by 400, within a device pixel.
for (const { where, width, height } of proportions) {
  if (Math.abs(width - height * 1.6) > 1.6) problems.push(`${where}: ${width}x${height} device pixels, not 8 to 5`);
}
const seconds = ((Date.now() - started) / 1000).toFixed(1);
for (const p of problems) console.log(`FAIL ${p}`);
for (const [where, e] of skips) report(`device matrix, ${where}`, e);
console.log(`device matrix on ${ENGINE}: ${proportions.length} screens on ${DEVICES.length} devices and while running, ` +
  `${problems.length ? `${problems.length} problems` : 'every pixel as the cells say'}, ${skips.length} skipped, ${seconds} s`);
for (const { where, width, height } of proportions) console.log(`  ${where}: ${width}x${height}`);
process.exit(problems.length ? 1 : 0);
