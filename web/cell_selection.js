// SPDX-License-Identifier: MIT
// Selecting the screen's text with the mouse, by whole cells: a drag takes
// the cells from the one under the press to the one under the pointer, rows
// running on as text does; a double-click takes the number under it as the
// program printed it (its sign, a leading point, the exponent and its sign),
// or else the word; a triple-click the row. The selection is the document's,
// over the screen view's text layer, so that the browser's copy and the
// page's own see it; its highlight is drawn as one shape over the cells.
// Touch screens keep the browser's own selection.
'use strict';

window.VxCellSelection = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  // A number as the program prints it: "-.25", ".000002", "1D+40", "12.5E-07".
  const NUMBER = /-?(?:\d+\.?\d*|\.\d+)(?:[ED][+-]?\d+)?/g;
  const WORD = /[A-Za-z0-9]+|[^ A-Za-z0-9]+/g;

  // The first and last column (from 0) of what a double-click at `column`
  // of this row takes.
  function wordAt(row, column) {
    if (row[column] === ' ') return [column, column];
    for (const pattern of [NUMBER, WORD]) {
      pattern.lastIndex = 0;
      for (let m = pattern.exec(row); m; m = pattern.exec(row)) {
        if (m.index <= column && column < m.index + m[0].length) return [m.index, m.index + m[0].length - 1];
        if (m.index > column) break;
      }
    }
    return [column, column];
  }

  // The row's text from its first to its last character that is not blank.
  function lineAt(row) {
    const first = row.search(/[^ ]/);
    if (first < 0) return [0, COLUMNS - 1];
    return [first, row.replace(/ +$/, '').length - 1];
  }

  // The outline of the cells from `first` to `last` (indices in reading
  // order), as a polygon in per cent of the screen.
  function outline(first, last) {
    const r0 = Math.floor(first / COLUMNS), c0 = first % COLUMNS;
    const r1 = Math.floor(last / COLUMNS), c1 = last % COLUMNS + 1;
    const x = (c) => `${(c * 100) / COLUMNS}%`;
    const y = (r) => `${(r * 100) / ROWS}%`;
    const points = r0 === r1
      ? [[c0, r0], [c1, r0], [c1, r0 + 1], [c0, r0 + 1]]
      : [[c0, r0], [COLUMNS, r0], [COLUMNS, r1], [c1, r1], [c1, r1 + 1], [0, r1 + 1], [0, r0 + 1], [c0, r0 + 1]];
    return `polygon(${points.map(([c, r]) => `${x(c)} ${y(r)}`).join(', ')})`;
  }

  // host: { area, box, textLayer, spans(), rows() } with spans() the text
  // layer's 2,000 cells in reading order and rows() the 25 rows as strings.
  function attach(host) {
    const highlight = document.createElement('div');
    highlight.id = 'screen-selection';
    highlight.setAttribute('aria-hidden', 'true');
    highlight.hidden = true;
    host.box.appendChild(highlight);

    // The cell under a point; beside the screen, the row's first or last.
    function cellAt(x, y) {
      const box = host.box.getBoundingClientRect();
      const row = Math.min(ROWS - 1, Math.max(0, Math.floor(((y - box.top) * ROWS) / box.height)));
      const column = Math.min(COLUMNS - 1, Math.max(0, Math.floor(((x - box.left) * COLUMNS) / box.width)));
      return row * COLUMNS + column;
    }

    function select(from, to) {
      const [first, last] = from <= to ? [from, to] : [to, from];
      const spans = host.spans();
      const start = spans[first].firstChild || spans[first];
      const end = spans[last].firstChild || spans[last];
      document.getSelection().setBaseAndExtent(start, 0, end, end.length ?? end.childNodes.length);
    }

    // The cells the document's selection touches, first and last.
    function selectedCells() {
      const selection = document.getSelection();
      if (!selection || selection.isCollapsed || !selection.containsNode(host.textLayer, true)) return null;
      const spans = host.spans();
      let first = -1, last = -1;
      for (let i = 0; i < spans.length; i++) {
        if (!selection.containsNode(spans[i], true)) continue;
        if (first < 0) first = i;
        last = i;
      }
      return first < 0 ? null : [first, last];
    }

    document.addEventListener('selectionchange', () => {
      const cells = selectedCells();
      highlight.hidden = cells === null;
      if (cells) highlight.style.clipPath = outline(...cells);
    });

    let pointer = '';
    host.area.addEventListener('pointerdown', (e) => { pointer = e.pointerType; }, true);

    let anchor = null;
    function follow(e) {
      if (anchor === null) return;
      const cell = cellAt(e.clientX, e.clientY);
      if (cell !== anchor.cell || anchor.moved) {
        anchor.moved = true;
        select(anchor.cell, cell);
      }
    }
    function stop() {
      anchor = null;
      document.removeEventListener('mousemove', follow, true);
      document.removeEventListener('mouseup', stop, true);
    }

    host.area.addEventListener('mousedown', (e) => {
      if (e.button !== 0 || pointer === 'touch' || e.target.closest('#keyboard-input')) return;
      // The browser's own selection would start between characters, and stop
      // a word at a point or a sign.
      e.preventDefault();
      const cell = cellAt(e.clientX, e.clientY);
      const row = host.rows()[Math.floor(cell / COLUMNS)];
      const start = cell - (cell % COLUMNS);
      if (e.detail === 2 || e.detail >= 3) {
        const [first, last] = e.detail === 2 ? wordAt(row, cell % COLUMNS) : lineAt(row);
        select(start + first, start + last);
        return;
      }
      document.getSelection().removeAllRanges();
      anchor = { cell, moved: false };
      document.addEventListener('mousemove', follow, true);
      document.addEventListener('mouseup', stop, true);
    });
  }

  return { attach, wordAt, outline };
})();
