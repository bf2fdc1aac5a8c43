// SPDX-License-Identifier: MIT
// The calculator's screen: 80 by 25 cells painted on one canvas from the
// font's bitmaps, the way a display adapter paints its cell buffer, with a
// transparent layer of the same text laid over it for selecting and copying.
//
// A frame is 4,004 bytes: for each cell, row by row, its code page 437 code
// and its attribute (foreground in bits 0 to 3, background in bits 4 to 6,
// blink in bit 7); then the cursor's row and column (from 1) and its shape
// (0 hidden, 1 underline, 2 the lower half of the cell).
'use strict';

window.VxScreenView = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELLS = COLUMNS * ROWS;
  const CURSOR = 2 * CELLS;
  const FRAME_BYTES = CURSOR + 4;
  // The PC's sixteen colours, in its own order.
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // Blinking text changes every 16 of the PC's 60 frames a second; the
  // cursor keeps the same pace here, so that one timer waking about four
  // times a second drives both.
  const BLINK_STEP_MS = 267;
  // Font rows the cursor covers: the two lowest for the underline, the lower
  // half for insert mode.
  const CURSOR_ROWS = [null, [14, 16], [8, 16]];

  // Pixel values as an ImageData's bytes read on this machine.
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  const PIXELS = PALETTE.map((rgb) => {
    const r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
    return littleEndian ? (0xff000000 | b << 16 | g << 8 | r) >>> 0 : ((r << 24 | g << 16 | b << 8 | 255) >>> 0);
  });

  function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  class ScreenView {
    // `area`: the room the screen may take; `box` holds the canvas and the
    // text layer and is placed in it; `font`: { width, height, glyphs, chars }.
    constructor({ area, box, canvas, textLayer, font }) {
      this.area = area;
      this.box = box;
      this.canvas = canvas;
      this.textLayer = textLayer;
      this.glyphWidth = font.width;
      this.glyphHeight = font.height;
      this.glyphs = decodeBase64(font.glyphs);
      this.chars = [...font.chars];
      this.chars[0] = ' ';
      this.frame = new Uint8Array(FRAME_BYTES);
      for (let i = 0; i < CELLS; i++) {
        this.frame[2 * i] = 32;
        this.frame[2 * i + 1] = 0x07;
      }
      // Desynchronized: a change of a few cells (the blinking cursor) reaches
      // the screen without a full frame of the page, at a quarter of the
      // main thread's time.
      this.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
      // What each cell shows as painted (its code, attribute, whether its
      // glyph is blinked away, the cursor on it); -1: not painted yet.
      this.painted = new Int32Array(CELLS).fill(-1);
      this.textShown = new Array(CELLS).fill(null);
      this.textHidden = false; // blinking cells in their off phase
      this.cursorOff = false;  // the cursor in its off phase
      this.timer = null;
      this.still = false;
      // "Reduce motion": the cursor stands still, shown, and so does blinking
      // text, which then stays readable all the time.
      this.steady = false;
      if (window.matchMedia) {
        const motion = matchMedia('(prefers-reduced-motion: reduce)');
        this.steady = motion.matches;
        motion.addEventListener('change', () => {
          this.steady = motion.matches;
          this.updateTimer();
        });
      }
      this.image = null;
      this.pixels = null;
      // The screen's size in device pixels; the canvas's backing store has
      // it but while the first screen shows at the font's own size.
      this.width = 0;
      this.height = 0;
      this.ratio = 0;
      this.wholeCssPixels = false; // the engine shows boxes on whole CSS pixels only
      this.lastPaintCells = 0; // cells the last paint drew, for tests
      this.framed = false; // no frame given yet: nothing to paint
      this.firstPaint = true; // the first frame's paint is yet to come
      this.small = false; // the backing store at the font's own size, scaled by the browser
      this.spans = null;
      this.fit();
      // The text layer waits for the first screen to be shown: laying out its
      // 2,000 cells costs that screen's frame half again as long, and it only
      // matters once someone selects.
      const buildText = () => {
        if (this.spans === null) this.buildTextLayer();
      };
      requestAnimationFrame(() => setTimeout(buildText, 0));
      setTimeout(buildText, 250); // a tab in the background draws no frames
      this.followRatio();
      if (typeof ResizeObserver === 'function') {
        // Chromium reports the canvas's exact size in device pixels; the
        // backing store takes it so that no pixel is resampled.
        try {
          this.observer = new ResizeObserver((entries) => this.observed(entries));
          this.observer.observe(canvas, { box: 'device-pixel-content-box' });
        } catch (e) {
          this.observer = null;
        }
        this.areaObserver = new ResizeObserver(() => this.fit());
        this.areaObserver.observe(area);
      }
    }

    // --- Size and place ----------------------------------------------------

    // The largest whole multiple of the font's pixels in device pixels that
    // fits the area, where it fills at least three quarters of the largest
    // 8 by 5 room the area holds; elsewhere the largest size that fits, each
    // font pixel then one whole number of device pixels or the next, and
    // never less than one where one fits. Centred on whole device pixels.
    fit() {
      const ratio = window.devicePixelRatio || 1;
      const room = this.area.getBoundingClientRect();
      if (room.width === 0 || room.height === 0) return;
      // The room in device pixels. A viewport of a fraction of a device pixel
      // (390 CSS pixels at 1.75) lays its last box out past the edge the
      // device shows: that fraction is no room. (An area taller than the
      // viewport, with a phone's keyboard up, is room: the page scrolls.)
      const end = (edge, viewport) => {
        const shown = Math.floor(viewport * ratio + 1e-6);
        return edge * ratio > shown && edge * ratio - shown < 1.5 ? shown : edge * ratio;
      };
      const roomWidth = end(room.right, window.innerWidth) - Math.ceil(room.left * ratio - 1e-6);
      const roomHeight = end(room.bottom, window.innerHeight) - Math.ceil(room.top * ratio - 1e-6);
      let { width, height } = crispSize(roomWidth, roomHeight, COLUMNS * this.glyphWidth, ROWS * this.glyphHeight);
      if (this.wholeCssPixels) {
        // An engine that shows boxes on whole CSS pixels only: the largest
        // multiple of 8 by 5 steps of whole CSS pixels that are whole device
        // pixels too, where the size found is not one.
        const step = wholeStep(ratio);
        if (width % step !== 0 || height % step !== 0) {
          const n = Math.max(1, Math.floor(Math.min(width / (8 * step), height / (5 * step))));
          width = 8 * step * n;
          height = 5 * step * n;
        }
      }
      const deviceWidth = Math.floor(roomWidth + 1e-6);
      const deviceHeight = Math.floor(roomHeight + 1e-6);
      // The area's own corner in the page, and the screen's, on whole device
      // pixels.
      const areaLeft = room.left + window.scrollX;
      const areaTop = room.top + window.scrollY;
      // Placed on whole CSS pixels where they are whole device pixels every
      // few pixels (ratios 1.5, 2, 3), which every engine shows unresampled.
      const whole = wholeStep(ratio);
      const step = this.wholeCssPixels || whole <= 4 ? whole : 1;
      const left = Math.ceil(areaLeft * ratio - 1e-6) + step * Math.max(0, Math.floor((deviceWidth - width) / 2 / step));
      const top = Math.ceil(areaTop * ratio - 1e-6) + step * Math.max(0, Math.floor((deviceHeight - height) / 2 / step));
      this.ratio = ratio;
      // Browsers lay pages out in 64ths of a pixel (a CSS pixel, or a device
      // pixel where they lay out in those) and show a layer of its own from
      // the device pixel its edge falls in: an edge that is no 64th of a CSS
      // pixel is put a hair past its device pixel's start, never before it,
      // so that no pixel is lost or resampled, even at ratios like 1.1 or
      // 1.75 where whole CSS pixels make no whole device pixels.
      const css = (device) => {
        const exact = device / ratio * 64;
        if (Math.abs(exact - Math.round(exact)) < 1e-6) return Math.round(exact) / 64;
        return Math.ceil((device + 0.002) / ratio * 64) / 64;
      };
      const style = this.box.style;
      style.left = `${css(left) - areaLeft}px`;
      style.top = `${css(top) - areaTop}px`;
      style.width = `${css(left + width) - css(left)}px`;
      style.height = `${css(top + height) - css(top)}px`;
      this.resize(width, height);
    }

    observed(entries) {
      for (const entry of entries) {
        const size = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        if (!size) continue;
        const width = size.inlineSize;
        const height = size.blockSize;
        // Only the browser's own rounding is taken. A size far off, in whole
        // CSS pixels, comes from an engine that lays out and shows boxes in
        // those (a ratio emulated over a page of ratio 1): the screen then
        // keeps to whole CSS pixels that are whole device pixels.
        if (Math.abs(width - this.width) <= 2 && Math.abs(height - this.height) <= 2) {
          this.resize(width, height);
        } else if (!this.wholeCssPixels && this.ratio !== 1 &&
                   Math.abs(width - this.width / this.ratio) <= 2 &&
                   Math.abs(height - this.height / this.ratio) <= 2) {
          this.wholeCssPixels = true;
          this.fit();
        }
      }
    }

    // A change of the device pixel ratio (browser zoom, another monitor)
    // fires no resize where the window keeps its size in device pixels.
    followRatio() {
      if (!window.matchMedia) return;
      const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      const changed = () => {
        query.removeEventListener('change', changed);
        this.fit();
        this.followRatio();
      };
      query.addEventListener('change', changed);
    }

    // The screen in device pixels, and which font pixel each device pixel
    // shows (the one under its centre).
    resize(width, height) {
      if (this.width === width && this.height === height) return;
      this.width = width;
      this.height = height;
      const naturalWidth = COLUMNS * this.glyphWidth;
      const naturalHeight = ROWS * this.glyphHeight;
      this.bitOf = new Uint8Array(width);
      this.cellX = new Int32Array(COLUMNS + 1);
      let column = 0;
      for (let x = 0; x < width; x++) {
        const font = Math.floor((x + 0.5) * naturalWidth / width);
        this.bitOf[x] = 0x80 >> (font % this.glyphWidth);
        while (column < COLUMNS && font >= column * this.glyphWidth) this.cellX[column++] = x;
      }
      while (column <= COLUMNS) this.cellX[column++] = width;
      this.rowOf = new Uint8Array(height);
      this.cellY = new Int32Array(ROWS + 1);
      let row = 0;
      for (let y = 0; y < height; y++) {
        const font = Math.floor((y + 0.5) * naturalHeight / height);
        this.rowOf[y] = font % this.glyphHeight;
        while (row < ROWS && font >= row * this.glyphHeight) this.cellY[row++] = y;
      }
      while (row <= ROWS) this.cellY[row++] = height;
      this.textLayer.style.setProperty('--cell-width', `${width / COLUMNS / this.ratio}px`);
      this.textLayer.style.setProperty('--cell-height', `${height / ROWS / this.ratio}px`);
      // Before the first screen, and while it shows small, the backing store
      // waits: the browser scales the small one to the new size meanwhile.
      if (this.firstPaint || this.small) return;
      this.backingStore();
      this.painted.fill(-1);
      this.paint();
    }

    backingStore() {
      this.canvas.width = this.width;
      this.canvas.height = this.height;
      this.image = this.context.createImageData(this.width, this.height);
      this.pixels = new Uint32Array(this.image.data.buffer);
    }

    // --- Painting ----------------------------------------------------------

    // Takes a frame (a copy is kept) and paints the cells it changed.
    update(frame) {
      this.frame.set(frame.subarray(0, FRAME_BYTES));
      this.framed = true;
      this.paint();
      this.updateText();
      this.updateTimer();
    }

    cursorShape() {
      return this.frame[CURSOR + 2];
    }

    // Paints every cell whose look differs from what the canvas shows, then
    // hands the browser the rectangle around them.
    paint() {
      if (this.width === 0 || !this.framed) return;
      const frame = this.frame;
      const cursorCell = (this.frame[CURSOR] - 1) * COLUMNS + (this.frame[CURSOR + 1] - 1);
      const shape = this.cursorShape();
      const cursorShown = shape !== 0 && !this.cursorOff ? shape : 0;
      if (this.firstPaint) {
        this.firstPaint = false;
        this.paintFirst(cursorCell, cursorShown);
        return;
      }
      // Any paint after the first, even of no change, ends the small first
      // screen, whose scaling may round a few font pixels otherwise than the
      // cells do.
      this.grow();
      let left = COLUMNS, right = -1, top = ROWS, bottom = -1;
      let count = 0;
      const width = this.width;
      for (let row = 0; row < ROWS; row++) {
        // A row changed whole (a new screen) has each cell's first device row
        // of each font row painted, then the rest copied row by row across
        // the screen: a few dozen copies in place of thousands.
        let changed = 0;
        for (let i = row * COLUMNS; i < (row + 1) * COLUMNS; i++) {
          if (this.painted[i] !== this.lookOf(i, cursorCell, cursorShown)) changed++;
        }
        if (changed === 0) continue;
        const whole = changed === COLUMNS;
        for (let column = 0; column < COLUMNS; column++) {
          const i = row * COLUMNS + column;
          const look = this.lookOf(i, cursorCell, cursorShown);
          if (this.painted[i] === look) continue;
          this.painted[i] = look;
          const attribute = frame[2 * i + 1];
          this.paintCell(row, column, frame[2 * i], attribute, (look & 1 << 16) !== 0,
            i === cursorCell ? cursorShown : 0, whole);
          count++;
          if (column < left) left = column;
          if (column > right) right = column;
        }
        if (whole) {
          for (let y = this.cellY[row] + 1; y < this.cellY[row + 1]; y++) {
            if (this.rowOf[y] === this.rowOf[y - 1]) this.pixels.copyWithin(y * width, (y - 1) * width, y * width);
          }
        }
        if (row < top) top = row;
        bottom = row;
      }
      this.lastPaintCells = count;
      if (count === 0) return;
      const x = this.cellX[left];
      const y = this.cellY[top];
      this.context.putImageData(this.image, 0, 0, x, y, this.cellX[right + 1] - x, this.cellY[bottom + 1] - y);
    }

    // The first screen, with a backing store of the font's own 640 by 400
    // that the browser scales, nearest-neighbour (the canvas is pixelated),
    // the way each device pixel shows the font pixel under its centre: at
    // ratio 2 a sixteenth of the pixels to make and to hand over, before the
    // code doing it has warmed up. The backing store takes the screen's own
    // size soon after, or at the first change, whichever comes first.
    paintFirst(cursorCell, cursorShown) {
      const width = COLUMNS * this.glyphWidth;
      const height = ROWS * this.glyphHeight;
      this.canvas.width = width;
      this.canvas.height = height;
      const image = this.context.createImageData(width, height);
      const pixels = new Uint32Array(image.data.buffer);
      for (let i = 0; i < CELLS; i++) {
        const look = this.lookOf(i, cursorCell, cursorShown);
        this.painted[i] = look;
        const row = (i / COLUMNS) | 0;
        const column = i - row * COLUMNS;
        const fg = PIXELS[look >> 8 & 15];
        const bg = PIXELS[look >> 12 & 7];
        const cursorRows = CURSOR_ROWS[look >> 17];
        for (let fy = 0; fy < this.glyphHeight; fy++) {
          let bits = look & 1 << 16 ? 0 : this.glyphs[(look & 255) * this.glyphHeight + fy];
          if (cursorRows && fy >= cursorRows[0] && fy < cursorRows[1]) bits = 0xff;
          let at = (row * this.glyphHeight + fy) * width + column * this.glyphWidth;
          for (let bit = 0x80; bit !== 0; bit >>= 1) pixels[at++] = bits & bit ? fg : bg;
        }
      }
      this.context.putImageData(image, 0, 0);
      this.lastPaintCells = CELLS;
      this.small = true;
      requestAnimationFrame(() => setTimeout(() => this.grow(), 0));
      setTimeout(() => this.grow(), 250); // a tab in the background draws no frames
    }

    // The backing store at the screen's size, its cells painted as they
    // show, in one task: no frame shows it empty.
    grow() {
      if (!this.small) return;
      this.small = false;
      this.backingStore();
      for (let i = 0; i < CELLS; i++) {
        const look = this.painted[i];
        const row = (i / COLUMNS) | 0;
        this.paintCell(row, i - row * COLUMNS, look & 255, look >> 8 & 255, (look & 1 << 16) !== 0, look >> 17);
      }
      this.context.putImageData(this.image, 0, 0);
    }

    // What cell `i` shows now: its code, attribute, whether its glyph is
    // blinked away, the cursor on it.
    lookOf(i, cursorCell, cursorShown) {
      const attribute = this.frame[2 * i + 1];
      const hidden = (attribute & 0x80) !== 0 && this.textHidden;
      return this.frame[2 * i] | attribute << 8 | (hidden ? 1 << 16 : 0) |
        (i === cursorCell ? cursorShown << 17 : 0);
    }

    // `firstRowsOnly`: each font row's first device row, the caller copying
    // the rest.
    paintCell(row, column, code, attribute, hidden, cursor, firstRowsOnly = false) {
      const width = this.width;
      const fg = PIXELS[attribute & 15];
      const bg = PIXELS[attribute >> 4 & 7];
      const x0 = this.cellX[column];
      const x1 = this.cellX[column + 1];
      const glyph = code * this.glyphHeight;
      const cursorRows = CURSOR_ROWS[cursor];
      const pixels = this.pixels;
      const bitOf = this.bitOf;
      let lastRow = -1;
      let lastAt = 0;
      for (let y = this.cellY[row]; y < this.cellY[row + 1]; y++) {
        const fontRow = this.rowOf[y];
        let at = y * width + x0;
        // The device rows of one font row are copies of its first.
        if (fontRow === lastRow) {
          if (!firstRowsOnly) pixels.copyWithin(at, lastAt, lastAt + x1 - x0);
          continue;
        }
        lastRow = fontRow;
        lastAt = at;
        let bits = hidden ? 0 : this.glyphs[glyph + fontRow];
        if (cursorRows && fontRow >= cursorRows[0] && fontRow < cursorRows[1]) bits = 0xff;
        if (bits === 0) {
          pixels.fill(bg, at, at + x1 - x0);
        } else if (bits === 0xff) {
          pixels.fill(fg, at, at + x1 - x0);
        } else {
          for (let x = x0; x < x1; x++) pixels[at++] = bits & bitOf[x] ? fg : bg;
        }
      }
    }

    // --- Blinking ----------------------------------------------------------

    blinks() {
      if (this.cursorShape() !== 0) return true;
      for (let i = 1; i < FRAME_BYTES - 4; i += 2) if (this.frame[i] & 0x80) return true;
      return false;
    }

    // One timer for the cursor and the blinking cells, running only while
    // something blinks; each off phase ends when nothing blinks any more.
    updateTimer() {
      const wanted = !this.still && !this.steady && this.blinks();
      if (wanted && this.timer === null) {
        this.timer = setInterval(() => this.blinkStep(), BLINK_STEP_MS);
      } else if (!wanted && this.timer !== null) {
        clearInterval(this.timer);
        this.timer = null;
        if (this.cursorOff || this.textHidden) {
          this.cursorOff = false;
          this.textHidden = false;
          this.paint();
        }
      }
    }

    blinkStep() {
      this.cursorOff = !this.cursorOff;
      this.textHidden = !this.textHidden;
      this.paint();
    }

    // Holds the cursor and the blinking cells shown, or lets them blink again.
    hold(still) {
      this.still = still;
      this.updateTimer();
    }

    // --- Text --------------------------------------------------------------

    // Made as one piece of markup: 2,000 elements made one by one cost the
    // page's first frame several times as long.
    buildTextLayer() {
      const escape = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };
      let html = '';
      for (let i = 0; i < CELLS; i++) {
        if (i % COLUMNS === 0) html += i ? '</div><div class="row">' : '<div class="row">';
        const ch = this.chars[this.frame[2 * i]];
        this.textShown[i] = ch;
        html += `<span>${escape[ch] || ch}</span>`;
      }
      this.textLayer.innerHTML = `${html}</div>`;
      this.spans = Array.from(this.textLayer.querySelectorAll('span'));
    }

    updateText() {
      if (this.spans === null) return;
      for (let i = 0; i < CELLS; i++) {
        const ch = this.chars[this.frame[2 * i]];
        if (this.textShown[i] === ch) continue;
        this.textShown[i] = ch;
        this.spans[i].textContent = ch;
      }
    }

    // The 25 rows as text, each of 80 characters.
    rows() {
      const rows = [];
      for (let r = 0; r < ROWS; r++) {
        let text = '';
        for (let c = 0; c < COLUMNS; c++) text += this.chars[this.frame[2 * (r * COLUMNS + c)]];
        rows.push(text);
      }
      return rows;
    }

    colours() {
      const out = [];
      for (let r = 0; r < ROWS; r++) {
        const row = [];
        for (let c = 0; c < COLUMNS; c++) {
          const attribute = this.frame[2 * (r * COLUMNS + c) + 1];
          row.push({ fg: attribute & 15, bg: attribute >> 4 & 7, blink: (attribute & 0x80) !== 0 });
        }
        out.push(row);
      }
      return out;
    }

    cursor() {
      return { row: this.frame[CURSOR], column: this.frame[CURSOR + 1] };
    }

    // The cells the selection touches, as rows of text without their
    // trailing blanks; null when nothing of the screen is selected.
    selectedText(selection) {
      if (!selection || selection.isCollapsed || selection.rangeCount === 0 || this.spans === null) return null;
      const lines = [];
      for (let r = 0; r < ROWS; r++) {
        let first = -1, last = -1;
        for (let c = 0; c < COLUMNS; c++) {
          if (selection.containsNode(this.spans[r * COLUMNS + c], true)) {
            if (first < 0) first = c;
            last = c;
          }
        }
        if (first < 0) continue;
        let text = '';
        for (let c = first; c <= last; c++) text += this.chars[this.frame[2 * (r * COLUMNS + c)]];
        lines.push(trimEnd(text));
      }
      return lines.length ? lines.join('\n') : null;
    }

    // Where the screen stands in device pixels, for tests.
    geometry() {
      const r = this.canvas.getBoundingClientRect();
      return {
        ratio: window.devicePixelRatio || 1,
        width: this.width, height: this.height,
        css: { left: r.left, top: r.top, width: r.width, height: r.height },
      };
    }
  }

  // The fewest device pixels that make whole CSS pixels at this ratio (5 at
  // 1.25, 3 at 1.5, 21 at 2.625); 1 where no small number does.
  function wholeStep(ratio) {
    for (let step = 1; step <= 64; step++) {
      const css = step / ratio;
      if (Math.abs(css - Math.round(css)) < 1e-6) return step;
    }
    return 1;
  }

  // The screen's size in device pixels for a room of these device pixels.
  // "Three quarters" is of the room's area: a screen of one font pixel a
  // device pixel in a room 1.3 times as wide would leave 40 % of it empty.
  function crispSize(roomWidth, roomHeight, naturalWidth, naturalHeight) {
    const fits = Math.min(Math.floor(roomWidth + 1e-6) / naturalWidth,
      Math.floor(roomHeight + 1e-6) / naturalHeight);
    const whole = Math.floor(fits);
    const scale = whole >= 1 && (whole / fits) ** 2 >= 0.75 ? whole : fits;
    return {
      width: Math.max(COLUMNS, Math.floor(naturalWidth * scale + 1e-6)),
      height: Math.max(ROWS, Math.floor(naturalHeight * scale + 1e-6)),
    };
  }

  function trimEnd(text) {
    return text.replace(/[ \u00a0]+$/, '');
  }

  ScreenView.crispSize = crispSize;
  ScreenView.FRAME_BYTES = FRAME_BYTES;
  ScreenView.decodeBase64 = decodeBase64;
  ScreenView.trimEnd = trimEnd;
  return ScreenView;
})();
