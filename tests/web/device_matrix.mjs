// SPDX-License-Identifier: MIT
// The screen on every kind of device, pixel for pixel: the menu and option
// Q's screen on desktops, laptops, phones and a tablet at their pixel ratios,
// each in portrait and landscape; then option M while the page runs through
// browser zoom, a move to another ratio and a phone keyboard's shrinking of
// the viewport. On each: every cell shows its glyph in its colours where the
// replay tool says, no pixel has a blended colour, the screen lies in the
// viewport clear of the controls, and its proportions are the same
// everywhere within a pixel. The screen is as large as the rule lets it be
// in the room it has (the whole multiple exactly, at least 97 % of the
// largest size otherwise), high contrast leaves it alone, and a phone's
// screen is larger sideways, as the page says upright. Usage:
//   node tests/web/device_matrix.mjs --replay build/voltamperix-replay --page build-web/index.html
import { execFileSync } from 'node:child_process';
import { parseKeyScript, parseReport } from './key_script.mjs';
import { chromium } from 'playwright-core';
import { againIfLost, CHROMIUM, ENGINE, launch, needs, PageRun, option, report, Unsupported } from './page_driver.mjs';
import { checkScreen, loadFont, nextFrames, picture } from './screen_pixels.mjs';

const REPLAY = option('replay', 'build/voltamperix-replay');
const PAGE = option('page', 'build-web/index.html');
const font = loadFont(PAGE);

const replay = (script) => parseReport(execFileSync(REPLAY, ['--attrs'], { input: script, encoding: 'utf8' }));

// `expect`: the screen's device pixels held upright and sideways, where the
// rule gives a size worth naming. Each runs in a browser started at its
// ratio, laying the page out in device pixels as a device of that ratio does
// (`emulated`: the ratio emulated over a page laid out in CSS pixels, where
// boxes stand on whole CSS pixels and no whole multiple is exact at 1.1).
const DEVICES = [
  ...[1, 1.25, 1.5, 2].flatMap((ratio) => [
    { name: `desktop 1280x800 at ${ratio}`, width: 1280, height: 800, ratio },
    { name: `desktop 1920x1080 at ${ratio}`, width: 1920, height: 1080, ratio },
  ]),
  // Ratios at which no whole number of CSS pixels is a whole number of
  // device pixels below 10: the whole multiple must still be exact.
  { name: 'desktop 1280x800 at 1.1', width: 1280, height: 800, ratio: 1.1, expect: { landscape: [1280, 800] } },
  { name: 'desktop 1280x800 at 1.75', width: 1280, height: 800, ratio: 1.75, expect: { landscape: [1920, 1200] } },
  { name: 'desktop 1280x800 at 2.25', width: 1280, height: 800, ratio: 2.25, expect: { landscape: [2560, 1600] } },
  { name: 'desktop 1280x800 at 3.5', width: 1280, height: 800, ratio: 3.5, expect: { landscape: [3840, 2400] } },
  { name: 'desktop 1280x800 at 1.65', width: 1280, height: 800, ratio: 1.65, expect: { landscape: [1920, 1200] } },
  { name: 'desktop 1280x800 at 1.5, forced colours', width: 1280, height: 800, ratio: 1.5, forcedColors: 'active' },
  { name: 'laptop 1440x900 at 1.25', width: 1440, height: 900, ratio: 1.25 },
  { name: 'laptop 1440x900 at 2', width: 1440, height: 900, ratio: 2 },
  { name: 'phone 320x568 at 2', width: 320, height: 568, ratio: 2, touch: true, expect: { portrait: [640, 400] } },
  { name: 'phone 360x640 at 3', width: 360, height: 640, ratio: 3, touch: true },
  { name: 'phone 390x844 at 3', width: 390, height: 844, ratio: 3, touch: true, expect: { portrait: [1170, 731], landscape: [1872, 1170] } },
  { name: 'phone 390x844 at 1.75', width: 390, height: 844, ratio: 1.75, touch: true, expect: { portrait: [640, 400] } },
  { name: 'phone 412x915 at 2.625', width: 412, height: 915, ratio: 2.625, touch: true },
  { name: 'folded phone 280x653 at 3', width: 280, height: 653, ratio: 3, touch: true, expect: { portrait: [840, 525], landscape: [1280, 800] } },
  { name: 'phone 390x844 at 3, forced colours', width: 390, height: 844, ratio: 3, touch: true, forcedColors: 'active' },
  { name: 'tablet 768x1024 at 2', width: 768, height: 1024, ratio: 2, touch: true },
];
const SCREENS = [{ name: 'the menu', keys: '' }, { name: "option Q's screen", keys: 'q' }];

// The largest screen the rule allows in a room of these device pixels: the
// largest whole multiple of 640 by 400 that fills three quarters of the
// largest 8 by 5 room or more, or else all of that room.
function largestCrisp(roomWidth, roomHeight) {
  const fits = Math.min(Math.floor(roomWidth + 1e-6) / 640, Math.floor(roomHeight + 1e-6) / 400);
  const whole = Math.floor(fits);
  if (whole >= 1 && (whole / fits) ** 2 >= 0.75) return { width: 640 * whole, height: 400 * whole, whole: true };
  return { width: Math.floor(640 * fits), height: Math.floor(400 * fits), whole: false };
}

// Browsers started at one ratio of their own, by ratio.
const ownRatio = new Map();
function browserAt(ratio) {
  if (!ownRatio.has(ratio)) {
    ownRatio.set(ratio, chromium.launch({
      executablePath: CHROMIUM,
      args: ['--headless', '--disable-gpu', '--no-first-run', `--force-device-scale-factor=${ratio}`],
    }));
  }
  return ownRatio.get(ratio);
}

async function openOn(browser, device, portrait) {
  const [long, short] = [Math.max(device.width, device.height), Math.min(device.width, device.height)];
  const viewport = portrait ? { width: short, height: long } : { width: long, height: short };
  const forced = device.forcedColors ? { forcedColors: device.forcedColors } : {};
  if (device.forcedColors) needs(['chromium'], 'forced colours are set over Chromium\'s own protocol only');
  let context, cdp = null, page;
  // Chromium starts a browser at the device's own ratio; the other engines
  // set their ratio when the page is opened (their drivers' own way).
  if (!device.emulated && ENGINE === 'chromium') {
    // The viewport set without a ratio of its own (0 keeps the browser's).
    context = await (await browserAt(device.ratio)).newContext({ viewport: null, hasTouch: !!device.touch, ...forced });
    page = await context.newPage();
    cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...viewport, deviceScaleFactor: 0, mobile: !!device.touch });
  } else {
    context = await browser.newContext({
      viewport, deviceScaleFactor: device.ratio, hasTouch: !!device.touch, isMobile: !!device.touch, ...forced,
    });
    page = await context.newPage();
  }
  const run = await PageRun.openOn(page, PAGE);
  await run.page.evaluate(() => voltamperix.test.stillCursor());
  return { context, run, cdp };
}

const problems = [];
const skips = [];
const proportions = [];
const note = (where, width, height) => proportions.push({ where, width, height });

// Each device's screen held upright and sideways, and whether the page
// said that sideways is larger.
const sizes = new Map();

// The screen's size against the room the page gives it, and the page's
// layout around it.
async function checkSize(run, device, portrait, width, height) {
  const where = `${device.name}, ${portrait ? 'portrait' : 'landscape'}`;
  const out = [];
  const g = await run.page.evaluate(() => {
    const area = document.getElementById('screen-area').getBoundingClientRect();
    const text = getComputedStyle(document.getElementById('screen-text'));
    return {
      ratio: devicePixelRatio, area: [area.width, area.height],
      hint: getComputedStyle(document.getElementById('landscape-hint')).display !== 'none',
      textColour: text.color, forced: matchMedia('(forced-colors: active)').matches,
    };
  });
  const best = largestCrisp(g.area[0] * g.ratio, g.area[1] * g.ratio);
  if (width < 0.97 * best.width || height < 0.97 * best.height) {
    out.push(`${where}: ${width}x${height} is under 97 % of the ${best.width}x${best.height} that fits`);
  }
  if (best.whole && (width !== best.width || height !== best.height)) {
    out.push(`${where}: ${width}x${height}, not the whole multiple ${best.width}x${best.height}`);
  }
  if (best.width >= 640 && (width < 640 || height < 400)) {
    out.push(`${where}: ${width}x${height}, fewer device pixels than font pixels where 640x400 fits`);
  }
  const expected = device.expect && device.expect[portrait ? 'portrait' : 'landscape'];
  // A phone's sizes are those of its layout, which follows a coarse pointer.
  const phoneLayout = !(device.touch && ENGINE === 'webkit');
  if (expected && !phoneLayout) {
    skips.push([`${where}, its size as a phone's`, new Unsupported('webkit has no coarse pointer, so the page lays out no phone')]);
  } else if (expected && (width !== expected[0] || height !== expected[1])) {
    out.push(`${where}: ${width}x${height}, not ${expected.join('x')}`);
  }
  if (!/rgba\(0, 0, 0, 0\)|transparent/.test(g.textColour)) {
    out.push(`${where}: the text layer is drawn in ${g.textColour}`);
  }
  if (!!device.forcedColors !== g.forced) out.push(`${where}: forced colours ${g.forced ? 'on' : 'off'} in the page`);
  const entry = sizes.get(device) || {};
  entry[portrait ? 'portrait' : 'landscape'] = { width, hint: g.hint };
  sizes.set(device, entry);
  return out;
}

async function deviceCase(browser, device, portrait) {
  const { context, run, cdp } = await openOn(browser, device, portrait);
  try {
    let played = '';
    for (const screen of SCREENS) {
      await run.play(parseKeyScript(screen.keys.slice(played.length)));
      played = screen.keys;
      await nextFrames(run.page);
      const where = `${device.name}, ${portrait ? 'portrait' : 'landscape'}, ${screen.name}`;
      const result = await checkScreen(run.page, replay(screen.keys), font, where, cdp);
      problems.push(...result.problems);
      note(where, result.width, result.height);
      if (!screen.keys) problems.push(...await checkSize(run, device, portrait, result.width, result.height));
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

// "Reduce motion": the cursor at a prompt stands still, shown, in every
// picture taken over more than a blink's time. (Blinking text stands still
// too, shown, by the same rule.)
async function reducedMotion(browser) {
  needs(['chromium'], '"reduce motion" is set over Chromium\'s own protocol only');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, reducedMotion: 'reduce' });
  try {
    const run = await PageRun.openOn(await context.newPage(), PAGE);
    await run.play(parseKeyScript('k'));
    const expected = replay('k');
    if (expected.cursor.shape === 'hidden') problems.push('reduce motion: no cursor at the prompt to look at');
    // Pictures closer together than a blink's phase, over more than two.
    const start = Date.now();
    for (let i = 0; i < 6 || Date.now() - start < 800; i++) {
      const result = await checkScreen(run.page, expected, font, `reduce motion, ${Date.now() - start} ms on`);
      problems.push(...result.problems);
      await new Promise((resolve) => setTimeout(resolve, 60));
    }
    if (run.errors.length) problems.push(`reduce motion: script errors ${run.errors.join('; ')}`);
  } finally {
    await context.close();
  }
}

// Printed: the screen's rows as text, black on white, and neither the
// canvas's colours nor the controls.
async function printed(browser) {
  needs(['chromium'], 'the print media is set over Chromium\'s own protocol only');
  const context = await browser.newContext({ viewport: { width: 1024, height: 720 } });
  try {
    const run = await PageRun.openOn(await context.newPage(), PAGE);
    await run.page.emulateMedia({ media: 'print' });
    const look = await run.page.evaluate(() => {
      const shown = (id) => {
        const e = document.getElementById(id);
        return getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().height > 0;
      };
      const text = document.getElementById('screen-text');
      return {
        canvas: shown('screen-canvas'), controls: shown('below'),
        colour: getComputedStyle(text).color, background: getComputedStyle(document.body).backgroundColor,
        rows: text.innerText.split('\n').filter((row) => row.trim()).length,
        width: text.getBoundingClientRect().width,
      };
    });
    const rows = (await run.screen()).rows.filter((row) => row.trim()).length;
    const want = { canvas: false, controls: false, colour: 'rgb(0, 0, 0)', background: 'rgb(255, 255, 255)', rows };
    for (const [what, value] of Object.entries(want)) {
      if (look[what] !== value) problems.push(`printed: ${what} is ${look[what]}, not ${value}`);
    }
    // The rows side by side in a page's width, none cut off.
    if (!(look.width > 0 && look.width <= 1024)) problems.push(`printed: the rows take ${look.width} pixels`);
    const shot = await picture(run.page);
    const blue = shot.pixels.filter((p) => p === 0x0000aa).length;
    if (blue) problems.push(`printed: ${blue} pixels in the screen's blue`);
  } finally {
    await context.close();
  }
}

const started = Date.now();
const browser = await launch();
try {
  const cases = DEVICES.flatMap((device) => [true, false].map((portrait) => Object.assign(() => deviceCase(browser, device, portrait),
    { where: `${device.name}, ${portrait ? 'portrait' : 'landscape'}` })));
  cases.push(Object.assign(() => changesWhileRunning(browser), { where: 'option M while the page runs' }),
    Object.assign(() => reducedMotion(browser), { where: 'reduce motion' }),
    Object.assign(() => printed(browser), { where: 'printed' }));
  let next = 0;
  // Firefox, which draws every window in one process, is no faster with several.
  const JOBS = Number(process.env.VX_WEB_JOBS || (ENGINE === 'firefox' ? '1' : '3'));
  await Promise.all(Array.from({ length: JOBS }, async () => {
    while (next < cases.length) {
      const body = cases[next++];
      try {
        await againIfLost(body.where, body);
      } catch (e) {
        if (e instanceof Unsupported) skips.push([body.where, e]);
        else problems.push(String(e.stack || e));
      }
    }
  }));
} finally {
  await browser.close();
  for (const started of ownRatio.values()) await (await started).close();
}
// A phone is larger sideways, and says so upright exactly where it is.
for (const [device, { portrait, landscape }] of sizes) {
  if (!device.touch || !portrait || !landscape || device.width >= 600) continue;
  if (landscape.width <= portrait.width) {
    problems.push(`${device.name}: sideways ${landscape.width} device pixels wide, upright ${portrait.width}`);
  }
  if (portrait.hint !== landscape.width > portrait.width) {
    problems.push(`${device.name}: the hint to turn the phone ${portrait.hint ? 'shows' : 'does not show'}`);
  }
  if (landscape.hint) problems.push(`${device.name}: the hint to turn the phone shows sideways`);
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
