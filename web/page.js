// SPDX-License-Identifier: MIT
// The page around the calculator: the screen view that paints its 80 by 25
// cells (screen_view.js), the page's one way in for keys (with the field of
// keyboard_input.js), copying, the screen reader mode (reader.js), and
// `voltamperix.screen()` for scripts. The program's own host (its queue,
// clock, waits and restart) is program_host.js.
'use strict';

(() => {
  performance.mark('vx-page-script');
  const params = new URLSearchParams(location.search);
  // Scripts that replay key sequences let time pass themselves
  // (`voltamperix.test.tick()`); the page then has no clock of its own.
  const manualClock = params.get('clock') === 'manual';

  const screenElement = document.getElementById('screen');
  const view = new VxScreenView({
    area: document.getElementById('screen-area'),
    box: screenElement,
    canvas: document.getElementById('screen-canvas'),
    textLayer: document.getElementById('screen-text'),
    font: window.VX_FONT,
  });
  performance.mark('vx-view-ready');

  // --- What scripts and tests see -----------------------------------------

  const stats = {
    errors: [],
    firstFrame: null,        // ms after the page's start: the first full frame painted
    firstShown: null,        // ... and the browser's frame that shows it
    latencies: [],           // key event to the browser's frame after its cells were painted, ms
    parsed: [],              // key event to its frame's cells painted, ms
    programFirstCells: null, // cells the program's first frame painted anew
  };
  window.addEventListener('error', (e) => stats.errors.push(String(e.message || e)));
  window.addEventListener('unhandledrejection', (e) => stats.errors.push(String(e.reason)));

  // --- The screen ---------------------------------------------------------

  let keyTime = null; // when the key whose frame has not been painted yet came

  // The latest figures only, so that a long session's memory stays flat.
  function record(list, value) {
    if (list.length >= 10000) list.splice(0, 5000);
    list.push(value);
  }

  function firstPainted() {
    stats.firstFrame = performance.now();
    requestAnimationFrame(() => { stats.firstShown = performance.now(); });
  }

  // The program's first screen, made when the page was built, is painted at
  // once; the program then draws the same cells over it.
  if (window.VX_FIRST_FRAME && params.get('first') !== 'none') {
    view.update(VxScreenView.decodeBase64(window.VX_FIRST_FRAME));
    firstPainted();
  }

  let framed = false;
  function frame(bytes) {
    view.update(bytes);
    input.frame();
    reader.frame();
    if (!framed) {
      framed = true;
      performance.mark('vx-first-write');
      stats.programFirstCells = view.lastPaintCells;
      if (stats.firstFrame === null) firstPainted();
    }
    if (keyTime !== null) {
      const since = keyTime;
      keyTime = null;
      record(stats.parsed, performance.now() - since);
      requestAnimationFrame(() => record(stats.latencies, performance.now() - since));
    }
  }

  function screen() {
    return { rows: view.rows(), colours: view.colours(), cursor: view.cursor(), bells: host.bells() };
  }

  const host = VxProgramHost.create({
    manualClock,
    restartLine: document.getElementById('restart'),
    frame,
  });
  document.getElementById('restart').addEventListener('click', () => {
    host.restart();
    input.focus();
  });

  // --- Keys -----------------------------------------------------------------

  // Shift, Ctrl and Alt: alone they end a wait, at their release.
  const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph']);

  function modifiersOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
  }

  // Ctrl+C, Ctrl+Shift+C and Ctrl+Insert copy a selection of the screen's
  // text rather than reach the program.
  function copiesSelection(e) {
    if (!e.ctrlKey || e.altKey) return false;
    if (e.key !== 'Insert' && e.code !== 'KeyC' && e.key.toLowerCase() !== 'c') return false;
    return view.selectedText(document.getSelection()) !== null;
  }

  // The page's one way in for keys: a copy first, then what the field and
  // the page's controls claim, then the system's own keys; the program gets
  // the rest. A key the program does not get still tells it that a held
  // modifier was part of a chord.
  function onKeyDown(e) {
    if (copiesSelection(e)) {
      e.preventDefault();
      e.stopPropagation();
      document.execCommand('copy');
      host.keptKey();
      return;
    }
    // A key being composed (a touch keyboard, an input method) arrives as
    // text; keys with the system's own modifier are the system's.
    if (input.claims(e) || e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' ||
        e.metaKey || e.key === 'Meta' || e.key === 'OS') {
      host.keptKey();
      return;
    }
    e.preventDefault();
    e.stopPropagation();
    const bare = MODIFIER_KEYS.has(e.key);
    if (bare && e.repeat) return; // a held Shift is one press
    input.keyTyped();
    if (!bare) keyTime = e.timeStamp;
    host.keyDown(e.key, e.code, modifiersOf(e), bare);
  }
  window.addEventListener('keydown', onKeyDown, true);

  window.addEventListener('keyup', (e) => {
    // Every release, wherever the focus: one that ends no press of its own
    // is ignored.
    if (!MODIFIER_KEYS.has(e.key)) return;
    // Alt's release would otherwise open some browsers' menu bar.
    e.preventDefault();
    host.modifierUp(e.key, modifiersOf(e));
  }, true);
  // Alt+Tab, Ctrl+Tab and the like take the focus away: a modifier released
  // elsewhere was no press of the page's.
  window.addEventListener('blur', () => host.focusLost());
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) host.focusLost();
  });

  // One key, or a run of them (pasted, or committed by an input method),
  // from the page's text field and its on-screen keys.
  function typeKey(key, code, modifiers, time) {
    keyTime = time;
    host.keyDown(key, code, modifiers, false);
  }
  function typeText(text, time) {
    keyTime = time;
    host.typeText(text);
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
    readerMode: document.getElementById('reader'),
    typeKey,
    typeText,
    cursorRow: () => view.cursor().row,
    rows: () => view.rows(),
  });

  // --- Copying --------------------------------------------------------------

  // A copy of the screen's text layer: the cells the selection touches, each
  // row without its trailing blanks. "Copy screen" copies all 25 rows.
  let copyWhole = false;
  document.addEventListener('copy', (e) => {
    const text = copyWhole
      ? view.rows().map(VxScreenView.trimEnd).join('\n')
      : view.selectedText(document.getSelection());
    copyWhole = false;
    if (text === null) return;
    e.clipboardData.setData('text/plain', text);
    e.preventDefault();
  });
  document.getElementById('copy-screen').addEventListener('click', () => {
    copyWhole = true;
    document.execCommand('copy');
    copyWhole = false;
  });

  VxCellSelection.attach({
    area: document.getElementById('screen-area'),
    box: screenElement,
    textLayer: document.getElementById('screen-text'),
    spans: () => view.spans,
    rows: () => view.rows(),
  });

  // The screen reader mode reads the screen by rows from a list of its own;
  // the text layer stays hidden from readers, which would read it cell by
  // cell.
  const reader = VxReader.attach({
    checkbox: document.getElementById('reader'),
    rows: () => view.rows(),
  });

  window.voltamperix = {
    screen,
    state: host.state,
    test: {
      // Resolves once the program waits for a key (or has ended) with every
      // key taken and the view up to date.
      settled: host.settled,
      // Ticks of the manual clock (one by default).
      tick(count = 1) {
        host.tick(count);
      },
      // While held, keys are queued and the program is not woken: keys typed
      // ahead of the program's next look at the keyboard.
      hold(on) {
        host.hold(on);
      },
      // The bells sounded: fewer than the program's where a paste rang once.
      rings: () => host.rings(),
      // Resolves once the page's files are kept for offline use (true), or
      // with false where they cannot be.
      offline: () => window.VxOffline ? window.VxOffline.ready : Promise.resolve(false),
      // Holds the cursor and the blinking cells still, shown: two pages then
      // show the same pixels whatever the phase of their blinking.
      stillCursor() {
        view.hold(true);
      },
      // Starts a program held back with ?start=held.
      start() {
        if (releaseStart) releaseStart();
        releaseStart = null;
      },
      view,
      stats,
    },
  };

  // ?start=held keeps the program from running until the test says so, with
  // the page's own first screen showing and keys queued.
  let releaseStart = null;
  const preRun = [() => performance.mark('vx-program-loaded')];
  if (params.get('start') === 'held') {
    preRun.push(() => {
      addRunDependency('vx-held');
      releaseStart = () => removeRunDependency('vx-held');
    });
  }

  window.Module = {
    vxHost: host.program,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stats.errors.push('aborted: ' + what),
    preRun,
  };

  input.focus();

  // The program (voltamperix.js, fetched from the start) runs once the
  // browser has shown the first screen: compiling it takes longer than a
  // frame, and would hold that screen back.
  let programAdded = false;
  function addProgram() {
    if (programAdded) return;
    programAdded = true;
    const script = document.createElement('script');
    script.src = document.getElementById('program').href;
    document.head.appendChild(script);
  }
  requestAnimationFrame(() => setTimeout(addProgram, 0));
  setTimeout(addProgram, 250); // a tab in the background draws no frames
})();
