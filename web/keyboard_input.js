// SPDX-License-Identifier: MIT
// The page's own text field under the screen: where the keys, the pasted text
// and the text of touch keyboards and input methods go, which of the page's
// key events the field and the page's controls claim, and the on-screen
// keys' repeat. page.js calls `VxKeyboardInput.attach` with the ways into
// the program's key queue, and asks `claims(event)` of every key first.
'use strict';

window.VxKeyboardInput = (() => {
  // The PC keyboard's typematic rate as it starts: half a second before the
  // first repeat, then 10.9 keys a second.
  const REPEAT_DELAY_MS = 500;
  const REPEAT_EVERY_MS = 1000 / 10.9;
  // Cells narrower than this cannot be read while typing.
  const LEGIBLE_CELL_PX = 6;
  const COLUMNS = 80;
  const ROWS = 25;

  // The page's own controls, in the order Tab visits them.
  const CONTROLS = '#below input, #below button';

  // The field, once the page has attached it.
  let field = null;

  // A control clicked with the pointer does what it does, and the typing
  // goes on in the screen; one reached from the keyboard keeps the focus.
  document.addEventListener('click', (e) => {
    if (!field || e.detail === 0 || !e.target.closest) return;
    const control = e.target.closest(CONTROLS + ', #below label');
    if (control) setTimeout(() => field.focus({ preventScroll: true }), 0);
  });

  // The text a paste types: up to its first line break (a tab is the Tab
  // key). Found without splitting the rest, which may be long.
  function pastedLine(text) {
    const all = String(text || '');
    const end = all.search(/[\r\n]/);
    return end < 0 ? all : all.slice(0, end);
  }

  // What the field keeps of the text typed into it, for an autocorrection to
  // replace: enough for a word or two.
  const KEPT_TEXT = 64;

  // host: { area, screen, touchKeys, readerMode, typeKey(key, code, modifiers, time),
  //         typeText(text, time), cursorRow(), rows() } with rows() the
  //         screen's 25 rows as strings and readerMode the screen reader
  //         mode's checkbox.
  function attach(host) {
    field = document.createElement('textarea');
    field.id = 'keyboard-input';
    field.setAttribute('aria-label', 'Keys for the calculator');
    // What a reader says on arriving here: where the screen reader mode is.
    if (document.getElementById('reader-hint')) field.setAttribute('aria-describedby', 'reader-hint');
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    // Out of Tab's order: in the field Tab is the program's key, and Tab
    // past the last control comes back here (see `claims`).
    field.tabIndex = -1;
    // A tap on the screen must not raise a touch keyboard; the "Keyboard"
    // key asks for one.
    field.inputMode = 'none';
    host.area.appendChild(field);

    let keyboardWanted = false;
    let composing = false;

    function focusField() {
      if (document.activeElement !== field) field.focus({ preventScroll: true });
    }

    function clearField() {
      if (!composing) field.value = '';
    }

    // The field holds the text typed into it since the last key from
    // elsewhere, with the caret at its end, as the program's line has it.
    function keepTyped(value) {
      const chars = [...value];
      field.value = chars.slice(Math.max(0, chars.length - KEPT_TEXT)).join('');
      field.setSelectionRange(field.value.length, field.value.length);
    }

    // An autocorrection replaces a stretch of what was typed: the program's
    // line loses it with Backspace, from the end back to its start, and is
    // typed again with the replacement.
    function replaceTyped(e) {
      const value = field.value;
      let start = field.selectionStart;
      let end = field.selectionEnd;
      const ranges = e.getTargetRanges ? e.getTargetRanges() : [];
      if (ranges.length && ranges[0].startContainer === ranges[0].endContainer &&
          ranges[0].endOffset > ranges[0].startOffset && ranges[0].endOffset <= value.length) {
        start = ranges[0].startOffset;
        end = ranges[0].endOffset;
      }
      if (!(end > start)) {
        // No stretch given: the word before the caret.
        end = value.length;
        start = value.search(/\S*$/);
      }
      const data = e.data || (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
      const after = value.slice(end);
      for (let n = [...value.slice(start)].length; n > 0; n--) host.typeKey('Backspace', 'Backspace', 0, e.timeStamp);
      host.typeText(data + after, e.timeStamp);
      keepTyped(value.slice(0, start) + data + after);
    }

    // --- Paste ---------------------------------------------------------------

    document.addEventListener('paste', (e) => {
      if (e.target !== field && !host.area.contains(e.target) && e.target !== document.body &&
          e.target !== document.documentElement) {
        return;
      }
      e.preventDefault();
      const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      const line = pastedLine(text);
      if (line) host.typeText(line, e.timeStamp);
      clearField();
      fieldBackToCursor();
    }, true);

    // The context menu over the screen offers Paste when the field lies under
    // the pointer; a selection keeps the menu for its own copy.
    let pointerFieldTimer = null;
    function fieldUnderPointer(x, y) {
      const sel = window.getSelection && window.getSelection();
      if (sel && !sel.isCollapsed) return false;
      const box = host.area.getBoundingClientRect();
      moveField(x - box.left - 8, y - box.top - 8);
      field.classList.add('under-pointer');
      focusField();
      clearTimeout(pointerFieldTimer);
      pointerFieldTimer = setTimeout(fieldBackToCursor, 5000);
      return true;
    }
    function fieldBackToCursor() {
      clearTimeout(pointerFieldTimer);
      field.classList.remove('under-pointer');
      placedAt = '';
      placeAtCursor();
    }
    // The press itself would take the focus from the field to the page.
    host.area.addEventListener('mousedown', (e) => {
      if (e.button === 2 && fieldUnderPointer(e.clientX, e.clientY)) e.preventDefault();
    }, true);
    // A long press on a blank of the screen: the field goes under the finger
    // before the browser's own long press (about half a second) looks for a
    // target, and the browser offers Paste. On text the press is left to the
    // browser, which selects it.
    function blankAt(x, y) {
      const box = host.screen.getBoundingClientRect();
      const row = Math.floor(((y - box.top) * ROWS) / box.height);
      const column = Math.floor(((x - box.left) * COLUMNS) / box.width);
      if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS) return true;
      const text = [...host.rows()[row]];
      return text[column] === ' ';
    }
    let pressTimer = null;
    host.area.addEventListener('touchstart', (e) => {
      clearTimeout(pressTimer);
      if (e.touches.length !== 1) return;
      const t = e.touches[0];
      if (!blankAt(t.clientX, t.clientY)) return;
      pressTimer = setTimeout(() => fieldUnderPointer(t.clientX, t.clientY), 350);
    }, { passive: true });
    for (const type of ['touchend', 'touchmove', 'touchcancel']) {
      host.area.addEventListener(type, () => clearTimeout(pressTimer), { passive: true });
    }

    // --- Touch keyboards and input methods ------------------------------------

    field.addEventListener('compositionstart', () => { composing = true; });
    field.addEventListener('compositionend', (e) => {
      composing = false;
      // Only the committed text is typed, once: the steps before it are the
      // input method's. The field keeps it, as a touch keyboard's
      // autocorrection may replace it later.
      if (e.data) host.typeText(e.data, e.timeStamp);
      keepTyped(field.value);
    });
    field.addEventListener('beforeinput', (e) => {
      if (e.isComposing || composing) return;
      switch (e.inputType) {
        case 'insertText':
          e.preventDefault();
          if (e.data) host.typeText(e.data, e.timeStamp);
          keepTyped(field.value + (e.data || ''));
          break;
        case 'insertReplacementText':
          e.preventDefault();
          replaceTyped(e);
          break;
        case 'deleteContentBackward':
          e.preventDefault();
          host.typeKey('Backspace', 'Backspace', 0, e.timeStamp);
          keepTyped([...field.value].slice(0, -1).join(''));
          break;
        case 'deleteContentForward':
          e.preventDefault();
          host.typeKey('Delete', 'Delete', 0, e.timeStamp);
          break;
        case 'insertLineBreak':
        case 'insertParagraph':
          e.preventDefault();
          host.typeKey('Enter', 'Enter', 0, e.timeStamp);
          field.value = '';
          break;
        case 'insertFromPaste':
        case 'insertFromDrop':
          break; // the paste event types it
        default:
          if (e.cancelable && !/Composition/.test(e.inputType)) e.preventDefault();
      }
    });
    // Whatever an input method left behind once it is done is what it typed.
    field.addEventListener('input', (e) => {
      if (!e.isComposing && !composing) keepTyped(field.value);
    });

    // The field follows the cursor, so that an input method's window opens
    // beside it.
    // After each frame, so it reads the screen's place from the sizes set on
    // it rather than from the layout, which would then be worked out anew
    // before the frame could go to the browser.
    let placedAt = '';
    function placeAtCursor() {
      if (field.classList.contains('under-pointer')) return;
      const row = Math.max(1, host.cursorRow());
      const style = host.screen.style;
      let left = parseFloat(style.left);
      let top = parseFloat(style.top);
      let height = parseFloat(style.height);
      if (!(height > 0) || !Number.isFinite(left) || !Number.isFinite(top)) {
        const screenBox = host.screen.getBoundingClientRect();
        const box = host.area.getBoundingClientRect();
        if (screenBox.height === 0) return;
        left = screenBox.left - box.left;
        top = screenBox.top - box.top;
        height = screenBox.height;
      }
      const y = top + ((row - 1) * height) / ROWS;
      const place = `${left} ${y}`;
      if (place === placedAt) return;
      placedAt = place;
      moveField(left, y);
    }
    // Moved by a transform from the corner its style sheet gives it: one
    // engine keeps a field's old `left` and `top` once its pointer events
    // change, and a transform is cheaper to change anyway.
    function moveField(x, y) {
      field.style.transform = `translate(${x}px, ${y}px)`;
    }

    // --- The device's keyboard ---------------------------------------------------

    // The tallest the window has been at this width: a touch keyboard shows as
    // a window that got shorter.
    let fullHeight = { width: 0, height: 0 };
    function keyboardUp() {
      const width = window.innerWidth;
      const height = window.visualViewport ? window.visualViewport.height : window.innerHeight;
      if (width !== fullHeight.width) fullHeight = { width, height };
      else if (height > fullHeight.height) fullHeight.height = height;
      return keyboardWanted && document.activeElement === field && height < fullHeight.height * 0.8;
    }

    // With the keyboard up the screen keeps cells wide enough to read, as far
    // as the window's width allows, and the page scrolls to the cursor's row.
    let legible = false;
    function keepLegible() {
      const up = keyboardUp();
      if (up !== legible) {
        legible = up;
        const aspect = host.screen.offsetHeight ? host.screen.offsetWidth / host.screen.offsetHeight : 1.6;
        const width = Math.min(LEGIBLE_CELL_PX * COLUMNS, host.area.clientWidth);
        host.area.style.minHeight = up ? `${Math.ceil(width / aspect)}px` : '';
        document.documentElement.classList.toggle('keyboard-up', up);
        // The page fits the screen to its area when the window changes.
        window.dispatchEvent(new Event('resize'));
      }
      if (up) requestAnimationFrame(showCursorRow);
    }

    function showCursorRow() {
      const box = host.screen.getBoundingClientRect();
      const top = box.top + ((host.cursorRow() - 1) * box.height) / ROWS;
      const bottom = top + box.height / ROWS;
      const view = window.visualViewport;
      const viewTop = view ? view.offsetTop : 0;
      const viewHeight = view ? view.height : window.innerHeight;
      if (top < viewTop) window.scrollBy(0, top - viewTop);
      else if (bottom > viewTop + viewHeight) window.scrollBy(0, bottom - viewTop - viewHeight);
    }

    keyboardUp(); // the window's height before any keyboard
    if (window.visualViewport) window.visualViewport.addEventListener('resize', keepLegible);
    window.addEventListener('resize', (e) => {
      if (e.isTrusted) keepLegible();
    });
    // The keyboard is wanted no more once the field has lost the focus for
    // good, not while the focus passes through another element and back.
    field.addEventListener('blur', () => {
      setTimeout(() => {
        if (document.activeElement === field) return;
        keyboardWanted = false;
        field.inputMode = 'none';
        keepLegible();
      }, 0);
    });

    function raiseKeyboard() {
      keyboardWanted = true;
      field.inputMode = 'text';
      // A field that already has the focus raises the keyboard only when it
      // takes the focus again.
      if (document.activeElement === field) field.blur();
      field.focus({ preventScroll: true });
    }

    // A tap on the screen while the touch keyboard is up, to read it, keeps
    // the keyboard up: the focus stays in the field.
    let lastPointer = '';
    host.area.addEventListener('pointerdown', (e) => { lastPointer = e.pointerType; }, true);
    host.area.addEventListener('mousedown', (e) => {
      if (lastPointer === 'touch' && keyboardWanted && document.activeElement === field && e.button === 0) {
        e.preventDefault();
      }
    });

    // A click on the screen (not the end of a selection) gives the keys to it.
    host.area.addEventListener('click', () => {
      const sel = window.getSelection && window.getSelection();
      if (sel && !sel.isCollapsed) return;
      focusField();
    });

    // --- The on-screen keys --------------------------------------------------------

    let repeat = null;
    function stopRepeat() {
      if (!repeat) return;
      clearTimeout(repeat.timer);
      repeat = null;
    }
    host.touchKeys.addEventListener('pointerdown', (e) => {
      const button = e.target.closest('button');
      if (!button) return;
      e.preventDefault(); // the focus stays where the typing goes
      const key = button.dataset.key;
      if (key === 'Keyboard') {
        raiseKeyboard();
        return;
      }
      stopRepeat();
      host.typeKey(key, key, 0, performance.now());
      if (button.setPointerCapture) {
        try {
          button.setPointerCapture(e.pointerId);
        } catch (err) {
          // a pointer the browser no longer tracks: no repeat
        }
      }
      const again = () => {
        host.typeKey(key, key, 0, performance.now());
        repeat.timer = setTimeout(again, REPEAT_EVERY_MS);
      };
      repeat = { pointer: e.pointerId, timer: setTimeout(again, REPEAT_DELAY_MS) };
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      host.touchKeys.addEventListener(type, (e) => {
        if (repeat && repeat.pointer === e.pointerId) stopRepeat();
      });
    }
    // A long press on a key must not open the browser's menu.
    host.touchKeys.addEventListener('contextmenu', (e) => e.preventDefault());

    // --- Keys the field and the controls claim ------------------------------------

    function visibleControls() {
      return [...document.querySelectorAll(CONTROLS)].filter((c) => c.offsetParent !== null);
    }

    // Whether the page's key event is the field's or a control's rather than
    // the program's: a paste (the browser gives the clipboard only to a paste
    // it performs itself, into an editable element with the focus), a dead
    // key (its composition starts in the field), Ctrl+F6 between the screen
    // and the controls, every key typed on a control, and Tab from outside
    // the screen. Tab past the last control (or Shift+Tab before the first)
    // comes back to the screen.
    function claims(e) {
      const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
      const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
      const ctrlV = key === 'v' && e.ctrlKey && !e.altKey && !e.shiftKey;
      const shiftIns = key === 'Insert' && e.shiftKey && !e.ctrlKey && !e.altKey;
      if (ctrlV || shiftIns || e.key === 'Dead') {
        focusField();
        return true;
      }
      const target = document.activeElement;
      const onControl = !!target && target !== field && !!target.matches && target.matches(CONTROLS);
      if (key === 'F6' && e.ctrlKey && !e.altKey && !e.shiftKey) {
        e.preventDefault();
        if (onControl) {
          focusField();
        } else {
          const mode = host.readerMode && host.readerMode.offsetParent !== null ? host.readerMode : visibleControls()[0];
          if (mode) mode.focus();
        }
        return true;
      }
      if (onControl) {
        if (key === 'Tab' && plain) {
          const controls = visibleControls();
          if (target === (e.shiftKey ? controls[0] : controls[controls.length - 1])) {
            e.preventDefault();
            focusField();
          }
        }
        return true;
      }
      const outside = !target || target === document.body || target === document.documentElement;
      return outside && plain && key === 'Tab';
    }

    return {
      field,
      focus: focusField,
      claims,
      // A key from the keyboard itself: what the field kept is no longer
      // what the program's line ends with.
      keyTyped() {
        if (!composing && field.value) field.value = '';
      },
      // After each frame: the field and the page follow the cursor.
      frame() {
        placeAtCursor();
        if (legible) requestAnimationFrame(showCursorRow);
      },
    };
  }

  return { attach, pastedLine };
})();
