// The screen reader mode: a list of the 25 rows as text, kept in step with the
// screen so that a reader can go through it line by line, and a live region
// that announces, after each key, the rows that key changed. page.js calls
// `VxReader.attach` and then `frame()` after each frame it has drawn.
'use strict';

window.VxReader = (() => {
  const ROWS = 25;
  const STORE_KEY = 'voltamperix.reader';

  // A row as a reader should hear it: its words with the blanks between them
  // as they stand, without the blanks behind the last.
  function spoken(row) {
    return row.replace(/\s+$/u, '');
  }

  // The rows of `now` that differ from `before`, as spoken, blank ones left out.
  function changedRows(before, now) {
    const out = [];
    for (let r = 0; r < now.length; r++) {
      if (before && before[r] === now[r]) continue;
      const text = spoken(now[r]);
      if (text) out.push(text);
    }
    return out;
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

    function frame() {
      if (!on) return;
      const rows = host.rows();
      const news = changedRows(shown, rows);
      for (let r = 0; r < ROWS; r++) {
        if (!shown || shown[r] !== rows[r]) items[r].textContent = spoken(rows[r]) || ' ';
      }
      shown = rows;
      // Only the latest: a reader that falls behind skips what is gone.
      if (news.length) live.textContent = news.join('\n');
    }

    function turn(value) {
      on = value;
      box.hidden = !on;
      remember(on);
      shown = null;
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

  return { attach, changedRows, spoken };
})();
