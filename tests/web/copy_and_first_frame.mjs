// SPDX-License-Identifier: MIT
// Copying the screen's text, and the first frame the page paints before the
// program runs. Usage:
//   node tests/web/copy_and_first_frame.mjs --replay build/voltamperix-replay --page build-web/index.html
import { execFileSync } from 'node:child_process';
import { parseKeyScript, parseReport } from './key_script.mjs';
import { againIfLost, ENGINE, launch, orSkip, PageRun, pageUrl, option, report, Unsupported } from './page_driver.mjs';
import { decodePng, nextFrames, picture } from './screen_pixels.mjs';

const REPLAY = option('replay', 'build/voltamperix-replay');
const PAGE = option('page', 'build-web/index.html');
const replay = (script) => parseReport(execFileSync(REPLAY, ['--attrs'], { input: script, encoding: 'utf8' }));
const trimEnd = (text) => text.replace(/[ \u00a0]+$/, '');

function sameScreen(screen, expected) {
  return screen.rows.every((row, r) => row === expected.rows[r]);
}

// What the clipboard holds: read through the page's clipboard where the
// browser grants it, else what the last copy put there.
async function clipboard(page) {
  return page.evaluate(async () => {
    try {
      return await navigator.clipboard.readText();
    } catch (e) {
      return window.vxCopied ?? null;
    }
  });
}

async function open(browser, query, { viewport = { width: 1024, height: 720 }, ratio = 1 } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: ratio });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']).catch(() => {});
  const page = await context.newPage();
  const run = new PageRun(page);
  await page.goto(pageUrl(PAGE, query));
  await page.waitForFunction(() => window.voltamperix !== undefined);
  await page.evaluate(() => {
    window.addEventListener('copy', (e) => { window.vxCopied = e.clipboardData.getData('text/plain'); });
  });
  return { context, page, run };
}

// A point of a cell (`across` 0 at its left edge, 1 at its right), in CSS
// pixels of the page.
async function cellPoint(page, row, column, across) {
  const r = await page.evaluate(() => document.getElementById('screen-canvas').getBoundingClientRect().toJSON());
  return { x: r.left + (column - 1 + across) * r.width / 80, y: r.top + (row - 0.5) * r.height / 25 };
}

// From the left part of the first cell to the right part of the last, as a
// user drags to take both.
async function drag(page, from, to) {
  const a = await cellPoint(page, ...from, 0.2);
  const b = await cellPoint(page, ...to, 0.8);
  // Whole CSS pixels, as a mouse gives them.
  await page.mouse.move(Math.round(a.x), Math.round(a.y));
  await page.mouse.down();
  await page.mouse.move(Math.round(b.x), Math.round(b.y), { steps: 5 });
  await page.mouse.up();
}

async function copyRows(browser, device) {
  const problems = [];
  const { context, page, run } = await open(browser, '?clock=manual', device);
  await run.settled();
  const menu = replay('');
  // Rows low on the screen, where a layer out of step with the canvas
  // would take rows below the dragged ones.
  await drag(page, [17, 1], [19, 80]);
  await page.keyboard.press('Control+c');
  const rows = (await clipboard(page)).split('\n');
  const wanted = menu.rows.slice(16, 19).map(trimEnd);
  if (rows.join('\n') !== wanted.join('\n')) {
    problems.push(`rows 17 to 19 copied as ${JSON.stringify(rows)}, not ${JSON.stringify(wanted)}`);
  }
  await page.evaluate(() => document.getSelection().removeAllRanges());
  await page.click('#copy-screen');
  const whole = await clipboard(page);
  if (whole !== menu.rows.map(trimEnd).join('\n')) problems.push(`"Copy screen" copied ${JSON.stringify(whole)}`);
  if ((await run.state()).program !== 'waiting') problems.push('the copies reached the program');
  problems.push(...run.errors);
  await context.close();
  return problems;
}

const cases = {
  // Option A's result row selected with the mouse and copied with each of
  // the three copy keys: the clipboard holds the row, the result stays.
  async copy_keys_copy_the_selection_and_go_no_further(browser) {
    const problems = [];
    const keys = 'a2<Enter>10<Enter>';
    const expected = replay(keys);
    const row = expected.rows.findIndex((text) => text.includes('value in Ohm is')) + 1;
    if (row === 0) return ['no result row in the replay'];
    const text = trimEnd(expected.rows[row - 1]);
    // Each key, and the same key in the replay's notation.
    for (const [key, script] of [['Control+c', '<C-c>'], ['Control+Shift+C', '<C-c>'], ['Control+Insert', '<C-Ins>']]) {
      const { context, page, run } = await open(browser, '?clock=manual');
      await run.settled();
      await run.play(parseKeyScript(keys));
      await drag(page, [row, 1], [row, text.length]);
      await page.keyboard.press(key);
      await run.settled();
      const copied = await clipboard(page);
      if (copied !== text) problems.push(`${key}: copied ${JSON.stringify(copied)}, not ${JSON.stringify(text)}`);
      if (!sameScreen(await run.screen(), expected)) problems.push(`${key}: the result left the screen`);
      // Without a selection the key reaches the program, which leaves the result.
      await page.evaluate(() => document.getSelection().removeAllRanges());
      await page.keyboard.press(key);
      await run.settled();
      const after = replay(`${keys}${script}`);
      if (!sameScreen(await run.screen(), after)) problems.push(`${key} without a selection did not reach the program`);
      problems.push(...run.errors);
      await context.close();
    }
    return problems;
  },

  // Every result that waits for any key (options K to Q) stays through a
  // copy: Ctrl goes down first, C copies the selection, and Ctrl's release
  // ends nothing. Nor does Alt that leaves the page (Alt+Tab). A bare Ctrl,
  // pressed and released, still ends the wait.
  async copy_keeps_the_results_that_wait_for_any_key(browser) {
    const problems = [];
    const results = [['k1000<Enter>1000<Enter>', '159'], ['l1000<Enter>1<Enter>', 'Ohms'],
      ['m1000<Enter>4700<Enter>', 'passed'], ['n1000<Enter>4700<Enter>', 'passed'],
      ['o100000<Enter>10<Enter>1000<Enter>', 'Ohms'], ['p1<Enter>1000<Enter>', 'Hz'], ['qv6<Enter>', 'dB =']];
    for (const [keys, mark] of results) {
      const { context, page, run } = await open(browser, '?clock=manual');
      try {
        await run.settled();
        await run.play(parseKeyScript(keys));
        const expected = replay(keys);
        const row = expected.rows.findIndex((text) => text.includes(mark)) + 1;
        const text = trimEnd(expected.rows[row - 1]);
        if (row === 0 || !sameScreen(await run.screen(), expected)) {
          problems.push(`${keys}: not at the result`);
          continue;
        }
        await drag(page, [row, 1], [row, text.length]);
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await run.settled();
        const copied = await clipboard(page);
        if (copied !== text) problems.push(`${keys}: copied ${JSON.stringify(copied)}, not ${JSON.stringify(text)}`);
        if (!sameScreen(await run.screen(), expected)) problems.push(`${keys}: Ctrl+C ended the result's wait`);
        // Alt+Tab: the system takes the Tab, the page loses the focus, and
        // Alt comes up wherever the focus went.
        await page.keyboard.down('Alt');
        await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        await page.keyboard.up('Alt');
        await run.settled();
        if (!sameScreen(await run.screen(), expected)) problems.push(`${keys}: Alt+Tab ended the result's wait`);
        await page.evaluate(() => document.getSelection().removeAllRanges());
        await page.keyboard.down('Control');
        await run.settled();
        if (!sameScreen(await run.screen(), expected)) problems.push(`${keys}: Ctrl ended the wait as it went down`);
        await page.keyboard.up('Control');
        await run.settled();
        if (!sameScreen(await run.screen(), replay(`${keys}<ctrl>`))) problems.push(`${keys}: a bare Ctrl did not end the wait`);
        problems.push(...run.errors);
      } finally {
        await context.close();
      }
    }
    return problems;
  },

  // A double-click takes a number whole as the program printed it, from any
  // of its characters: the sign, a leading point, the exponent and its sign.
  async double_click_takes_the_number_as_printed(browser) {
    const problems = [];
    for (const [keys, number] of [['b10<Enter>1.2<Enter>', '.12'], ['b10<Enter>-2.5<Enter>', '-.25'],
      ['c1e20<Enter>1e20<Enter>', '1D+40'], ['b1000000<Enter>2<Enter>', '.000002'],
      ['m1000<Enter>4700<Enter>', '3387.992839785297']]) {
      const { context, page, run } = await open(browser, '?clock=manual');
      try {
        await run.settled();
        await run.play(parseKeyScript(keys));
        const expected = replay(keys);
        const row = expected.rows.findIndex((text) => text.includes(` ${number} `) || text.includes(`=${number} `)) + 1;
        if (row === 0) {
          problems.push(`${keys}: no ${number} on the screen`);
          continue;
        }
        const column = expected.rows[row - 1].indexOf(number) + 1;
        for (const at of [column, column + number.length - 1, column + Math.floor(number.length / 2)]) {
          const p = await cellPoint(page, row, at, 0.5);
          await page.mouse.dblclick(p.x, p.y);
          await page.keyboard.press('Control+c');
          const copied = await clipboard(page);
          if (copied !== number) problems.push(`${keys}: a double-click on column ${at} copied ${JSON.stringify(copied)}, not ${number}`);
        }
        if (!sameScreen(await run.screen(), expected)) problems.push(`${keys}: the double-clicks reached the program`);
        problems.push(...run.errors);
      } finally {
        await context.close();
      }
    }
    return problems;
  },

  // A drag takes whole cells: from the row beside which it starts (in the
  // margin) and from the cell it starts in, whichever half; its highlight is
  // one even colour over blank cells, with no seams between cells or rows.
  async drag_takes_whole_cells(browser) {
    const problems = [];
    const { context, page, run } = await open(browser, '?clock=manual', { viewport: { width: 1400, height: 600 } });
    try {
      await run.settled();
      const menu = replay('').rows;
      const box = await page.evaluate(() => document.getElementById('screen-canvas').getBoundingClientRect().toJSON());
      if (box.left < 10) return [`no margin beside the screen: ${JSON.stringify(box)}`];
      const rowY = (row) => box.top + (row - 0.5) * box.height / 25;
      const copyDrag = async (from, to) => {
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(to.x, to.y, { steps: 5 });
        await page.mouse.up();
        await page.keyboard.press('Control+c');
        return clipboard(page);
      };
      const fromMargin = await copyDrag({ x: box.left - 6, y: rowY(5) }, await cellPoint(page, 6, 10, 0.5));
      const wanted = [trimEnd(menu[4]), trimEnd(menu[5].slice(0, 10))].join('\n');
      if (fromMargin !== wanted) problems.push(`from the margin beside row 5: ${JSON.stringify(fromMargin)}, not ${JSON.stringify(wanted)}`);
      const rightHalf = await copyDrag(await cellPoint(page, 5, 7, 0.9), await cellPoint(page, 5, 12, 0.1));
      if (rightHalf !== menu[4].slice(6, 12)) problems.push(`from the right half of column 7: ${JSON.stringify(rightHalf)}, not ${JSON.stringify(menu[4].slice(6, 12))}`);

      // Rows 22 and 23, margin to margin: columns 41 to 79 of both are blanks.
      await copyDrag({ x: box.left - 6, y: rowY(22) }, { x: box.left + box.width + 6, y: rowY(23) });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const w = box.width / 80;
      const h = box.height / 25;
      const shot = await page.screenshot({ clip: { x: Math.ceil(box.left + 40 * w), y: Math.ceil(box.top + 21 * h + 1), width: Math.floor(38 * w), height: Math.floor(2 * h - 2) } });
      const seen = new Set(decodePng(shot).pixels);
      const colours = [...seen].map((p) => `${p >> 16},${p >> 8 & 255},${p & 255}`);
      if (colours.length !== 1) problems.push(`the highlight over blank cells shows ${colours.length} colours: ${colours.slice(0, 5).join(' ')}`);
      if (colours[0] === '0,0,0' || colours[0] === '0,0,170') problems.push('no highlight over the selected cells');
      if (!sameScreen(await run.screen(), replay(''))) problems.push('the drags reached the program');
      problems.push(...run.errors);
    } finally {
      await context.close();
    }
    return problems;
  },

  // Rows copied together lose their trailing blanks, and the selection
  // takes the rows under the pointer at any ratio; "Copy screen" copies all
  // 25 rows so.
  async copies_lose_trailing_blanks(browser) {
    const problems = [];
    for (const device of [{}, { viewport: { width: 412, height: 915 }, ratio: 2.625 },
      { viewport: { width: 1440, height: 900 }, ratio: 1.25 }]) {
      const where = JSON.stringify(device);
      problems.push(...(await orSkip(`copies_lose_trailing_blanks on ${where}`, () => copyRows(browser, device))).map((p) => `${where}: ${p}`));
    }
    return problems;
  },

  // The page paints the program's first screen, made when it was built,
  // before the program runs: the program then paints no cell of it anew, and
  // the pixels are the same before and after.
  async first_frame_is_the_programs(browser) {
    const problems = [];
    const { context, page, run } = await open(browser, '?clock=manual&start=held');
    await page.evaluate(() => voltamperix.test.stillCursor());
    // The first screen shows scaled from the font's own size for a frame or
    // two, then at the screen's own.
    await page.waitForFunction(() => !voltamperix.test.view.small);
    await nextFrames(page);
    if ((await page.evaluate(() => voltamperix.test.stats.programFirstCells)) !== null) {
      problems.push('the program ran before it was let start');
    }
    const menu = replay('');
    if (!sameScreen(await run.screen(), menu)) problems.push('the first frame shown is not the menu');
    const before = await picture(page);
    await page.evaluate(() => voltamperix.test.start());
    await run.settled();
    await nextFrames(page);
    const after = await picture(page);
    const cells = await page.evaluate(() => voltamperix.test.stats.programFirstCells);
    if (cells !== 0) problems.push(`the program's first frame painted ${cells} cells anew`);
    if (before.width !== after.width || before.pixels.some((p, i) => p !== after.pixels[i])) {
      problems.push('the page before the program differs in its pixels from the program\'s menu');
    }
    problems.push(...run.errors);
    await context.close();
    return problems;
  },

  // Keys typed while the program loads are kept and given to it in order.
  async keys_before_the_program_are_kept(browser) {
    const { context, page, run } = await open(browser, '?clock=manual&start=held');
    for (const key of ['b', '1', '0', 'Enter', '5']) await page.keyboard.press(key);
    await page.evaluate(() => voltamperix.test.start());
    await run.settled();
    const problems = sameScreen(await run.screen(), replay('<ahead>b10<Enter>5</ahead>')) ? [] : [
      `after keys typed ahead of the program:\n${(await run.screen()).rows.join('\n')}`];
    problems.push(...run.errors);
    await context.close();
    return problems;
  },
};

const browser = await launch();
let failed = 0;
let skipped = 0;
try {
  for (const [name, body] of Object.entries(cases)) {
    let outcome;
    try {
      outcome = await againIfLost(name, () => body(browser));
    } catch (e) {
      outcome = e;
    }
    if (outcome instanceof Unsupported) skipped++;
    if (report(name, outcome)) failed++;
  }
} finally {
  await browser.close();
}
console.log(`${ENGINE}: ${Object.keys(cases).length - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
