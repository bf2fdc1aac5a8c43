// SPDX-License-Identifier: MIT
// The page served over http as a site is: installable with its icons, and
// never half old after it is rebuilt. The server answers as a plain static
// one does (a Last-Modified and no Cache-Control, which lets the browser
// keep a file as long as it likes); the page's files are a day old at the
// first visit. Then every file changes, the site is stamped anew, and one
// reload must bring every file of the new build, and so must a reload with
// the server gone. Usage:
//   node tests/web/served_site.mjs --assets build/voltamperix-web-assets --page build-web/index.html
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { launch, PageRun, option } from './page_driver.mjs';
import { decodePng, loadFont } from './screen_pixels.mjs';

const ASSETS = option('assets', 'build/voltamperix-web-assets');
const PAGE = option('page', 'build-web/index.html');
const SOURCES = option('sources', 'web');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

function serve(folder) {
  const server = http.createServer((req, res) => {
    const file = path.join(folder, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const modified = fs.statSync(file).mtime;
    modified.setMilliseconds(0);
    const since = req.headers['if-modified-since'];
    if (since && new Date(since) >= modified) {
      res.writeHead(304).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
      'last-modified': modified.toUTCString() });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function stop(server) {
  server.closeAllConnections?.();
  return new Promise((resolve) => server.close(resolve));
}

const problems = [];

// --- The app's icons ----------------------------------------------------------

const YELLOW = 0xffff55;
const BLUE = 0x0000aa;

// Each icon is "VA" in the font's own glyphs, yellow on blue, each font
// pixel a square of whole pixels; a maskable one inside the circle of four
// fifths of its side that every mask keeps.
function checkIcon(name, bytes, size, maskable, font) {
  const { width, height, pixels } = decodePng(bytes);
  if (width !== size || height !== size) {
    problems.push(`${name}: ${width}x${height}, not ${size}x${size}`);
    return;
  }
  let x0 = size, y0 = size, x1 = -1, y1 = -1;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const p = pixels[y * size + x];
      if (p !== YELLOW && p !== BLUE) {
        problems.push(`${name}: pixel ${x},${y} is #${p.toString(16)}`);
        return;
      }
      if (p === YELLOW) [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
    }
  }
  // The glyphs' lit pixels, found in the font, give the scale and place.
  const glyph = (ch) => font.glyphs.subarray(font.codeOf.get(ch) * 16, font.codeOf.get(ch) * 16 + 16);
  const text = [glyph('V'), glyph('A')];
  const lit = (fx, fy) => (text[fx >> 3][fy] & (0x80 >> (fx & 7))) !== 0;
  let fx0 = 16, fy0 = 16, fx1 = -1, fy1 = -1;
  for (let fy = 0; fy < 16; fy++) {
    for (let fx = 0; fx < 16; fx++) {
      if (lit(fx, fy)) [fx0, fy0, fx1, fy1] = [Math.min(fx0, fx), Math.min(fy0, fy), Math.max(fx1, fx), Math.max(fy1, fy)];
    }
  }
  const scale = (x1 - x0 + 1) / (fx1 - fx0 + 1);
  if (!Number.isInteger(scale) || (y1 - y0 + 1) !== scale * (fy1 - fy0 + 1)) {
    problems.push(`${name}: the glyphs are ${x1 - x0 + 1}x${y1 - y0 + 1} pixels, no whole multiple of the font's`);
    return;
  }
  const left = x0 - fx0 * scale;
  const top = y0 - fy0 * scale;
  let wrong = 0;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const fx = Math.floor((x - left) / scale), fy = Math.floor((y - top) / scale);
      const on = fx >= 0 && fy >= 0 && fx < 16 && fy < 16 && lit(fx, fy);
      if ((pixels[y * size + x] === YELLOW) !== on) wrong++;
    }
  }
  if (wrong) problems.push(`${name}: ${wrong} pixels not the font's`);
  const centre = size / 2;
  const far = Math.max(...[[x0, y0], [x1 + 1, y0], [x0, y1 + 1], [x1 + 1, y1 + 1]]
    .map(([x, y]) => Math.hypot(x - centre, y - centre)));
  if (maskable && far > 0.4 * size) problems.push(`${name}: the glyphs reach ${far.toFixed(1)} from the centre, past the safe circle`);
  if (!maskable && scale < size / 24) problems.push(`${name}: the glyphs take ${x1 - x0 + 1} of ${size} pixels`);
}

async function installable(browser, folder) {
  const server = await serve(folder);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const run = new PageRun(page);
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    const link = await page.evaluate(() => document.querySelector('link[rel="manifest"]')?.href);
    const manifest = link ? await (await context.request.get(link)).json() : null;
    if (!manifest || !manifest.id) problems.push(`the manifest has no id: ${JSON.stringify(manifest)}`);
    const font = loadFont(PAGE);
    const wanted = [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']];
    for (const [sizes, purpose] of wanted) {
      const icon = manifest && manifest.icons.find((i) => i.sizes === sizes && i.type === 'image/png' && i.purpose.split(' ').includes(purpose));
      if (!icon) {
        problems.push(`no ${purpose} PNG icon of ${sizes} in the manifest`);
        continue;
      }
      const response = await context.request.get(new URL(icon.src, page.url()).href);
      if (!response.ok()) problems.push(`${icon.src}: ${response.status()}`);
      else checkIcon(icon.src, await response.body(), Number(sizes.split('x')[0]), purpose === 'maskable', font);
    }
    // What the browser itself makes of the manifest, warnings and all, and
    // whether it would install the page (the test's context is off the
    // record, where nothing installs: that one is no fault of the page).
    const cdp = await context.newCDPSession(page);
    const app = await cdp.send('Page.getAppManifest');
    if (app.errors.length) problems.push(`the browser on the manifest: ${JSON.stringify(app.errors)}`);
    const install = await cdp.send('Page.getInstallabilityErrors');
    const errors = install.installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
    if (errors.length) problems.push(`not installable: ${JSON.stringify(errors)}`);
    if (run.errors.length) problems.push(`script errors: ${run.errors.join('; ')}`);
  } finally {
    await context.close();
    await stop(server);
  }
}

// --- A rebuilt site -------------------------------------------------------------

// Every file of the served copy, changed so that the page can tell which
// build each answer came from; the page and its worker made anew from their
// sources, changed too, as a build does.
function rebuild(folder, mark) {
  const line = (name) => (name.endsWith('.html') ? `<!-- ${mark} -->\n` : `\n/* ${mark} */\n`);
  for (const name of fs.readdirSync(folder)) {
    const file = path.join(folder, name);
    if (name === 'index.html' || name === 'service_worker.js') continue;
    if (name.endsWith('.webmanifest')) {
      const manifest = JSON.parse(fs.readFileSync(file, 'utf8'));
      manifest.description += ` ${mark}`;
      fs.writeFileSync(file, JSON.stringify(manifest));
    } else {
      // Bytes after a PNG's end are no part of its picture.
      fs.appendFileSync(file, line(name));
    }
  }
  const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-sources-'));
  for (const name of ['index.html', 'service_worker.js']) {
    fs.writeFileSync(path.join(sources, name), fs.readFileSync(path.join(SOURCES, name), 'utf8') + line(name));
  }
  execFileSync(ASSETS, ['stamp', folder, path.join(sources, 'index.html'), path.join(sources, 'service_worker.js')]);
  fs.rmSync(sources, { recursive: true });
}

function age(folder, seconds) {
  const when = new Date(Date.now() - seconds * 1000);
  for (const name of fs.readdirSync(folder)) fs.utimesSync(path.join(folder, name), when, when);
}

// Every file the page was given, by address, and whether it carries the mark.
function recorder(page, origin) {
  const seen = new Map();
  page.on('response', async (response) => {
    if (!response.url().startsWith(origin) || response.status() !== 200) return;
    const at = new URL(response.url()).pathname;
    try {
      seen.set(at, (await response.body()).toString('latin1'));
    } catch (e) {
      seen.set(at, `(no body: ${e.message})`);
    }
  });
  return seen;
}

async function neverHalfOld(browser, source) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vx-site-'));
  fs.cpSync(path.dirname(path.resolve(source)), folder, { recursive: true });
  age(folder, 24 * 3600);
  let server = await serve(folder);
  const port = server.address().port;
  const origin = `http://127.0.0.1:${port}`;
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const run = new PageRun(page);
    await page.goto(`${origin}/index.html`);
    await page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    if (!(await page.evaluate(() => voltamperix.test.offline()))) problems.push('the first visit\'s files were not kept');
    const firstBuild = await page.evaluate(() => document.querySelector('meta[name="vx-build"]')?.content ?? null);

    // The next build, a minute later, on the same server.
    const mark = 'the second build';
    rebuild(folder, mark);
    age(folder, 60);
    const files = fs.readdirSync(folder).filter((name) => name !== 'service_worker.js');
    const newBuild = (fs.readFileSync(path.join(folder, 'index.html'), 'utf8').match(/name="vx-build" content="(\w+)"/) || [])[1] ?? null;
    if (newBuild === null || newBuild === firstBuild) problems.push(`the rebuilt site's build name is ${newBuild}, the first ${firstBuild}`);

    const check = async (when) => {
      const seen = recorder(page, origin);
      await page.reload();
      await page.waitForFunction(() => window.voltamperix !== undefined);
      await run.settled();
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      for (const [at, body] of seen) {
        if (!body.includes(mark)) problems.push(`${when}: ${at} is of the old build`);
      }
      // Every file the page names, and its build's name.
      const build = await page.evaluate(() => document.querySelector('meta[name="vx-build"]')?.content ?? null);
      if (build !== newBuild) problems.push(`${when}: the page is of build ${build}, not ${newBuild}`);
      const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
      for (const name of ['page.css', 'font.js', 'first_frame.js', 'screen_view.js', 'keyboard_input.js', 'reader.js', 'cell_selection.js', 'program_host.js', 'page.js', 'voltamperix.js', 'offline.js']) {
        if (!files.includes(name)) continue;
        if (!loaded.includes(`/${name}`) && !seen.has(`/${name}`)) problems.push(`${when}: ${name} not loaded`);
      }
      const menu = (await run.screen()).rows.join('\n');
      if (!menu.includes('[ESC] Exit')) problems.push(`${when}: the menu does not show`);
    };
    await check('reloaded once');
    if (!(await page.evaluate(() => voltamperix.test.offline()))) problems.push('the new visit\'s files were not kept');
    // This build's worker in charge, its cache the only one.
    const ready = await page.evaluate(async (want) => {
      for (let i = 0; i < 100; i++) {
        const names = await caches.keys();
        if (names.length === 1 && names[0] === `voltamperix-${want}`) return names;
        await new Promise((r) => setTimeout(r, 50));
      }
      return caches.keys();
    }, newBuild);
    if (ready.length !== 1 || ready[0] !== `voltamperix-${newBuild}`) problems.push(`caches after the new visit: ${ready.join(', ')}`);
    // Everything kept is the new build's.
    const kept = await page.evaluate(async () => {
      const out = [];
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          const text = await (await cache.match(request)).text();
          out.push([new URL(request.url).pathname + new URL(request.url).search, text.includes('the second build')]);
        }
      }
      return out;
    });
    for (const [at, fresh] of kept) if (!fresh) problems.push(`kept: ${at} is of the old build`);

    await stop(server);
    server = null;
    await check('with the server gone');
    if (run.errors.length) problems.push(`script errors: ${run.errors.join('; ')}`);
  } finally {
    await context.close();
    if (server) await stop(server);
    fs.rmSync(folder, { recursive: true });
  }
}

const started = Date.now();
const browser = await launch();
try {
  await installable(browser, path.dirname(path.resolve(PAGE)));
  await neverHalfOld(browser, PAGE);
} catch (e) {
  problems.push(String(e.stack || e));
} finally {
  await browser.close();
}
for (const p of problems) console.log(`FAIL ${p}`);
console.log(`served site: ${problems.length ? `${problems.length} problems` : 'installable, its icons the font\'s, and every file of the new build after a rebuild, online and off'}, ` +
  `${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(problems.length ? 1 : 0);
