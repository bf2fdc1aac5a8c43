// SPDX-License-Identifier: MIT
// The screen as the browser shows it, pixel for pixel: a picture taken of the
// page in device pixels, checked against the cells the replay tool reports
// and the font the page was built with.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import zlib from 'node:zlib';

// --- Pictures ---------------------------------------------------------------

// The pixels of a PNG of 8-bit RGB or RGBA, or of a palette of 1 to 8 bits
// a pixel, as 0xRRGGBB numbers.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, channels = 0, bits = 8, palette = null;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      bits = body[8];
      if (body[12] !== 0 || (body[9] !== 3 && bits !== 8)) throw new Error('only 8-bit or palette, non-interlaced PNGs');
      channels = { 2: 3, 3: 1, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'PLTE') {
      palette = Array.from({ length: length / 3 }, (_, i) => body[3 * i] << 16 | body[3 * i + 1] << 8 | body[3 * i + 2]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = palette ? Math.ceil(width * bits / 8) : width * channels;
  const pixels = new Uint32Array(width * height);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = new Uint8Array(raw.buffer, raw.byteOffset + y * (stride + 1) + 1, stride).slice();
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      if (palette) {
        const bit = x * bits;
        pixels[y * width + x] = palette[line[bit >> 3] >> (8 - bits - (bit & 7)) & ((1 << bits) - 1)];
        continue;
      }
      const i = x * channels;
      pixels[y * width + x] = line[i] << 16 | line[i + 1] << 8 | line[i + 2];
    }
    previous = line;
  }
  return { width, height, pixels };
}

// The page as the browser composes it, in device pixels. A page whose
// metrics a test has set itself (`cdp`, its session) is taken through that
// session, which keeps them.
export async function picture(page, cdp = null) {
  if (cdp) {
    const { data } = await cdp.send('Page.captureScreenshot', { format: 'png' });
    return decodePng(Buffer.from(data, 'base64'));
  }
  return decodePng(await page.screenshot({ type: 'png', scale: 'device', animations: 'allow', caret: 'initial' }));
}

export function nextFrames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// --- What the screen should show --------------------------------------------

export const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// The font the page carries (build-web/font.js): each code's 16 rows of
// bits, and the code of each character.
export function loadFont(pageFile) {
  const context = { window: {} };
  vm.runInNewContext(fs.readFileSync(path.join(path.dirname(pageFile), 'font.js'), 'utf8'), context);
  const font = context.window.VX_FONT;
  const glyphs = Buffer.from(font.glyphs, 'base64');
  const codeOf = new Map();
  [...font.chars].forEach((ch, code) => { if (!codeOf.has(ch)) codeOf.set(ch, code); });
  return { glyphs, codeOf };
}

// Font rows the cursor fills, by the replay's name of its shape.
const CURSOR_ROWS = { underline: [14, 16], 'lower half': [8, 16] };

// --- The checks ---------------------------------------------------------------

// Where the screen's canvas stands in the picture, in device pixels: the
// page's own account, checked against the picture's edges (the screen's
// blue against the page's black).
async function screenRect(page, shot) {
  const g = await page.evaluate(() => {
    const r = document.getElementById('screen-canvas').getBoundingClientRect();
    const keys = document.getElementById('below').getBoundingClientRect();
    // The controls stand below the screen, or beside it on a phone held
    // sideways; the screen must keep clear of them either way.
    const beside = keys.left >= r.right - 0.5;
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
      below: beside ? innerHeight : keys.top, beside: beside ? keys.left : innerWidth,
      ratio: devicePixelRatio, innerWidth, innerHeight,
      backing: [document.getElementById('screen-canvas').width, document.getElementById('screen-canvas').height] };
  });
  const x0 = Math.round(g.left * g.ratio), y0 = Math.round(g.top * g.ratio);
  const x1 = Math.round(g.right * g.ratio), y1 = Math.round(g.bottom * g.ratio);
  return { ...g, x0, y0, x1, y1 };
}

// Checks the picture of the screen against the replay's report of it
// (rows, colours, cursor): every cell's pixels are its glyph's, in its
// foreground on its background; no pixel has a colour of neither; the
// screen lies in the viewport above the controls below it. Returns the
// problems found, and the screen's width and height in device pixels.
const MARKER = 0x123456; // a colour the screen never has, around it

export async function checkScreen(page, expected, font, where, cdp = null) {
  // Kept in high contrast too, where the page's own colours give way.
  await page.evaluate(() => {
    const style = document.getElementById('screen-area').style;
    style.background = '#123456';
    style.forcedColorAdjust = 'none';
  });
  await nextFrames(page);
  const shot = await picture(page, cdp);
  await page.evaluate(() => {
    const style = document.getElementById('screen-area').style;
    style.background = '';
    style.forcedColorAdjust = '';
  });
  const rect = await screenRect(page, shot);
  const problems = [];
  const say = (text) => { if (problems.length < 12) problems.push(`${where}: ${text}`); };
  // Where the screen landed: the pixels that are not the marker's.
  let found = null;
  // Looked for around where the page says it is (the area's own edges may
  // fall between device pixels and show blended further out).
  const yEnd = Math.min(shot.height, Math.floor(rect.below * rect.ratio), rect.y1 + 2);
  const xEnd = Math.min(shot.width, Math.floor(rect.beside * rect.ratio), rect.x1 + 2);
  for (let y = Math.max(0, rect.y0 - 2); y < yEnd; y++) {
    for (let x = Math.max(0, rect.x0 - 2); x < xEnd; x++) {
      if (shot.pixels[y * shot.width + x] === MARKER) continue;
      if (!found) found = { x0: x, y0: y, x1: x + 1, y1: y + 1 };
      found.x0 = Math.min(found.x0, x); found.x1 = Math.max(found.x1, x + 1);
      found.y0 = Math.min(found.y0, y); found.y1 = Math.max(found.y1, y + 1);
    }
  }
  const off = (a, b) => Math.abs(a - b) > 1;
  if (!found || off(found.x0, rect.x0) || off(found.y0, rect.y0) || off(found.x1, rect.x1) || off(found.y1, rect.y1)) {
    say(`the screen shows at ${JSON.stringify(found)} in a picture of ${shot.width}x${shot.height}, ` +
      `the page puts it at ${JSON.stringify(rect)}`);
    return { problems, width: rect.x1 - rect.x0, height: rect.y1 - rect.y0 };
  }
  // Where the browser cannot show the canvas on whole device pixels (a
  // fractional ratio), it may take one pixel more or less than the canvas has.
  const width = found.x1 - found.x0;
  const height = found.y1 - found.y0;
  if (off(rect.backing[0], width) || off(rect.backing[1], height)) {
    say(`canvas of ${rect.backing.join('x')} shown as ${width}x${height} device pixels`);
  }
  rect.x0 = found.x0;
  rect.y0 = found.y0;
  const codes = expected.rows.map((row) => [...row].map((ch) => font.codeOf.get(ch) ?? 32));
  const cursor = expected.cursor;
  const cursorRows = CURSOR_ROWS[cursor.shape];
  const cursorColumn = Math.min(cursor.column, 80);
  // The font pixels a device pixel may show: the one under its centre, and
  // a neighbour where the centre lies within half a device pixel of the
  // edge between them (at a scale of whole device pixels, never).
  const near = (size, natural) => Array.from({ length: size }, (_, d) => {
    const f = (d + 0.5) * natural / size;
    const margin = 0.4999 * natural / size;
    const at = Math.floor(f);
    const out = [at];
    if (f - at < margin && at > 0) out.push(at - 1);
    if (at + 1 - f < margin && at + 1 < natural) out.push(at + 1);
    return out;
  });
  const rowsNear = near(height, 400);
  const columnsNear = near(width, 640);
  let wrong = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const colour = shot.pixels[(y + rect.y0) * shot.width + x + rect.x0];
      const [py] = rowsNear[y];
      const [px] = columnsNear[x];
      if (expectedColour(py, px) === colour) continue;
      let fits = false;
      for (const ny of rowsNear[y]) {
        for (const nx of columnsNear[x]) if (expectedColour(ny, nx) === colour) fits = true;
      }
      if (fits) continue;
      wrong++;
      say(`pixel ${x},${y} (row ${(py >> 4) + 1}, column ${(px >> 3) + 1}) is #${colour.toString(16).padStart(6, '0')}, ` +
        `not #${expectedColour(py, px).toString(16).padStart(6, '0')}`);
    }
  }
  function expectedColour(py, px) {
    const r = py >> 4, c = px >> 3;
    const { fg, bg } = expected.colours[r][c];
    let bits = font.glyphs[codes[r][c] * 16 + (py & 15)];
    if (cursorRows && r === cursor.row - 1 && c === cursorColumn - 1 &&
        (py & 15) >= cursorRows[0] && (py & 15) < cursorRows[1]) bits = 0xff;
    return bits & (0x80 >> (px & 7)) ? PALETTE[fg] : PALETTE[bg];
  }
  if (wrong) say(`${wrong} pixels wrong in all`);
  return { problems, width, height };
}

