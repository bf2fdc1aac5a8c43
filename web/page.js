// The page around the calculator: the terminal view that shows its 80 by 25
// cells, the keyboard, the bell, the timer and the restart, and
// `voltamperix.screen()` for scripts. The program itself (voltamperix.js)
// reaches all of it through `Module.vxHost`.
'use strict';

(() => {
  performance.mark('vx-page-script');
  const COLUMNS = 80;
  const ROWS = 25;
  // The PC timer: 1193182 Hz divided by 65536, in milliseconds a tick.
  const TICK_MS = (65536 / 1193182) * 1000;
  // The PC's sixteen colours, in its own order: the view's colour numbers are
  // the PC's, so its buffer reads back as the program wrote it.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  const THEME_SLOTS = [
    'black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white',
    'brightBlack', 'brightRed', 'brightGreen', 'brightYellow',
    'brightBlue', 'brightMagenta', 'brightCyan', 'brightWhite',
  ];
  const BLINK_MS = 267; // the PC's text blinks about 1.9 times a second
  const ENDINGS = ['normally', 'after an error report', 'after a break report'];

  const params = new URLSearchParams(location.search);
  // Scripts that replay key sequences let time pass themselves
  // (`voltamperix.test.tick()`); the page then has no clock of its own.
  const manualClock = params.get('clock') === 'manual';

  const theme = { background: PALETTE[0], foreground: PALETTE[7], cursor: PALETTE[7] };
  THEME_SLOTS.forEach((slot, i) => { theme[slot] = PALETTE[i]; });

  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, Menlo, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    theme,
    cursorBlink: false,
    cursorStyle: 'underline',
    // The keys go to the page's own field, so the view never has the focus;
    // its cursor shows all the same (see showCursor).
    cursorInactiveStyle: 'underline',
    customGlyphs: true,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
    allowTransparency: false,
    screenReaderMode: false,
  });
  const screenElement = document.getElementById('screen');
  term.open(screenElement);
  let canvasView = null;
  try {
    // Draws the box and block glyphs itself, so that lines join.
    if (params.get('view') !== 'dom') {
      canvasView = new CanvasAddon.CanvasAddon();
      term.loadAddon(canvasView);
    }
  } catch (e) {
    canvasView = null;
    console.warn('the canvas view is not available:', e);
  }
  performance.mark('vx-view-ready');
  // The view never turns keys into terminal bytes: the page takes them whole.
  term.attachCustomKeyEventHandler(() => false);

  // --- What scripts and tests see -----------------------------------------

  const stats = {
    bells: 0,
    errors: [],
    firstFrame: null,       // ms after the page's start: the first frame drawn
    latencies: [],          // key event to its frame drawn, ms
    parsed: [],             // key event to its frame in the view's cells, ms
    glyphsAhead: false,     // whether frames' glyphs are cached before drawing
  };
  window.addEventListener('error', (e) => stats.errors.push(String(e.message || e)));
  window.addEventListener('unhandledrejection', (e) => stats.errors.push(String(e.reason)));

  // --- The screen ---------------------------------------------------------

  let pendingWrites = 0;
  let keyTime = null; // when the key whose frame has not been drawn yet came
  const idleWaiters = [];

  let written = false;
  function write(bytes) {
    if (!written) {
      performance.mark('vx-first-write');
      // The view takes the first frame at once, as it does a key's, rather
      // than at its next turn: behind the page's other tasks that is some
      // 20 ms later.
      term.input('', true);
    }
    written = true;
    pendingWrites++;
    term.write(bytes, () => {
      pendingWrites--;
      afterWrite();
    });
  }

  // The frame that answers a key (or the first of all) counts as drawn when
  // the view has rendered the rows it changed.
  let frameSince = null;
  let firstPending = true;

  // The canvas view draws a glyph into its glyph cache the first time a cell
  // needs it, in the middle of drawing the screen, and after the first each
  // such glyph costs the browser a copy of the whole cache (about 0.8 ms
  // here: 100 ms for the menu's first frame). Cached as soon as the cells
  // are known and before the view draws, they cost a copy only once. This
  // asks the view's own parts for each cell's glyph exactly as its drawing
  // does (the view's version is pinned); where those parts are not found it
  // does nothing, and the view draws every glyph itself as before.
  // ?glyphs=late leaves every glyph to the view's drawing, to compare with.
  const glyphsAhead = params.get('glyphs') !== 'late';
  function cacheGlyphs() {
    if (!glyphsAhead) return;
    const renderer = canvasView && canvasView._renderer;
    const layer = renderer && renderer._renderLayers && renderer._renderLayers[0];
    const atlas = layer && layer._charAtlas;
    const colours = layer && layer._cellColorResolver;
    if (!atlas || !colours || typeof atlas.getRasterizedGlyph !== 'function' ||
        typeof colours.resolve !== 'function') return;
    stats.glyphsAhead = true;
    const buffer = term.buffer.active;
    const cell = buffer.getNullCell();
    for (let y = 0; y < ROWS; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      if (!line) continue;
      for (let x = 0; x < COLUMNS; x++) {
        line.getCell(x, cell);
        if (cell.getWidth() === 0 || cell.getChars().length > 1) continue;
        colours.resolve(cell, x, buffer.viewportY + y, layer._deviceCellWidth);
        atlas.getRasterizedGlyph(cell.getCode() || 32, colours.result.bg, colours.result.fg, colours.result.ext, true);
      }
    }
  }

  function afterWrite() {
    if (pendingWrites > 0) return;
    cacheGlyphs();
    showCursor();
    input.frame();
    reader.frame();
    if (keyTime !== null) {
      stats.parsed.push(performance.now() - keyTime);
      frameSince = keyTime;
      keyTime = null;
    }
    updateBlink();
    notifyIdle();
  }

  // The view draws its cursor in the shape the program asked for only while
  // it has the focus, which it never has: without it, in the shape of its
  // inactive style, and only unblinking (a blinking one it never draws).
  function showCursor() {
    // It also waits for the focus or a key before it draws a cursor at all.
    if (term._core && typeof term._core._showCursor === 'function') term._core._showCursor();
    const shape = term.options.cursorStyle;
    if (term.options.cursorInactiveStyle !== shape) term.options.cursorInactiveStyle = shape;
    if (term.options.cursorBlink) term.options.cursorBlink = false;
  }

  term.onRender(() => {
    const t = performance.now();
    if (firstPending && stats.firstFrame === null && pendingWrites === 0 && written) {
      firstPending = false;
      stats.firstFrame = t;
    }
    if (frameSince !== null) {
      stats.latencies.push(t - frameSince);
      frameSince = null;
    }
  });

  // Blinking cells: shown and concealed in turn, only while there are any.
  let blinkTimer = null;
  let blinkHidden = false;

  function blinkingCells() {
    const buffer = term.buffer.active;
    const cell = buffer.getNullCell();
    const found = [];
    for (let y = 0; y < ROWS; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      if (!line) continue;
      for (let x = 0; x < COLUMNS; x++) {
        line.getCell(x, cell);
        if (cell.isBlink()) {
          found.push({ y, x, ch: cell.getChars() || ' ', fg: cell.getFgColor(), bg: cell.getBgColor() });
        }
      }
    }
    return found;
  }

  function drawBlink(cells, hidden) {
    let out = '\x1b7';
    for (const c of cells) {
      out += `\x1b[${c.y + 1};${c.x + 1}H\x1b[0;38;5;${c.fg};48;5;${c.bg};5${hidden ? ';8' : ''}m${c.ch}`;
    }
    out += '\x1b8';
    term.write(out);
  }

  function updateBlink() {
    const any = blinkingCells().length > 0;
    if (any && blinkTimer === null) {
      blinkHidden = false;
      blinkTimer = setInterval(() => {
        const cells = blinkingCells();
        if (cells.length === 0) {
          clearInterval(blinkTimer);
          blinkTimer = null;
          return;
        }
        blinkHidden = !blinkHidden;
        drawBlink(cells, blinkHidden);
      }, BLINK_MS);
    } else if (!any && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
    }
  }

  function screen() {
    const buffer = term.buffer.active;
    const cell = buffer.getNullCell();
    const rows = [];
    const colours = [];
    for (let y = 0; y < ROWS; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      let text = '';
      const row = [];
      for (let x = 0; x < COLUMNS; x++) {
        line.getCell(x, cell);
        text += cell.getChars() || ' ';
        row.push({
          fg: cell.isFgDefault() ? 7 : cell.getFgColor(),
          bg: cell.isBgDefault() ? 0 : cell.getBgColor(),
          blink: cell.isBlink() !== 0,
        });
      }
      rows.push(text);
      colours.push(row);
    }
    return {
      rows,
      colours,
      cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1 },
      bells: stats.bells,
    };
  }

  // Keeps the 80 by 25 cells whole and in the same proportions as the window
  // changes size: the font is the largest whose cells fit the window's
  // largest box of those proportions, and a slight stretch takes up what
  // whole pixels per cell leave over.
  const view = screenElement.querySelector('.xterm-screen');
  let aspect = null; // width over height, as the view first draws the screen

  function naturalSize() {
    return { width: view.offsetWidth, height: view.offsetHeight };
  }

  function fit() {
    const area = document.getElementById('screen-area');
    const width = area.clientWidth;
    const height = area.clientHeight;
    if (!view || width === 0 || height === 0) return;
    screenElement.style.transform = '';
    let size = term.options.fontSize;
    let natural = naturalSize();
    if (natural.width === 0 || natural.height === 0) return;
    if (aspect === null) aspect = natural.width / natural.height;
    const box = width / height > aspect
      ? { width: height * aspect, height }
      : { width, height: width / aspect };
    const fits = (n) => n.width <= box.width && n.height <= box.height;
    // From the proportional guess, down in quarter points to the first that
    // fits, or up while the next still fits.
    let guess = Math.max(4, Math.floor(size * Math.min(box.width / natural.width, box.height / natural.height) * 4) / 4);
    if (guess !== size) {
      size = guess;
      term.options.fontSize = size;
      natural = naturalSize();
    }
    while (!fits(natural) && size > 4) {
      size -= 0.25;
      term.options.fontSize = size;
      natural = naturalSize();
    }
    for (;;) {
      term.options.fontSize = size + 0.25;
      const bigger = naturalSize();
      if (!fits(bigger)) break;
      size += 0.25;
      natural = bigger;
    }
    term.options.fontSize = size;
    natural = naturalSize();
    screenElement.style.transform =
      `scale(${box.width / natural.width}, ${box.height / natural.height})`;
  }
  let fitPending = false;
  window.addEventListener('resize', () => {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fit();
    });
  });

  // --- The bell -------------------------------------------------------------

  let audio = null; // made at the first key: browsers allow sound only then
  function wakeAudio() {
    if (audio !== null) return;
    try {
      audio = new AudioContext();
      audio.suspend();
    } catch (e) {
      audio = false;
    }
  }
  function bell() {
    stats.bells++;
    if (!audio) return;
    audio.resume().then(() => {
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(audio.destination);
      // Suspended again at once: a running audio context costs time even
      // when silent.
      tone.onended = () => audio.suspend();
      tone.start();
      tone.stop(audio.currentTime + 0.15);
    }, () => {});
  }

  // --- Keys and time ----------------------------------------------------------

  const queue = [];
  let keyWaiter = null;
  let restartWaiter = null;
  let holding = false;
  let manualTicks = 0;
  const startTime = performance.now();

  function now() {
    return manualClock ? manualTicks : Math.floor((performance.now() - startTime) / TICK_MS);
  }

  function wakeKeyWaiter(result) {
    const w = keyWaiter;
    if (!w) return;
    keyWaiter = null;
    if (w.timer !== null) clearTimeout(w.timer);
    w.resolve(result);
  }

  function enqueue(key, code, modifiers) {
    // Tells the view that a key came: it then takes the frame that answers
    // it at once rather than at its next turn.
    term.input('', true);
    queue.push({ key, code, modifiers });
    if (!holding) wakeKeyWaiter(1);
  }

  function waitKey(deadline) {
    return new Promise((resolve) => {
      keyWaiter = { resolve, deadline, timer: null };
      if (deadline >= 0 && !manualClock) {
        const ms = startTime + deadline * TICK_MS - performance.now();
        keyWaiter.timer = setTimeout(() => wakeKeyWaiter(0), Math.max(0, Math.ceil(ms)) + 1);
      }
      notifyIdle();
    });
  }

  function pause(ticks) {
    if (manualClock) {
      manualTicks += ticks;
      return Promise.resolve();
    }
    return new Promise((resolve) => setTimeout(resolve, Math.ceil(ticks * TICK_MS)));
  }

  const restartLine = document.getElementById('restart');
  let ended = null;

  function waitRestart(ending, status) {
    ended = { ending: ENDINGS[ending] || String(ending), status };
    restartLine.hidden = false;
    return new Promise((resolve) => {
      restartWaiter = resolve;
      notifyIdle();
    });
  }

  function restart() {
    const r = restartWaiter;
    if (!r) return;
    restartWaiter = null;
    ended = null;
    restartLine.hidden = true;
    queue.length = 0;
    r();
  }
  restartLine.addEventListener('click', () => {
    restart();
    input.focus();
  });

  const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS']);

  function modifiersOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
  }

  function onKeyDown(e) {
    // A key being composed (a touch keyboard, an input method) arrives as
    // text; keys with the system's own modifier are the system's.
    if (e.isComposing || e.keyCode === 229 || e.key === 'Unidentified') return;
    if (e.metaKey) return;
    e.preventDefault();
    e.stopPropagation();
    wakeAudio();
    const bare = MODIFIER_KEYS.has(e.key);
    if (bare && e.repeat) return; // a held Shift is one press
    if (restartWaiter) {
      if (!bare) restart();
      return;
    }
    keyTime = e.timeStamp;
    enqueue(e.key, e.code, modifiersOf(e));
  }
  window.addEventListener('keydown', onKeyDown, true);

  // One key, or a run of them (pasted, or committed by an input method),
  // from the page's text field and its on-screen keys.
  function typeKey(key, code, modifiers, time) {
    wakeAudio();
    if (restartWaiter) {
      restart();
      return;
    }
    keyTime = time;
    enqueue(key, code, modifiers);
  }
  function typeText(keys, time) {
    wakeAudio();
    if (restartWaiter) {
      restart();
      return;
    }
    keyTime = time;
    for (const key of keys) enqueue(key, key.length > 1 ? key : '', 0);
  }

  // The on-screen keys, for a device without a keyboard.
  const touchKeys = document.getElementById('touch-keys');
  if (params.get('keys') === 'touch' ||
      (window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches)) {
    touchKeys.hidden = false;
  }
  const input = VxKeyboardInput.attach({
    area: document.getElementById('screen-area'),
    screen: screenElement,
    touchKeys,
    typeKey,
    typeText,
    cursorRow: () => term.buffer.active.cursorY + 1,
    rows: () => screen().rows,
  });
  // The view's own text field takes no keys.
  if (term.textarea) {
    term.textarea.readOnly = true;
    term.textarea.tabIndex = -1;
    term.textarea.addEventListener('focus', () => input.focus());
  }

  const reader = VxReader.attach({
    checkbox: document.getElementById('reader'),
    rows: () => screen().rows,
  });

  // --- Waiting for the page to settle (for scripts) -------------------------

  function idle() {
    return (keyWaiter !== null || restartWaiter !== null) && queue.length === 0 &&
      pendingWrites === 0;
  }

  function notifyIdle() {
    if (!idle()) return;
    while (idleWaiters.length) idleWaiters.shift()();
  }

  function state() {
    if (ended) return { program: 'ended', ending: ended.ending, status: ended.status };
    if (idle()) return { program: 'waiting' };
    return { program: 'running' };
  }

  window.voltamperix = {
    screen,
    state,
    test: {
      // Resolves once the program waits for a key (or has ended) with every
      // key taken and the view up to date.
      settled: () => new Promise((resolve) => {
        if (idle()) resolve();
        else idleWaiters.push(resolve);
      }),
      // Ticks of the manual clock (one by default).
      tick(count = 1) {
        if (!manualClock) throw new Error('the page runs on its own clock (open it with ?clock=manual)');
        manualTicks += count;
        if (keyWaiter && keyWaiter.deadline >= 0 && manualTicks >= keyWaiter.deadline) wakeKeyWaiter(0);
      },
      // While held, keys are queued and the program is not woken: keys typed
      // ahead of the program's next look at the keyboard.
      hold(on) {
        holding = on;
        if (!on && queue.length) wakeKeyWaiter(1);
      },
      // Holds the cursor still, shown, until the program next changes its
      // shape: two pages then show the same pixels whatever the phase of
      // their blinking.
      stillCursor() {
        term.options.cursorBlink = false;
      },
      stats,
    },
  };

  window.Module = {
    vxHost: { write, takeKey: () => queue.shift() || null, waitKey, now, pause, bell, waitRestart },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stats.errors.push('aborted: ' + what),
    preRun: [() => performance.mark('vx-program-loaded')],
  };

  fit();
  input.focus();
})();
