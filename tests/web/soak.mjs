// SPDX-License-Identifier: MIT
// Random keys through the calculator's page: every kind of key the page
// takes, pressed while the program waits, with the timer ticking between.
// Fails on a script error, a page that does not settle (a hang), an ending
// that is not one of the program's own, or a restart that does not bring the
// menu back. Usage:
//   node tests/web/soak.mjs --page build-web/index.html --keys 20000 --seed 1
import { launch, PageRun, option } from './page_driver.mjs';

const PAGE = option('page', 'build-web/index.html');
const KEYS = Number(option('keys', '20000'));
let seed = Number(option('seed', '1')) >>> 0 || 1;

function random(n) {
  // xorshift32: the same keys for the same seed.
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % n;
}
const pick = (list) => list[random(list.length)];

const MENU = [...'abcdefghijklmnopqrABCDEFGHIJKLMNOPQR'];
const NUMBER = [...'0123456789.-+eEdD&HhOo '];
const EDITING = ['Enter', 'Enter', 'Escape', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
  'Home', 'End', 'Insert', 'Delete', 'Tab', 'Shift+Tab', 'PageUp', 'PageDown'];
const OTHER = ['Shift', 'Control', 'Alt', 'F1', 'F2', 'F5', 'F10', 'F11', 'F12', 'Shift+F3', 'Control+F4',
  'Alt+F9', 'Control+ArrowLeft', 'Control+End', 'Alt+x', 'Alt+1', 'Control+a', 'Control+z',
  'Control+Home', 'x', 'X', 's', 'y', 'n', 'v', 'p', 'm', 'i', '~', '<', '!'];
const RARE = ['Control+c', 'Control+Pause', 'Control+Alt+c'];
const ENDINGS = new Set(['normally', 'after an error report', 'after a break report']);

function nextKey() {
  const r = random(1000);
  if (r < 250) return pick(MENU);
  if (r < 600) return pick(NUMBER);
  if (r < 850) return pick(EDITING);
  if (r < 995) return pick(OTHER);
  return pick(RARE);
}

const browser = await launch();
const endings = {};
let restarts = 0;
let ticks = 0;
const started = Date.now();
try {
  const run = await PageRun.open(browser, PAGE);
  const fail = (message, i) => {
    throw new Error(`key ${i}: ${message}`);
  };
  for (let i = 0; i < KEYS; i++) {
    if (random(10) === 0) {
      const n = 1 + random(40);
      ticks += n;
      await run.page.evaluate((k) => voltamperix.test.tick(k), n);
      await run.settled();
    }
    // Now and then option C with a voltage beyond the double range, the way
    // to an error report (from the menu; elsewhere just more keys).
    const keys = random(400) === 0 ? [...'c1e300', 'Enter', ...'1e300', 'Enter'] : [nextKey()];
    const key = keys.join('');
    for (const k of keys) {
      await run.press(k);
      await run.settled();
    }
    if (run.errors.length) fail(`script error after ${key}: ${run.errors.join('; ')}`, i);
    const state = await run.state();
    if (state.program !== 'ended') continue;
    if (!ENDINGS.has(state.ending) || state.status !== 0) fail(`ending ${JSON.stringify(state)}`, i);
    endings[state.ending] = (endings[state.ending] || 0) + 1;
    await run.press(pick(MENU));
    await run.settled();
    restarts++;
    const screen = await run.screen();
    if (!screen.rows[0].includes('VOLTAMPERIX') || (await run.state()).program !== 'waiting') {
      fail(`no menu after the restart:\n${screen.rows.join('\n')}`, i);
    }
  }
  const stats = await run.stats();
  if (stats.errors.length) throw new Error(`script errors: ${stats.errors.join('; ')}`);
  await run.close();
} finally {
  await browser.close();
}
const seconds = (Date.now() - started) / 1000;
console.log(`soak: ${KEYS} keys, ${ticks} ticks, ${restarts} restarts after endings ${JSON.stringify(endings)}, ` +
  `no script error, no hang, ${seconds.toFixed(1)} s`);
