// SPDX-License-Identifier: MIT
// The page's JS heap, after a garbage collection, over many bells and over a
// long hostile run of keys, pastes (up to 100 KB), compositions and
// autocorrections, all fired inside the page as the browser would fire them.
// Not a test: it prints the figures. Usage:
//   node bench/web_hostile.mjs --page build-web/index.html [--bells 100000] [--steps 100000] [--seed 1] [--paste 0]
import { heapMeter, launch, PageRun, option } from '../tests/web/page_driver.mjs';

const PAGE = option('page', 'build-web/index.html');
const BELLS = Number(option('bells', '100000'));
const STEPS = Number(option('steps', '100000'));
const SEED = Number(option('seed', '1')) >>> 0 || 1;
const PASTE = option('paste', '1') !== '0';

const browser = await launch();
try {
  const run = await PageRun.open(browser, PAGE);
  const heap = await heapMeter(run.page);
  const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
  // A real key first: the page may sound only after one.
  await run.press('b');
  await run.settled();

  // A 100 KB paste at the prompt: the time until the program waits again.
  const paste = !PASTE ? null : await run.page.evaluate(async () => {
    const data = new DataTransfer();
    data.setData('text/plain', '1234567890'.repeat(10240));
    const t = performance.now();
    document.getElementById('keyboard-input').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    await voltamperix.test.settled();
    return { ms: performance.now() - t, bells: voltamperix.screen().bells, rings: voltamperix.test.rings ? voltamperix.test.rings() : null };
  });
  if (paste) {
    console.log(`a 100 KB paste at a prompt: ${paste.ms.toFixed(1)} ms until the program waits again, ` +
      `${paste.bells} bells of the program, ${paste.rings ?? 'as many'} sounded`);
    await run.press('Escape');
    await run.settled();
  }

  const start = await heap();
  const bellMs = await run.page.evaluate(async (count) => {
    const t = performance.now();
    for (let i = 0; i < count; i++) {
      Module.vxHost.bell();
      if (i % 1000 === 999) await new Promise((r) => setTimeout(r, 0));
    }
    return performance.now() - t;
  }, BELLS);
  const afterBells = await heap();
  console.log(`JS heap over ${BELLS} bells: ${mb(start)} before, ${mb(afterBells)} after (${(bellMs / 1000).toFixed(1)} s)`);

  const hostile = (steps, firstSeed) => run.page.evaluate(async ([steps, firstSeed]) => {
    let seed = firstSeed;
    const random = (n) => {
      seed ^= seed << 13; seed >>>= 0;
      seed ^= seed >>> 17;
      seed ^= seed << 5; seed >>>= 0;
      return seed % n;
    };
    const pick = (list) => list[random(list.length)];
    const field = document.getElementById('keyboard-input');
    const KEYS = [...'abcdefghijklmnopqrxX0123456789.-+eEdD ', 'Enter', 'Enter', 'Escape', 'Backspace', 'Tab',
      'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Insert', 'Delete', 'F1', 'F6', 'Pause'];
    const MODIFIERS = ['Shift', 'Control', 'Alt'];
    const TEXTS = ['4700', '\uff14\uff17\uff10\uff10', '1\u20ac5', 'b10\r\n5', '\t12', '\u00b5\u00e9', '\ud83d\ude00'];
    const key = (type, k, init = {}) => window.dispatchEvent(new KeyboardEvent(type, { key: k, code: '', bubbles: true, cancelable: true, ...init }));
    const paste = (text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    };
    const longText = () => '0123456789'.repeat(1 + random(10240));
    const counts = { keys: 0, modifiers: 0, pastes: 0, compositions: 0, replacements: 0, restarts: 0 };
    const t = performance.now();
    for (let i = 0; i < steps; i++) {
      const r = random(100);
      if (r < 60) {
        const k = pick(KEYS);
        const ctrl = random(20) === 0;
        key('keydown', k, { ctrlKey: ctrl });
        counts.keys++;
      } else if (r < 75) {
        const m = pick(MODIFIERS);
        key('keydown', m, { [`${m === 'Control' ? 'ctrl' : m.toLowerCase()}Key`]: true });
        if (random(2)) key('keydown', pick(KEYS), { [`${m === 'Control' ? 'ctrl' : m.toLowerCase()}Key`]: true });
        if (random(4) === 0) window.dispatchEvent(new Event('blur'));
        key('keyup', m);
        counts.modifiers++;
      } else if (r < 88) {
        paste(random(10) === 0 ? longText() : pick(TEXTS));
        counts.pastes++;
      } else if (r < 96) {
        const text = pick(TEXTS);
        field.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
        field.value += text;
        field.dispatchEvent(new CompositionEvent('compositionend', { data: text }));
        counts.compositions++;
      } else {
        field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertReplacementText', data: pick(TEXTS), bubbles: true, cancelable: true }));
        counts.replacements++;
      }
      await voltamperix.test.settled();
      if (voltamperix.state().program === 'ended') {
        key('keydown', 'a');
        await voltamperix.test.settled();
        counts.restarts++;
      }
    }
    return { ms: performance.now() - t, counts, errors: voltamperix.test.stats.errors };
  }, [steps, firstSeed]);
  // In two halves, to tell warming up from growth.
  const first = await hostile(Math.floor(STEPS / 2), SEED);
  const half = await heap();
  const second = await hostile(STEPS - Math.floor(STEPS / 2), SEED + 1);
  const afterSoak = await heap();
  const counts = {};
  for (const [name, n] of [...Object.entries(first.counts), ...Object.entries(second.counts)]) counts[name] = (counts[name] || 0) + n;
  console.log(`JS heap over a hostile run of ${STEPS} steps ${JSON.stringify(counts)}: ` +
    `${mb(afterBells)} before, ${mb(half)} halfway, ${mb(afterSoak)} after (${((first.ms + second.ms) / 1000).toFixed(1)} s)`);
  const errors = [...second.errors, ...run.errors];
  if (errors.length) console.log(`script errors: ${errors.slice(0, 5).join('; ')}`);
  await run.close();
} finally {
  await browser.close();
}
