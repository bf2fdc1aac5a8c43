// SPDX-License-Identifier: MIT
// The program's host in the page: its key queue, its clock (the PC timer's
// ticks), its waits, the bell, the end and the restart, all reached by the
// program (voltamperix.js) through `Module.vxHost`. page.js makes one with
// `VxProgramHost.create` and hands it the keys it has decided are the
// program's.
'use strict';

window.VxProgramHost = (() => {
  // The PC timer: 1193182 Hz divided by 65536, in milliseconds a tick.
  const TICK_MS = (65536 / 1193182) * 1000;
  const ENDINGS = ['normally', 'after an error report', 'after a break report'];

  // What a queued event is to the program's device: a key pressed, a
  // modifier released, a key the page kept for itself (it still makes a held
  // modifier part of a chord), the page losing the focus. The device reads
  // the kind from the bits above the modifier flags.
  const EVENT = { press: 0, release: 1, kept: 2, focusLost: 3 };
  const KIND_SHIFT = 8;

  // options: { manualClock, restartLine, frame(bytes) }: the page's own clock
  // stopped (ticks come from `tick`), the "Start again" line, and what draws
  // a frame.
  function create(options) {
    const { manualClock } = options;
    const queue = [];
    let keyWaiter = null;
    let restartWaiter = null;
    let holding = false;
    let manualTicks = 0;
    let ended = null;
    let bells = 0; // the program's bells
    let rings = 0; // the bells sounded
    let pasteTaken = false; // since the program last waited for a key
    let pasteRang = false;
    let pasteCut = false; // a paste cut to what a line can take was taken whole
    const idleWaiters = [];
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

    function push(entry) {
      queue.push(entry);
      if (!holding) wakeKeyWaiter(1);
    }

    // A pasted line waits in the queue as one entry and gives its characters
    // one at a time.
    function nextOfPaste(paste) {
      const point = paste.text.codePointAt(paste.at);
      const ch = String.fromCodePoint(point);
      paste.at += ch.length;
      if (paste.at >= paste.text.length) {
        queue.shift();
        if (paste.cut) pasteCut = true;
      }
      pasteTaken = true;
      return ch === '\t' ? { key: 'Tab', code: 'Tab', modifiers: 0, kind: EVENT.press } :
        { key: ch, code: '', modifiers: 0, kind: EVENT.press };
    }

    function takeKey() {
      const head = queue[0];
      if (!head) return null;
      if (head.paste) return nextOfPaste(head);
      queue.shift();
      return head;
    }

    function takeKeyPacked() {
      const event = takeKey();
      if (!event) return null;
      return { key: event.key, code: event.code, flags: event.modifiers | (event.kind << KIND_SHIFT) };
    }

    function waitKey(deadline) {
      // A paste cut short that the program took whole without a bell (at the
      // menu, say) still rings, once.
      if (pasteCut && !pasteRang) {
        rings++;
        sound();
      }
      pasteCut = false;
      pasteTaken = false;
      pasteRang = false;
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

    // --- The bell ------------------------------------------------------------

    // One tone, made at the first bell and kept: each bell opens its gain
    // for the length of the PC's beep. The context runs only while a bell
    // sounds: a running one costs time even when silent.
    const BELL_SECONDS = 0.15;
    let audio = null; // made at the first key: browsers allow sound only then
    let tone = null;
    let quiet = null;
    function wakeAudio() {
      if (audio !== null) return;
      try {
        audio = new AudioContext();
        audio.suspend();
      } catch (e) {
        audio = false;
      }
    }
    function sound() {
      if (!audio) return;
      if (tone === null) {
        const oscillator = audio.createOscillator();
        const gain = audio.createGain();
        oscillator.type = 'square';
        oscillator.frequency.value = 800;
        gain.gain.value = 0;
        oscillator.connect(gain).connect(audio.destination);
        oscillator.start();
        tone = gain.gain;
      }
      const t = audio.currentTime;
      tone.cancelScheduledValues(0);
      tone.setValueAtTime(0.05, t);
      tone.setValueAtTime(0, t + BELL_SECONDS);
      if (audio.state !== 'running') audio.resume().catch(() => {});
      clearTimeout(quiet);
      quiet = setTimeout(() => audio.suspend().catch(() => {}), BELL_SECONDS * 1000 + 50);
    }

    // The bells that answer a paste (its characters refused, the line full)
    // sound once, until the program waits for a key again.
    function bell() {
      bells++;
      if (pasteTaken) {
        if (pasteRang) return;
        pasteRang = true;
      }
      rings++;
      sound();
    }

    // --- The end and the restart ----------------------------------------------

    function waitRestart(ending, status) {
      ended = { ending: ENDINGS[ending] || String(ending), status };
      // Keys left from the end's own wait (the rest of a paste, say) were
      // typed to the program that has ended.
      queue.length = 0;
      options.restartLine.hidden = false;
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
      options.restartLine.hidden = true;
      queue.length = 0;
      r();
    }

    // --- What the page hands over -------------------------------------------

    // A key event the page has given to the program. `bare`: Shift, Ctrl or
    // Alt alone, which restarts nothing.
    function keyDown(key, code, modifiers, bare) {
      wakeAudio();
      if (restartWaiter) {
        if (!bare) restart();
        return;
      }
      push({ key, code, modifiers, kind: EVENT.press });
    }

    function modifierUp(key, modifiers) {
      if (!restartWaiter) push({ key, code: '', modifiers, kind: EVENT.release });
    }

    // A key the page kept for itself (a copy, a paste, its own controls'
    // keys, the browser's): it is no press, but a modifier held with it was
    // part of a chord.
    function keptKey() {
      if (!restartWaiter) push({ key: '', code: '', modifiers: 0, kind: EVENT.kept });
    }

    function focusLost() {
      if (!restartWaiter) push({ key: '', code: '', modifiers: 0, kind: EVENT.focusLost });
    }

    // Text typed as keys: a paste, an input method's commit, a touch
    // keyboard's letters. No line takes more than its 255 characters, and
    // one more is refused with the bell: the rest of a longer text would only
    // ring, and is dropped here.
    const LONGEST_TEXT = 256;
    function typeText(text) {
      wakeAudio();
      if (restartWaiter) {
        restart();
        return;
      }
      const kept = text.length > LONGEST_TEXT ? Array.from(text.slice(0, 2 * LONGEST_TEXT)).slice(0, LONGEST_TEXT).join('') : text;
      if (kept) push({ paste: true, text: kept, at: 0, cut: kept.length < text.length });
    }

    // --- Waiting for the page to settle (for scripts) -----------------------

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

    const host = {
      keyDown,
      modifierUp,
      keptKey,
      focusLost,
      typeText,
      restart,
      state,
      bells: () => bells,
      rings: () => rings,
      ended: () => restartWaiter !== null,
      settled: () => new Promise((resolve) => {
        if (idle()) resolve();
        else idleWaiters.push(resolve);
      }),
      tick(count) {
        if (!manualClock) throw new Error('the page runs on its own clock (open it with ?clock=manual)');
        manualTicks += count;
        if (keyWaiter && keyWaiter.deadline >= 0 && manualTicks >= keyWaiter.deadline) wakeKeyWaiter(0);
      },
      hold(on) {
        holding = on;
        if (!on && queue.length) wakeKeyWaiter(1);
      },
      // What voltamperix.js calls.
      program: { frame: options.frame, takeKey: takeKeyPacked, waitKey, now, pause, bell, waitRestart },
    };
    return host;
  }

  return { create };
})();
