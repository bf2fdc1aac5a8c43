// SPDX-License-Identifier: MIT
// The calculator's page in headless Chromium against the replay tool: every
// end-to-end case under tests/e2e pressed as real key events, and the cases
// only a browser can give. Usage:
//   node tests/web/run_cases.mjs --replay build/voltamperix-replay --page build-web/index.html
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseKeyScript, parseReport, UnsupportedKey } from './key_script.mjs';
import { againIfLost, ENGINE, launch, needs, PageRun, option, report, Unsupported } from './page_driver.mjs';

const REPLAY = option('replay', 'build/voltamperix-replay');
const PAGE = option('page', 'build-web/index.html');
const CASES = option('cases', 'tests/e2e');
const ONLY = option('only', '');

function replay(script) {
  return parseReport(execFileSync(REPLAY, ['--attrs'], { input: script, encoding: 'utf8' }));
}

function caseFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) return caseFiles(p);
    return entry.name.endsWith('.case') ? [p] : [];
  }).sort();
}

function keysOf(caseText) {
  const lines = caseText.split('\n');
  const start = lines.indexOf('keys:');
  const end = lines.indexOf('screen:');
  if (start < 0 || end < start) throw new Error('no keys: ... screen: section');
  return lines.slice(start + 1, end).join('\n');
}

// What differs between the replay's report and the page as it stands.
function differences(expected, screen, state) {
  const out = [];
  for (let r = 0; r < 25; r++) {
    if (screen.rows[r] !== expected.rows[r]) {
      out.push(`row ${r + 1}:\n  page   |${screen.rows[r]}|\n  replay |${expected.rows[r]}|`);
    }
  }
  for (let r = 0; r < 25 && out.length < 8; r++) {
    for (let c = 0; c < 80; c++) {
      const a = screen.colours[r][c];
      const b = expected.colours[r][c];
      if (a.fg !== b.fg || a.bg !== b.bg || a.blink !== b.blink) {
        out.push(`colours of row ${r + 1}, column ${c + 1}: page ${JSON.stringify(a)}, replay ${JSON.stringify(b)}`);
        break;
      }
    }
  }
  // A cursor behind a full row (the replay's column 81) shows in column 80.
  const column = Math.min(expected.cursor.column, 80);
  if (screen.cursor.row !== expected.cursor.row || screen.cursor.column !== column) {
    out.push(`cursor: page ${JSON.stringify(screen.cursor)}, replay ${JSON.stringify(expected.cursor)}`);
  }
  if (screen.bells !== expected.bells) out.push(`bells: page ${screen.bells}, replay ${expected.bells}`);
  const pageEnd = state.program === 'ended' ? `ended ${state.ending}, exit status ${state.status}` : state.program;
  const replayEnd = expected.ended ? `ended ${expected.ended.ending}, exit status ${expected.ended.status}` : 'waiting';
  if (pageEnd !== replayEnd) out.push(`program: page ${pageEnd}, replay ${replayEnd}`);
  return out;
}

async function check(run, script, adjust = (e) => e) {
  const expected = adjust(replay(script));
  const problems = differences(expected, await run.screen(), await run.state());
  if (run.errors.length) problems.push(`script errors: ${run.errors.join('; ')}`);
  return problems;
}

// --- The cases only a browser can give ----------------------------------------

const browserCases = {
  // Shift alone ends the wait after "Not a valid value!" and queues nothing:
  // the menu comes back and waits, no option selected.
  async shift_alone_ends_reject_wait(run) {
    await run.play(parseKeyScript('a1<Enter>0<Enter>'));
    const before = await check(run, 'a1<Enter>0<Enter>');
    if (before.length) return before;
    await run.press('Shift');
    await run.settled();
    return check(run, 'a1<Enter>0<Enter><Shift>');
  },

  // Ctrl+Pause and Ctrl+Alt+C in a line entry: the break report.
  async ctrl_pause_in_entry_breaks(run) {
    await run.play(parseKeyScript('k12'));
    await run.press('Control+Pause');
    await run.settled();
    return check(run, 'k12<Break>');
  },
  async ctrl_alt_c_in_entry_breaks(run) {
    await run.play(parseKeyScript('k12'));
    await run.press('Control+Alt+c');
    await run.settled();
    return check(run, 'k12<Break>');
  },

  // A character code page 437 lacks is not typed and rings the bell.
  async character_without_code_rings(run) {
    await run.play(parseKeyScript('k1'));
    // Sent as the browser gets it from a keyboard that has the character.
    needs(['chromium'], 'only the browser\'s own protocol sends a key with a character of its own choosing');
    const cdp = await run.page.context().newCDPSession(run.page);
    for (const type of ['keyDown', 'keyUp']) {
      await cdp.send('Input.dispatchKeyEvent', { type, key: '€', code: 'KeyE', text: type === 'keyDown' ? '€' : undefined });
    }
    await run.settled();
    return check(run, 'k1', (e) => ({ ...e, bells: e.bells + 1 }));
  },

  // Keys the browser would take for itself reach the calculator; the page is
  // not reloaded by F5.
  async browser_keys_reach_the_program(run) {
    await run.page.evaluate(() => { window.vxMarker = 1; });
    await run.play(parseKeyScript('k1<F5><F1><F3><F11><C-Left><C-Right>2<Enter>'));
    const problems = await check(run, 'k1<F5><F1><F3><F11><C-Left><C-Right>2<Enter>');
    if (!(await run.page.evaluate(() => window.vxMarker === 1))) problems.push('the page was reloaded');
    return problems;
  },

  // The farewell leaves its screen; a key starts the program afresh, and so
  // does a click on the "Start again" line.
  async restart_after_the_end(run) {
    await run.play(parseKeyScript('x'));
    let problems = await check(run, 'x');
    if (problems.length) return problems;
    if (await run.page.isHidden('#restart')) return ['no "Start again" line after the end'];
    await run.press('z');
    await run.settled();
    problems = await check(run, '');
    if (problems.length) return problems;
    await run.play(parseKeyScript('k12<C-c>x'));
    if ((await run.state()).program !== 'ended') return ['the break report did not end the program'];
    await run.page.click('#restart');
    await run.settled();
    return check(run, '');
  },

  // The on-screen keys type as the keyboard's do.
  async on_screen_keys(run) {
    await run.page.goto(run.page.url().replace(/\?.*$/, '?clock=manual&keys=touch'));
    await run.page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    if (await run.page.isHidden('#touch-keys')) return ['no on-screen keys with ?keys=touch'];
    await run.play(parseKeyScript('k12'));
    for (const key of ['Backspace', 'ArrowLeft', 'Insert', 'Delete', 'Enter']) {
      await run.page.click(`#touch-keys button[data-key="${key}"]`);
      await run.settled();
    }
    return check(run, 'k12<BS><Left><Ins><Del><Enter>');
  },

  // Opened from disk, the page asks for its own files and nothing else, and
  // says so in its policy.
  async loads_only_its_own_files(run) {
    needs(['chromium'], 'the protocol reports no requests for files opened from disk');
    const problems = [];
    const folder = new URL('.', run.page.url()).href;
    if (run.requests.length < 5) problems.push(`only ${run.requests.length} requests seen`);
    for (const url of run.requests) {
      if (!url.startsWith(folder)) problems.push(`asked for ${url.slice(0, 80)}`);
    }
    const policy = await run.page.evaluate(() =>
      document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content || '');
    if (!/default-src 'none'/.test(policy)) problems.push(`policy: ${policy}`);
    problems.push(...await check(run, ''));
    return problems;
  },

  // Whatever the window's size, all 80 by 25 cells show, in their proportions.
  async resize_keeps_every_cell(run) {
    const problems = [];
    let aspect = null;
    for (const [width, height] of [[1024, 720], [480, 300], [1920, 1080], [360, 740], [800, 200]]) {
      await run.page.setViewportSize({ width, height });
      await run.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const box = await run.page.evaluate(() => {
        const r = document.getElementById('screen-canvas').getBoundingClientRect();
        const s = voltamperix.screen();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
          rows: s.rows.length, columns: Math.min(...s.rows.map((row) => [...row].length)),
          width: innerWidth, height: innerHeight };
      });
      const where = `${width}x${height}`;
      if (box.left < 0 || box.top < 0 || box.right > box.width || box.bottom > box.height) {
        problems.push(`${where}: the screen ${JSON.stringify(box)} is not all inside the window`);
      }
      if (box.rows !== 25 || box.columns !== 80) problems.push(`${where}: ${box.rows} rows of ${box.columns}`);
      const a = (box.right - box.left) / (box.bottom - box.top);
      if (aspect === null) aspect = a;
      else if (Math.abs(a / aspect - 1) > 0.01) problems.push(`${where}: aspect ${a.toFixed(3)}, first ${aspect.toFixed(3)}`);
    }
    problems.push(...await check(run, ''));
    return problems;
  },
};

// --- Running them ---------------------------------------------------------------

// Each on a page of its own; several at a time, since a page spends most of
// its time waiting for the browser's next frame. On the engines driven over
// the standard protocols, where a tab costs more to open, each worker keeps
// one tab and loads the page afresh in it for each case. Firefox, which
// draws every window in one process, is no faster with several.
const FRESH = ENGINE === 'chromium';
const JOBS = Number(option('jobs', process.env.VX_WEB_JOBS || (ENGINE === 'firefox' ? '1' : '3')));

const tasks = [];
for (const file of caseFiles(CASES)) {
  const name = path.relative(CASES, file);
  if (ONLY && !name.includes(ONLY)) continue;
  const keys = keysOf(fs.readFileSync(file, 'utf8'));
  let steps;
  try {
    steps = parseKeyScript(keys);
  } catch (e) {
    if (!(e instanceof UnsupportedKey)) throw e;
    console.log(`skip ${name}: ${e.message} has no key on a keyboard`);
    continue;
  }
  tasks.push({ name, body: async (run) => {
    await run.play(steps);
    return check(run, keys);
  } });
}
for (const [name, body] of Object.entries(browserCases)) {
  if (!ONLY || `browser/${name}`.includes(ONLY)) tasks.push({ name: `browser/${name}`, body });
}

const browser = await launch();
const results = new Array(tasks.length);
try {
  let next = 0;
  const worker = async () => {
    let run = null;
    while (next < tasks.length) {
      const index = next++;
      const { name, body } = tasks[index];
      try {
        results[index] = await againIfLost(name, async () => {
          try {
            if (FRESH || !run) run = await PageRun.open(browser, PAGE);
            else await run.reload();
            return await body(run);
          } catch (e) {
            // A page a case failed in is closed: the next one opens anew.
            await run?.close().catch(() => {});
            run = null;
            throw e;
          }
        });
      } catch (e) {
        results[index] = e;
      } finally {
        if (FRESH) await run?.close();
      }
    }
    if (!FRESH) await run?.close();
  };
  await Promise.all(Array.from({ length: Math.max(1, JOBS) }, worker));
} finally {
  await browser.close();
}
let failed = 0;
let skipped = 0;
tasks.forEach(({ name }, i) => {
  if (results[i] instanceof Unsupported) skipped++;
  if (report(name, results[i])) failed++;
});
console.log(`${ENGINE}: ${tasks.length - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
