// SPDX-License-Identifier: MIT
// Drives the calculator's page in one of this machine's browsers: opens it
// from disk, presses keys as real key events, lets the page's manual clock
// tick, and reads the screen back through `voltamperix.screen()`. The engine
// is the command line's `--engine` (chromium, firefox or webkit), else
// VX_WEB_ENGINE's, else Chromium: Chromium through its own protocol, the
// others through the standard ones (w3c_driver.mjs), each page in the same
// shape.
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { launchW3c, Unsupported } from './w3c_driver.mjs';

export { Unsupported };

export const CHROMIUM = process.env.VX_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  // More switches, to see how the browser's own frame pacing weighs in.
  ...(process.env.VX_CHROMIUM_ARGS || '').split(' ').filter(Boolean)];
// Longer than anything the program does between two waits.
const SETTLE_MS = Number(process.env.VX_SETTLE_MS || 10000);

// The value after `--name` on the script's command line, or the fallback.
export function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

export const ENGINE = option('engine', process.env.VX_WEB_ENGINE || 'chromium');

export async function launch() {
  if (ENGINE === 'chromium') return chromium.launch({ executablePath: CHROMIUM, args: ARGS });
  return launchW3c(ENGINE);
}

// What a runner prints of a case: its problems, or a skip where the engine
// cannot do what the case needs. Returns whether the case failed.
export function report(name, outcome) {
  if (outcome instanceof Unsupported) {
    console.log(`skip ${name}: skipped on ${ENGINE}: ${outcome.message}`);
    return false;
  }
  const problems = outcome instanceof Error ? [String(outcome.stack || outcome)] : outcome;
  if (problems.length) console.log(`FAIL ${name}\n  ${problems.join('\n  ')}`);
  else console.log(`ok   ${name}`);
  return problems.length > 0;
}

// A part of a case that the engine may be unable to do: its problems, or
// none with the skip said.
export async function orSkip(name, body) {
  try {
    return await body();
  } catch (e) {
    if (!(e instanceof Unsupported)) throw e;
    report(name, e);
    return [];
  }
}

// WebKit's driver, on a loaded machine, now and then loses a page for good:
// every script's result then fails to read back, or the session is gone.
// A case that happened in runs once more, from a page of its own, and the
// runner says so.
export async function againIfLost(name, body) {
  try {
    return await body();
  } catch (e) {
    if (ENGINE !== 'webkit' || !/Could not parse script result|page crash or hang/.test(String(e && e.message))) throw e;
    console.log(`note ${name}: webkit's driver lost the page (${String(e.message).replace(/^.*: /, '')}), run once more`);
    return body();
  }
}

// Fails a case the engine cannot do, with the reason the runner prints.
export function needs(engines, why) {
  if (!engines.includes(ENGINE)) throw new Unsupported(why);
}

// A reading of a page's JS heap in bytes, after a garbage collection
// (Chromium's own protocol, for the benchmarks).
export async function heapMeter(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  };
}

export function pageUrl(file, query = '') {
  return pathToFileURL(path.resolve(file)).href + query;
}

export class PageRun {
  constructor(page) {
    this.page = page;
    this.errors = [];
    this.requests = [];
    page.on('request', (r) => this.requests.push(r.url()));
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(m.text());
    });
  }

  static async open(browser, file, { query = '?clock=manual', viewport = { width: 1024, height: 720 } } = {}) {
    return PageRun.openOn(await browser.newPage({ viewport }), file, query);
  }

  // The page opened in a tab the caller made (in a context of its own, say
  // a phone's), once the program waits for its first key.
  static async openOn(page, file, query = '?clock=manual') {
    const run = new PageRun(page);
    await page.goto(pageUrl(file, query));
    await page.waitForFunction(() => window.voltamperix !== undefined, null, { timeout: SETTLE_MS });
    await run.settled();
    return run;
  }

  // The page loaded afresh in the same tab, at the size it was opened at,
  // for the next case of a run that keeps one tab.
  async reload(query = '?clock=manual', viewport = { width: 1024, height: 720 }) {
    this.errors.length = 0;
    this.requests.length = 0;
    await this.page.setViewportSize(viewport);
    await this.page.goto(this.page.url().replace(/\?.*$/, '') + query);
    await this.page.waitForFunction(() => window.voltamperix !== undefined, null, { timeout: SETTLE_MS });
    await this.settled();
  }

  // Until the program waits for a key (or has ended) with the view drawn.
  async settled(again = true) {
    // WebKit's driver, on a loaded machine, now and then fails to read back
    // a script's result: the wait is asked for once more, as it changes
    // nothing in the page.
    if (again) {
      try {
        return await this.settled(false);
      } catch (e) {
        if (!/Could not parse script result/.test(String(e && e.message))) throw e;
        return this.settled(false);
      }
    }
    await this.page.evaluate((ms) => Promise.race([
      voltamperix.test.settled().then(() => true),
      new Promise((resolve) => setTimeout(() => resolve(false), ms)),
    ]), SETTLE_MS).then((ok) => {
      if (!ok) throw new Error(`the page did not settle within ${SETTLE_MS} ms`);
    });
  }

  state() {
    return this.page.evaluate(() => voltamperix.state());
  }

  screen() {
    return this.page.evaluate(() => voltamperix.screen());
  }

  stats() {
    return this.page.evaluate(() => voltamperix.test.stats);
  }

  async press(key) {
    await this.page.keyboard.press(key);
  }

  // Plays the steps of a key script as the replay tool would: each key while
  // the program waits, typed-ahead keys queued together, ticks one by one.
  // Stops where the program ends, as the replay does.
  async play(steps) {
    let ahead = false;
    for (const step of steps) {
      if (!ahead && (await this.state()).program === 'ended') break;
      if (step.ahead === true) {
        ahead = true;
        await this.page.evaluate(() => voltamperix.test.hold(true));
      } else if (step.ahead === false) {
        ahead = false;
        await this.page.evaluate(() => voltamperix.test.hold(false));
        await this.settled();
      } else if (step.ticks !== undefined) {
        for (let i = 0; i < step.ticks; i++) {
          if ((await this.state()).program === 'ended') break;
          await this.page.evaluate(() => voltamperix.test.tick());
          await this.settled();
        }
      } else {
        await this.press(step.key);
        if (!ahead) await this.settled();
      }
    }
  }

  close() {
    return this.page.close();
  }
}
