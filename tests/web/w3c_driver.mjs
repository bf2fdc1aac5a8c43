// SPDX-License-Identifier: MIT
// The page's tests on the engines reached through the standard WebDriver
// protocols: Firefox ESR over WebDriver BiDi (a WebSocket to the browser
// itself), WebKitGTK's MiniBrowser through WebKitWebDriver over classic
// WebDriver (HTTP), under an X server of its own. Each offers the part of
// the page API the tests use, in the shape the Chromium driver gives it, so
// that a test is written once; what an engine cannot do throws
// `Unsupported`, which the runners report as a skip with its reason.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import WebSocket from 'ws';
import { decodePng } from './screen_pixels.mjs';

export class Unsupported extends Error {}

export const FIREFOX = process.env.VX_FIREFOX || '/usr/bin/firefox-esr';
export const WEBKIT_DRIVER = process.env.VX_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.VX_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const START_MS = 30000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The browsers, drivers and X servers started here end with the test, even
// one stopped by a signal or an error no one caught: none is left running.
const started = new Set();
function own(child) {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
}
process.once('exit', () => {
  for (const child of started) child.kill('SIGKILL');
});
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.once(signal, () => process.exit(128 + number));
}

// --- Keys and pointers, as both protocols take them ----------------------------

const KEY_VALUES = {
  Cancel: '\uE001', Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008',
  Control: '\uE009', Alt: '\uE00A', Pause: '\uE00B', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E',
  PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
};
for (let n = 1; n <= 12; n++) KEY_VALUES[`F${n}`] = String.fromCharCode(0xe031 + n - 1);

// "Control+Shift+C" as the key actions of pressing it: each part down in
// turn, then up in the reverse order.
function keyValue(p) {
  if (p in KEY_VALUES) return KEY_VALUES[p];
  if ([...p].length === 1) return p;
  throw new Error(`no key named ${p}`);
}

export function keyActions(combo) {
  const parts = combo === '+' ? ['+'] : combo.split('+').map((p, i, all) => (p === '' && i === all.length - 1 ? '+' : p));
  const values = parts.filter((p) => p !== '').map(keyValue);
  return [...values.map((value) => ({ type: 'keyDown', value })),
    ...values.slice().reverse().map((value) => ({ type: 'keyUp', value }))];
}

const BUTTONS = { left: 0, middle: 1, right: 2 };

// A function and its argument as one expression's source that the engine
// runs: the result comes back as JSON text, which both protocols carry
// unchanged (the page's own objects never cross).
function callSource(fn, arg) {
  const body = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
  return `(async () => { const r = await (${body})(${arg === undefined ? '' : JSON.stringify(arg)});` +
    ' return JSON.stringify(r === undefined ? null : r); })()';
}

// A PNG of 8-bit RGB, from pixels as 0xRRGGBB numbers.
export function encodePng({ width, height, pixels }) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = pixels[y * width + x];
      const i = y * (width * 3 + 1) + 1 + x * 3;
      raw[i] = p >> 16 & 255; raw[i + 1] = p >> 8 & 255; raw[i + 2] = p & 255;
    }
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    let c = 0xffffffff;
    for (const b of Buffer.concat([head.subarray(4), body])) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE((c ^ 0xffffffff) >>> 0, 0);
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

function crop(png, { x, y, width, height }) {
  const shot = decodePng(png);
  const w = Math.min(width, shot.width - x), h = Math.min(height, shot.height - y);
  const pixels = new Uint32Array(w * h);
  for (let row = 0; row < h; row++) pixels.set(shot.pixels.subarray((row + y) * shot.width + x, (row + y) * shot.width + x + w), row * w);
  return encodePng({ width: w, height: h, pixels });
}

// --- The page, over either protocol --------------------------------------------

// What a page needs of its engine: `call(source)` runs an expression's
// source and gives its JSON text; `actions(sources)` performs the input
// sources' actions; `shot()` gives a PNG of the viewport in device pixels;
// `navigate(url)`, `viewport(width, height, ratio)`, `close()`.
class W3cPage {
  constructor(engine, link, { ratio = 1, touch = false } = {}) {
    this.engine = engine;
    this.link = link;
    this.ratio = ratio;
    this.touch = touch;
    this.listeners = { pageerror: [], console: [], request: [] };
    this.lastUrl = 'about:blank';
    // A key held down stays down between calls, as the protocols keep the
    // input's state until it is let go.
    this.keyboard = {
      press: (key) => this.keys(keyActions(key)),
      down: (key) => this.keys([{ type: 'keyDown', value: keyValue(key) }]),
      up: (key) => this.keys([{ type: 'keyUp', value: keyValue(key) }]),
    };
    this.mouse = {
      move: (x, y, { steps = 1 } = {}) => this.pointerMove(x, y, steps),
      down: ({ button = 'left' } = {}) => this.pointer([{ type: 'pointerDown', button: BUTTONS[button] }]),
      up: ({ button = 'left' } = {}) => this.pointer([{ type: 'pointerUp', button: BUTTONS[button] }]),
      click: async (x, y, { button = 'left' } = {}) => {
        this.at = { x, y };
        await this.pointer([{ type: 'pointerDown', button: BUTTONS[button] }, { type: 'pointerUp', button: BUTTONS[button] }]);
      },
      // Two clicks in one chain of actions, which the engine counts as one
      // double-click.
      dblclick: async (x, y, { button = 'left' } = {}) => {
        this.at = { x, y };
        const b = BUTTONS[button];
        await this.pointer([{ type: 'pointerDown', button: b }, { type: 'pointerUp', button: b },
          { type: 'pointerDown', button: b }, { type: 'pointerUp', button: b }]);
      },
    };
    this.at = { x: 0, y: 0 };
    this.touchscreen = { tap: async () => { throw new Unsupported(`${engine} has no touch screen to tap`); } };
  }

  // Responses and failed requests are not reported over these protocols:
  // a listener for them hears nothing.
  on(event, fn) {
    if (event in this.listeners) this.listeners[event].push(fn);
  }

  emit(event, value) {
    for (const fn of this.listeners[event]) fn(value);
  }

  context() {
    return {
      grantPermissions: async () => this.link.grantClipboard(),
      newCDPSession: async () => this.link.devtools(),
      setOffline: async (offline) => {
        if (!this.link.offline) throw new Unsupported(`${this.engine} cannot cut one page's network`);
        await this.link.offline(offline);
      },
      close: () => this.close(),
    };
  }

  async evaluate(fn, arg) {
    const text = await this.link.call(callSource(fn, arg));
    return text === undefined || text === null ? undefined : JSON.parse(text);
  }

  async waitForFunction(fn, arg, { timeout = 10000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      try {
        if (await this.evaluate(fn, arg)) return;
      } catch (e) {
        if (e instanceof Unsupported) throw e;
      }
      if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${String(fn).slice(0, 80)}`);
      await sleep(20);
    }
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  // A touch device's on-screen keys, which the page otherwise offers from
  // the pointer the engine reports, asked for by the page's own query.
  withTouch(url) {
    if (!this.touch || /[?&]keys=/.test(url)) return url;
    return url + (url.includes('?') ? '&' : '?') + 'keys=touch';
  }

  async goto(url) {
    this.lastUrl = this.withTouch(url);
    await this.link.navigate(this.lastUrl);
    await this.afterLoad();
  }

  async reload() {
    await this.link.navigate(this.lastUrl);
    await this.afterLoad();
  }

  async afterLoad() {
    // The page's own list of what it fetched stands for the requests
    // where the protocol does not report them.
    if (this.link.reportsRequests) return;
    const urls = await this.evaluate(() => [location.href, ...performance.getEntriesByType('resource').map((e) => e.name)]);
    for (const url of urls) this.emit('request', { url: () => url });
  }

  url() {
    return this.lastUrl;
  }

  async addInitScript(fn) {
    await this.link.preload(fn.toString());
  }

  async setViewportSize({ width, height }) {
    await this.link.viewport(width, height, this.ratio);
  }

  async keys(actions) {
    await this.link.actions([{ type: 'key', id: 'keyboard', actions }]);
  }

  // From where the pointer is, which an engine may have lost between calls.
  async pointer(actions) {
    actions = [{ type: 'pointerMove', origin: 'viewport', duration: 0, x: Math.round(this.at.x), y: Math.round(this.at.y) }, ...actions];
    await this.link.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
  }

  async pointerMove(x, y, steps) {
    const from = this.at;
    const actions = [];
    for (let i = 1; i <= steps; i++) {
      actions.push({ type: 'pointerMove', origin: 'viewport', duration: 0,
        x: Math.round(from.x + (x - from.x) * i / steps), y: Math.round(from.y + (y - from.y) * i / steps) });
    }
    this.at = { x, y };
    await this.pointer(actions);
  }

  async screenshot({ clip } = {}) {
    const png = await this.link.shot();
    if (!clip) return png;
    const r = await this.evaluate(() => devicePixelRatio);
    return crop(png, { x: Math.round(clip.x * r), y: Math.round(clip.y * r),
      width: Math.round(clip.width * r), height: Math.round(clip.height * r) });
  }

  locator(selector) {
    const page = this;
    const box = () => page.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    }, selector);
    return {
      boundingBox: box,
      textContent: () => page.evaluate((s) => document.querySelector(s).textContent, selector),
      allTextContents: () => page.evaluate((s) => [...document.querySelectorAll(s)].map((e) => e.textContent), selector),
      evaluate: (fn, arg) => page.evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)}), ${JSON.stringify(arg ?? null)})`),
      click: () => page.click(selector),
    };
  }

  async isVisible(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return false;
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
    }, selector);
  }

  async isHidden(selector) {
    return !(await this.isVisible(selector));
  }

  async click(selector, options = {}) {
    const b = await this.locator(selector).boundingBox();
    if (!b) throw new Error(`no ${selector} to click`);
    await this.mouse.click(b.x + b.width / 2, b.y + b.height / 2, options);
  }

  async tap() {
    throw new Unsupported(`${this.engine} has no touch screen to tap`);
  }

  isChecked(selector) {
    return this.evaluate((s) => document.querySelector(s).checked, selector);
  }

  async check(selector) {
    if (!(await this.isChecked(selector))) await this.click(selector);
  }

  async close() {
    await this.link.close();
  }
}

// --- Firefox over WebDriver BiDi -------------------------------------------------

// The preferences of the profile the tests run in: no first-run pages, no
// network of its own, and the page's clipboard readable as a user's paste
// would make it.
const FIREFOX_PREFS = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'services.settings.server': 'http://127.0.0.1:9/',
  'dom.events.testing.asyncClipboard': true,
  'dom.events.asyncClipboard.clipboardItem': true,
  'media.autoplay.default': 0,
  'fission.webContentIsolationStrategy': 0,
};

// A browser context as the tests use one: a page of its own, which these
// drivers give each context.
function contextOf(page) {
  return { newPage: async () => page, close: () => page.close(), grantPermissions: () => page.context().grantPermissions(),
    newCDPSession: async () => page.context().newCDPSession(), setOffline: (offline) => page.context().setOffline(offline) };
}

class BidiConnection {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    this.handlers = [];
    socket.on('message', (data) => {
      const m = JSON.parse(data);
      if (m.id !== undefined && this.waiting.has(m.id)) {
        const { resolve, reject, method } = this.waiting.get(m.id);
        this.waiting.delete(m.id);
        if (m.type === 'error') reject(new Error(`${method}: ${m.error}: ${m.message}`));
        else resolve(m.result);
      } else if (m.type === 'event') {
        for (const h of this.handlers) h(m.method, m.params);
      }
    });
    socket.on('close', () => {
      for (const { reject, method } of this.waiting.values()) reject(new Error(`${method}: the browser closed`));
      this.waiting.clear();
    });
  }

  send(method, params = {}) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }
}

// A phone's pointer: coarse, with no hover, for the page's media queries,
// and touch events offered as on a touch screen. A pointer is the whole
// browser's, so a phone's pages get a browser of their own.
const PHONE_PREFS = { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1, 'dom.w3c_touch_events.enabled': 1 };

class FirefoxBrowser {
  static async launch(extraPrefs = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-firefox-'));
    fs.writeFileSync(path.join(profile, 'user.js'), Object.entries({ ...FIREFOX_PREFS, ...extraPrefs })
      .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
    const child = own(spawn(FIREFOX, [...(process.env.VX_FIREFOX_HEADED ? [] : ['--headless']), '--no-remote', '--remote-debugging-port=0', '--profile', profile, 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } }));
    const address = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`firefox did not listen within ${START_MS} ms:\n${text}`)), START_MS);
      child.stderr.on('data', (d) => {
        text += d;
        const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
        if (m) { clearTimeout(timer); resolve(m[1]); }
      });
      child.on('exit', (code) => reject(new Error(`firefox ended (${code}):\n${text}`)));
    });
    child.stderr.resume();
    const socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
    const bidi = new BidiConnection(socket);
    await bidi.send('session.new', { capabilities: { alwaysMatch: { acceptInsecureCerts: true, unhandledPromptBehavior: { default: 'ignore' } } } });
    await bidi.send('session.subscribe', { events: ['log.entryAdded'] });
    return new FirefoxBrowser(child, profile, bidi);
  }

  constructor(child, profile, bidi) {
    this.child = child;
    this.profile = profile;
    this.bidi = bidi;
    this.pages = new Map();
    this.others = new Map();
    this.own = false;
    bidi.handlers.push((method, params) => {
      const page = this.pages.get(params.source?.context ?? params.context);
      if (!page) return;
      if (method === 'log.entryAdded') {
        if (params.type === 'javascript') page.emit('pageerror', { message: params.text });
        else if (params.level === 'error') page.emit('console', { type: () => 'error', text: () => params.text });
      }
    });
  }

  // A page of its own: its own storage (a user context), its viewport and
  // pixel ratio.
  async newPage({ viewport = { width: 1024, height: 720 }, deviceScaleFactor = 1, hasTouch = false, isMobile = false } = {}) {
    // A phone's pointer and a pixel ratio are the whole browser's: the first
    // browser hands each pointer and ratio to a browser of its own, which
    // lays the page out at that ratio as a screen of that ratio does (a ratio
    // set with the viewport is emulated over a page laid out in CSS pixels).
    const phone = !!(hasTouch || isMobile);
    if (!this.own && (phone || deviceScaleFactor !== 1)) {
      const key = `${phone}/${deviceScaleFactor}`;
      if (!this.others.has(key)) {
        this.others.set(key, FirefoxBrowser.launch({ ...(phone ? PHONE_PREFS : {}), 'layout.css.devPixelsPerPx': String(deviceScaleFactor) })
          .then((b) => Object.assign(b, { own: true })));
      }
      return (await this.others.get(key)).newPage({ viewport, deviceScaleFactor, hasTouch, isMobile });
    }
    const { bidi } = this;
    const { userContext } = await bidi.send('browser.createUserContext', {});
    const { context } = await bidi.send('browsingContext.create', { type: 'window', userContext });
    const link = {
      // Files opened from disk are no network requests to the protocol.
      reportsRequests: false,
      call: async (source) => {
        const r = await bidi.send('script.evaluate', { expression: source, target: { context }, awaitPromise: true, userActivation: true });
        if (r.type === 'exception') throw new Error(`in the page: ${r.exceptionDetails.text}`);
        return r.result.value;
      },
      actions: (actions) => bidi.send('input.performActions', { context, actions }),
      shot: async () => Buffer.from((await bidi.send('browsingContext.captureScreenshot', { context, origin: 'viewport' })).data, 'base64'),
      navigate: (url) => bidi.send('browsingContext.navigate', { context, url, wait: 'complete' }),
      viewport: (width, height, ratio) => bidi.send('browsingContext.setViewport', {
        context, viewport: { width: Math.round(width), height: Math.round(height) }, devicePixelRatio: ratio }),
      preload: (fn) => bidi.send('script.addPreloadScript', { functionDeclaration: fn, userContexts: [userContext] }),
      offline: (offline) => bidi.send('emulation.setNetworkConditions', {
        networkConditions: offline ? { type: 'offline' } : null, userContexts: [userContext] }),
      grantClipboard: async () => {
        for (const name of ['clipboard-read', 'clipboard-write']) {
          await bidi.send('permissions.setPermission', { descriptor: { name }, state: 'granted', origin: 'null', userContext }).catch(() => {});
        }
      },
      // The few device metrics calls the tests make, on this protocol's own.
      devtools: () => ({
        send: async (method, params) => {
          if (method === 'Emulation.setDeviceMetricsOverride') {
            page.ratio = params.deviceScaleFactor;
            await link.viewport(params.width, params.height, params.deviceScaleFactor);
            return {};
          }
          if (method === 'Page.captureScreenshot') return { data: (await link.shot()).toString('base64') };
          throw new Unsupported(`firefox's protocol has no ${method}`);
        },
      }),
      close: async () => {
        this.pages.delete(context);
        await bidi.send('browsingContext.close', { context }).catch(() => {});
        await bidi.send('browser.removeUserContext', { userContext }).catch(() => {});
      },
    };
    const page = new W3cPage('firefox', link, { ratio: deviceScaleFactor });
    this.pages.set(context, page);
    // A browser of its own ratio keeps it (null: no emulated ratio).
    await link.viewport(viewport.width, viewport.height, this.own ? null : deviceScaleFactor);
    return page;
  }

  async newContext(options = {}) {
    return contextOf(await this.newPage(options));
  }

  async close() {
    for (const other of this.others.values()) await (await other).close();
    await this.bidi.send('browser.close').catch(() => {});
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) resolve();
      this.child.once('exit', resolve);
      setTimeout(() => { this.child.kill('SIGKILL'); resolve(); }, 5000);
    });
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// --- WebKitGTK over classic WebDriver ---------------------------------------------

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// An X server for the browser's windows, large enough for the largest
// viewport at twice the pixels.
async function startX() {
  const child = own(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '4096x3072x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
  const display = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(`:${text.trim()}`); });
    child.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    setTimeout(() => reject(new Error('Xvfb gave no display')), START_MS);
  });
  return { child, display };
}

class WebKitBrowser {
  static async launch() {
    const x = await startX();
    return new WebKitBrowser(x);
  }

  constructor(x) {
    this.x = x;
    this.drivers = new Set();
  }

  // A driver takes one session, and its browser draws at the scale the
  // driver starts with: a driver of its own for each page.
  async driver(ratio) {
    if (!Number.isInteger(ratio)) throw new Unsupported(`webkit draws at whole ratios only, not ${ratio}`);
    const port = await freePort();
    const child = own(spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, DISPLAY: this.x.display, GDK_SCALE: String(ratio), GDK_DPI_SCALE: '1',
        LIBGL_ALWAYS_SOFTWARE: '1', NO_AT_BRIDGE: '1' },
    }));
    child.stderr.resume();
    this.drivers.add(child);
    const base = `http://127.0.0.1:${port}`;
    const end = Date.now() + START_MS;
    for (;;) {
      try {
        if ((await fetch(`${base}/status`)).ok) break;
      } catch {}
      if (Date.now() > end) throw new Error('WebKitWebDriver did not answer');
      await sleep(50);
    }
    return { child, base };
  }

  async newPage({ viewport = { width: 1024, height: 720 }, deviceScaleFactor = 1, hasTouch = false } = {}) {
    const { child, base } = await this.driver(deviceScaleFactor);
    const request = async (method, what, body) => {
      const r = await fetch(`${base}${what}`, { method, headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body) });
      const answer = await r.json();
      if (!r.ok) throw new Error(`${method} ${what}: ${answer.value?.error}: ${answer.value?.message}`);
      return answer.value;
    };
    const session = await request('POST', '/session', { capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
    } } });
    const at = (what) => `/session/${session.sessionId}${what}`;
    let chrome = null; // the window's size beyond its viewport
    const link = {
      reportsRequests: false,
      call: async (source) => {
        // Errors the page reported since the last call, as the console's.
        const script = `const done = arguments[arguments.length - 1];
          if (!window.vxErrors) { window.vxErrors = [];
            addEventListener('error', (e) => vxErrors.push(e.message));
            addEventListener('unhandledrejection', (e) => vxErrors.push(String(e.reason))); }
          ${source}.then((v) => done({ v, errors: vxErrors.splice(0) }), (e) => done({ thrown: String(e && e.stack || e), errors: vxErrors.splice(0) }));`;
        const r = await request('POST', at('/execute/async'), { script, args: [] });
        for (const message of r.errors) page.emit('pageerror', { message });
        if (r.thrown !== undefined) throw new Error(`in the page: ${r.thrown}`);
        return r.v;
      },
      // The input state is kept between calls, a button held from one to the
      // next. Under load the driver now and then answers a burst of keys with
      // an error that names nothing: the keys are sent once more, and one that
      // had gone through all the same shows as a key too many on the screen.
      actions: async (actions) => {
        try {
          await request('POST', at('/actions'), { actions });
        } catch (e) {
          if (!/: unknown error: $/.test(e.message)) throw e;
          await sleep(100);
          await request('POST', at('/actions'), { actions });
        }
      },
      shot: async () => Buffer.from(await request('GET', at('/screenshot')), 'base64'),
      navigate: (url) => request('POST', at('/url'), { url }),
      viewport: async (width, height) => {
        const inner = async () => JSON.parse(await link.call(callSource(() => new Promise((r) =>
          requestAnimationFrame(() => r({ width: innerWidth, height: innerHeight }))))));
        if (!chrome) {
          const rect = await request('POST', at('/window/rect'), { x: 0, y: 0, width: 1200, height: 900 });
          await sleep(50);
          const seen = await inner();
          chrome = { width: rect.width - seen.width, height: rect.height - seen.height };
        }
        await request('POST', at('/window/rect'), { x: 0, y: 0, width: width + chrome.width, height: height + chrome.height });
        for (let wait = 0; wait < 10; wait++) {
          const seen = await inner();
          if (seen.width === width && seen.height === height) return;
          if (wait === 9) throw new Unsupported(`its window's viewport is at least ${seen.width}x${seen.height} CSS px, not ${width}x${height}`);
          await sleep(20);
        }
      },
      preload: async () => { throw new Unsupported('classic WebDriver runs no script before the page\'s own'); },
      grantClipboard: async () => { throw new Unsupported('webkit gives a script the clipboard only in a user\'s own gesture'); },
      devtools: () => ({
        send: async (method) => {
          throw new Unsupported(method.startsWith('Emulation.') ? 'webkit changes no device metrics while a page runs'
            : `webkit's driver has no ${method}`);
        },
      }),
      close: async () => {
        await request('DELETE', at('')).catch(() => {});
        child.kill('SIGTERM');
        this.drivers.delete(child);
      },
    };
    const page = new W3cPage('webkit', link, { ratio: deviceScaleFactor, touch: hasTouch });
    await link.viewport(viewport.width, viewport.height);
    return page;
  }

  async newContext(options = {}) {
    return contextOf(await this.newPage(options));
  }

  async close() {
    for (const child of this.drivers) child.kill('SIGTERM');
    this.x.child.kill('SIGTERM');
  }
}

export function launchW3c(engine) {
  if (engine === 'firefox') return FirefoxBrowser.launch();
  if (engine === 'webkit') return WebKitBrowser.launch();
  throw new Error(`no engine named ${engine}`);
}
