// The page around the calculator: the screen view that paints its 80 by 25
// cells (screen_view.js), the keyboard (with keyboard_input.js), the screen
// reader mode (reader.js), the bell, the timer and the restart, and
// `voltamperix.screen()` for scripts. The program itself (voltamperix.js)
// reaches all of it through `Module.vxHost`.
'use strict';

(() => {
  performance.mark('vx-page-script');
  const COLUMNS = 80;
  const ROWS = 25;
  // The PC timer: 1193182 Hz divided by 65536, in milliseconds a tick.
  const TICK_MS = (65536 / 1193182) * 1000;
  const ENDINGS = ['normally', 'after an error report', 'after a break report'];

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
    bells: 0,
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
  const idleWaiters = [];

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
    return { rows: view.rows(), colours: view.colours(), cursor: view.cursor(), bells: stats.bells };
  }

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

  // Ctrl+C, Ctrl+Shift+C and Ctrl+Insert copy a selection of the screen's
  // text rather than reach the program.
  function copiesSelection(e) {
    if (!e.ctrlKey || e.altKey) return false;
    if (e.key !== 'Insert' && e.code !== 'KeyC' && e.key.toLowerCase() !== 'c') return false;
    return view.selectedText(document.getSelection()) !== null;
  }

  function onKeyDown(e) {
    if (copiesSelection(e)) {
      e.preventDefault();
      e.stopPropagation();
      document.execCommand('copy');
      return;
    }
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

  // The screen reader mode reads the screen by rows from a list of its own;
  // the text layer stays hidden from readers, which would read it cell by
  // cell.
  const reader = VxReader.attach({
    checkbox: document.getElementById('reader'),
    rows: () => view.rows(),
  });

  // --- Waiting for the page to settle (for scripts) -------------------------

  function idle() {
    return (keyWaiter !== null || restartWaiter !== null) && queue.length === 0;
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
    vxHost: { frame, takeKey: () => queue.shift() || null, waitKey, now, pause, bell, waitRestart },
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
