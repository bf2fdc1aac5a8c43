// SPDX-License-Identifier: MIT
// Draws the page's icon (web/icon.svg) from the bitmap font the screen's
// glyphs come from: "V" and "A" side by side, yellow on blue as the option
// screens print, each font pixel a square. Usage:
//   node tools/web_icon.mjs [--font /usr/share/consolefonts/Unifont-APL8x16.psf.gz] > web/icon.svg
import fs from 'node:fs';
import zlib from 'node:zlib';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
const FONT = option('font', '/usr/share/consolefonts/Unifont-APL8x16.psf.gz');
const TEXT = option('text', 'VA');
const FOREGROUND = '#ffff55';
const BACKGROUND = '#0000aa';

// A PSF font (version 1, as the console fonts are, or 2): its glyph bitmaps
// and the characters each stands for.
function readPsf(bytes) {
  let width, height, count, glyphBytes, headerSize, table;
  if (bytes[0] === 0x36 && bytes[1] === 0x04) {
    const mode = bytes[2];
    [width, height, headerSize, glyphBytes] = [8, bytes[3], 4, bytes[3]];
    count = mode & 1 ? 512 : 256;
    table = mode & 6 ? 'ucs2' : null;
  } else if (bytes.readUInt32LE(0) === 0x864ab572) {
    const word = (i) => bytes.readUInt32LE(i);
    [headerSize, , count, glyphBytes, height, width] = [8, 12, 16, 20, 24, 28].map(word);
    table = word(12) & 1 ? 'utf8' : null;
  } else {
    throw new Error(`${FONT}: not a PSF font`);
  }
  const rowBytes = Math.ceil(width / 8);
  const glyphs = [];
  for (let g = 0; g < count; g++) glyphs.push(bytes.subarray(headerSize + g * glyphBytes, headerSize + (g + 1) * glyphBytes));
  // The characters of each glyph, up to its first sequence of several.
  const byChar = new Map();
  let at = headerSize + count * glyphBytes;
  for (let g = 0; table && g < count; g++) {
    let inSequence = false;
    if (table === 'ucs2') {
      for (;; at += 2) {
        const u = bytes.readUInt16LE(at);
        if (u === 0xffff) break;
        if (u === 0xfffe) inSequence = true;
        else if (!inSequence && !byChar.has(String.fromCharCode(u))) byChar.set(String.fromCharCode(u), g);
      }
      at += 2;
    } else {
      const start = at;
      while (bytes[at] !== 0xff) at++;
      let end = bytes.indexOf(0xfe, start);
      if (end < 0 || end > at) end = at;
      for (const ch of bytes.subarray(start, end).toString('utf8')) if (!byChar.has(ch)) byChar.set(ch, g);
      at++;
    }
  }
  return { width, height, rowBytes, glyphs, byChar };
}

const font = readPsf(zlib.gunzipSync(fs.readFileSync(FONT)));
const chars = [...TEXT];
const width = font.width * chars.length;
const side = Math.max(width, font.height);
const margin = 2;
const left = margin + (side - width) / 2;
const top = margin + (side - font.height) / 2;
const rects = [];
chars.forEach((ch, n) => {
  const g = font.byChar.get(ch);
  if (g === undefined) throw new Error(`the font has no glyph for ${ch}`);
  const bitmap = font.glyphs[g];
  for (let y = 0; y < font.height; y++) {
    let run = null;
    for (let x = 0; x <= font.width; x++) {
      const on = x < font.width && (bitmap[y * font.rowBytes + (x >> 3)] & (0x80 >> (x & 7))) !== 0;
      if (on && run === null) run = x;
      if (!on && run !== null) {
        rects.push(`<rect x="${left + n * font.width + run}" y="${top + y}" width="${x - run}" height="1"/>`);
        run = null;
      }
    }
  }
});
const size = side + 2 * margin;
process.stdout.write(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" shape-rendering="crispEdges">
<rect width="${size}" height="${size}" fill="${BACKGROUND}"/>
<g fill="${FOREGROUND}">${rects.join('')}</g>
</svg>
`);
