// SPDX-License-Identifier: MIT
// The screen reader mode: a list of the 25 rows as text, kept in step with the
// screen so that a reader can go through it line by line, and a live region
// that announces, after each key, what that key changed: within a row (a
// prompt's typing) the characters typed or deleted, on a new screen its
// rows, and a screen or rows cleared. page.js calls `VxReader.attach` and
// then `frame()` after each frame it has drawn.
'use strict';

window.VxReader = (() => {
  const ROWS = 25;
  const STORE_KEY = 'voltamperix.reader';

  // The frames and boxes of the screens (box drawing, blocks and shades):
  // drawing, not words.
  const DRAWING = /[\u2500-\u259f]/gu;

  // A row as a reader should hear it: its words with the blanks between them
  // as they stand, without the frames, and without the blanks behind the
  // last word.
  function spoken(row) {
    return row.replace(DRAWING, ' ').replace(/\s+$/u, '');
  }

  // What differs between two versions of one row: the stretch of the new one
  // and of the old one between their common start and their common end.
  function rowChange(before, now) {
    let start = 0;
    while (start < now.length && before[start] === now[start]) start++;
    let end = now.length;
    let oldEnd = before.length;
    while (end > start && oldEnd > start && before[oldEnd - 1] === now[end - 1]) {
      end--;
      oldEnd--;
    }
    return { added: now.slice(start, end), removed: before.slice(start, oldEnd) };
  }

  // What a reader is told of the change from `before` to `now` (the screen's
  // rows); empty when nothing changed.
  function announcement(before, now) {
    const changed = [];
    for (let r = 0; r < now.length; r++) if (!before || before[r] !== now[r]) changed.push(r);
    if (!changed.length) return '';
    // One row that held text before: a key typed or deleted in it.
    if (before && changed.length === 1 && spoken(before[changed[0]])) {
      const { added, removed } = rowChange(before[changed[0]], now[changed[0]]);
      const typed = added.replace(DRAWING, ' ').trim();
      if (typed) return typed;
      const gone = removed.replace(DRAWING, ' ').trim();
      if (gone) return `deleted ${gone}`;
      if (added) return 'blank';
    }
    const rows = changed.map((r) => spoken(now[r])).filter((text) => text);
    if (rows.length) return rows.join('\n');
    return now.every((row) => !spoken(row)) ? 'Screen cleared' : 'Cleared';
  }

  function remembered() {
    try {
      return window.localStorage.getItem(STORE_KEY) === 'on';
    } catch (e) {
      return false; // storage refused (a private window, a policy)
    }
  }
  function remember(on) {
    try {
      if (on) window.localStorage.setItem(STORE_KEY, 'on');
      else window.localStorage.removeItem(STORE_KEY);
    } catch (e) {
      // the mode then lasts for this visit only
    }
  }

  // host: { checkbox, rows() } with rows() the screen's 25 rows as strings.
  function attach(host) {
    const box = document.createElement('div');
    box.id = 'reader-view';
    box.className = 'offscreen';
    const list = document.createElement('ol');
    list.id = 'reader-rows';
    list.setAttribute('aria-label', 'The screen, row by row');
    const items = [];
    for (let r = 0; r < ROWS; r++) {
      const li = document.createElement('li');
      items.push(li);
      list.appendChild(li);
    }
    const live = document.createElement('div');
    live.id = 'reader-live';
    live.setAttribute('aria-live', 'polite');
    live.setAttribute('aria-atomic', 'true');
    box.append(list, live);
    document.body.appendChild(box);

    let on = false;
    let shown = null; // the rows as the list holds them
    let said = ''; // the last announcement
    let repeat = false;

    function frame() {
      if (!on) return;
      const rows = host.rows();
      const news = announcement(shown, rows);
      for (let r = 0; r < ROWS; r++) {
        if (!shown || shown[r] !== rows[r]) items[r].textContent = spoken(rows[r]) || ' ';
      }
      shown = rows;
      // Only the latest: a reader that falls behind skips what is gone. The
      // same words again (a digit typed twice) must still be a change of the
      // region's text, or it would not be spoken.
      if (news) {
        repeat = news === said ? !repeat : false;
        said = news;
        live.textContent = repeat ? `${news}\u00a0` : news;
      }
    }

    function turn(value) {
      on = value;
      box.hidden = !on;
      remember(on);
      shown = null;
      said = '';
      live.textContent = '';
      if (on) {
        // The list as it stands, announced as nothing new.
        frame();
        live.textContent = '';
      }
    }

    host.checkbox.checked = remembered();
    turn(host.checkbox.checked);
    host.checkbox.addEventListener('change', () => turn(host.checkbox.checked));
    return { frame };
  }

  return { attach, announcement, spoken };
})();
