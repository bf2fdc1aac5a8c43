// SPDX-License-Identifier: MIT
// The page's input beyond key events, its screen reader mode and its offline
// app, in headless Chromium, each screen compared with what the replay tool
// prints for the keys a person would have typed. Usage:
//   node tests/web/input_cases.mjs --replay build/voltamperix-replay --page build-web/index.html
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { parseKeyScript, parseReport } from './key_script.mjs';
import { againIfLost, ENGINE, launch, needs, orSkip, PageRun, option, report as reportCase, Unsupported } from './page_driver.mjs';
import { decodePng } from './screen_pixels.mjs';

const REPLAY = option('replay', 'build/voltamperix-replay');
const PAGE = option('page', 'build-web/index.html');
const ONLY = option('only', '');

// What differs between the page and the replay of `script` (rows, cursor,
// bells), with `extraBells` more bells on the page.
async function differences(run, script, extraBells = 0) {
  const expected = parseReport(execFileSync(REPLAY, [], { input: script, encoding: 'utf8' }));
  const screen = await run.screen();
  const out = [];
  for (let r = 0; r < 25; r++) {
    if (screen.rows[r] !== expected.rows[r]) {
      out.push(`row ${r + 1}:\n  page   |${screen.rows[r]}|\n  replay |${expected.rows[r]}|  (${script})`);
    }
  }
  const column = Math.min(expected.cursor.column, 80);
  if (screen.cursor.row !== expected.cursor.row || screen.cursor.column !== column) {
    out.push(`cursor: page ${JSON.stringify(screen.cursor)}, replay ${JSON.stringify(expected.cursor)} (${script})`);
  }
  if (screen.bells !== expected.bells + extraBells) {
    out.push(`bells: page ${screen.bells}, replay ${expected.bells} + ${extraBells} (${script})`);
  }
  if (run.errors.length) out.push(`script errors: ${run.errors.join('; ')}`);
  return out;
}

const field = (run) => run.page.locator('#keyboard-input');

async function reopen(run, query) {
  await run.page.goto(run.page.url().replace(/\?.*$/, query));
  await run.page.waitForFunction(() => window.voltamperix !== undefined);
  await run.settled();
}

// A paste event with this text, as the browser sends it to the field.
// An engine that keeps a script's paste from its data says so.
async function pasteEvent(run, text) {
  const carried = await run.page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    if (event.clipboardData?.getData('text/plain') !== t) return false;
    document.getElementById('keyboard-input').dispatchEvent(event);
    return true;
  }, text);
  if (!carried) throw new Unsupported('a paste event a script makes carries no text');
}

// How many pixels of a cell's top and bottom quarter differ from the blue
// behind the option screens, from a picture of the cell.
async function cellInk(run, row, column) {
  const box = await run.page.locator('#screen').boundingBox();
  const w = box.width / 80;
  const h = box.height / 25;
  const shot = await run.page.screenshot({ clip: { x: box.x + (column - 1) * w + 1, y: box.y + (row - 1) * h + 1, width: w - 2, height: h - 2 } });
  const { width, height, pixels } = decodePng(shot);
  const ink = { top: 0, bottom: 0 };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = pixels[y * width + x];
      const far = (p >> 16) + (p >> 8 & 255) + Math.abs((p & 255) - 0xaa) > 90;
      if (far && y < height / 4) ink.top++;
      if (far && y >= (3 * height) / 4) ink.bottom++;
    }
  }
  return ink;
}

const cases = {
  // Ctrl+V and Shift+Insert type the clipboard's first line; Ctrl+Shift+V
  // still gives the program Ctrl+V's code.
  async paste_keys_type_the_clipboard(run) {
    await run.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await run.page.evaluate(() => navigator.clipboard.writeText('470\r\nnot this line'));
    await run.play(parseKeyScript('b'));
    await run.press('Control+v');
    await run.settled();
    const problems = await differences(run, 'b470');
    await run.press('Enter');
    await run.settled();
    await run.page.evaluate(() => navigator.clipboard.writeText('12'));
    await run.press('Shift+Insert');
    await run.settled();
    problems.push(...await differences(run, 'b470<Enter>12'));
    await run.press('Control+Shift+V');
    await run.settled();
    problems.push(...await differences(run, 'b470<Enter>12<C-v>'));
    return problems;
  },

  // A paste event (the context menu's Paste, a long press's): the first line
  // typed; a character the code page lacks rings the bell as typed.
  async paste_event_types_its_first_line(run) {
    await run.play(parseKeyScript('b'));
    await pasteEvent(run, '470\nrest');
    await run.settled();
    const problems = await differences(run, 'b470');
    await pasteEvent(run, '1€5');
    await run.settled();
    problems.push(...await differences(run, 'b47015', 1));
    return problems;
  },

  // A right click on the screen puts the field under the pointer, so that
  // the browser's menu offers Paste; a paste puts it back.
  async context_menu_offers_the_field(run) {
    const box = await run.page.locator('#screen').boundingBox();
    await run.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
    const under = await run.page.evaluate(() => {
      const f = document.getElementById('keyboard-input');
      const b = f.getBoundingClientRect();
      return { on: f.classList.contains('under-pointer'), x: b.left, y: b.top, focused: document.activeElement === f };
    });
    const problems = [];
    if (!under.on || !under.focused) problems.push(`the field is not under the pointer: ${JSON.stringify(under)}`);
    if (Math.abs(under.x - (box.x + box.width / 2 - 8)) > 2 || Math.abs(under.y - (box.y + box.height / 2 - 8)) > 2) {
      problems.push(`the field at ${under.x},${under.y}, the click at ${box.x + box.width / 2},${box.y + box.height / 2}`);
    }
    problems.push(...await orSkip('input/context_menu_offers_the_field, the paste', async () => {
      await pasteEvent(run, 'b');
      await run.settled();
      const after = await differences(run, 'b');
      if (await field(run).evaluate((f) => f.classList.contains('under-pointer'))) after.push('still under the pointer after the paste');
      return after;
    }));
    return problems;
  },

  // An input method's composition types its committed text once, its steps
  // not at all; at the menu too, where each step would pick an option.
  async composition_types_once(run) {
    const cdp = await run.page.context().newCDPSession(run.page);
    const compose = async (steps) => {
      for (const text of steps) {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      }
      await cdp.send('Input.insertText', { text: steps[steps.length - 1] });
      await run.settled();
    };
    await compose(['b']);
    let problems = await differences(run, 'b');
    if (problems.length) return problems;
    await compose(['4', '47', '470', '4700']);
    problems = await differences(run, 'b4700');
    // Text from a touch keyboard that does not compose.
    await cdp.send('Input.insertText', { text: '1' });
    await run.settled();
    problems.push(...await differences(run, 'b47001'));
    return problems;
  },

  // A dead key and the letter after it arrive as a composition: the dead key
  // is left to the browser (its composition starts from it), types nothing,
  // and the composed letter is typed once.
  async dead_key_composes(run) {
    // Ahead of the page's listeners, to look at the event once they are done.
    await run.page.addInitScript(() => window.addEventListener('keydown', (e) => {
      if (e.key === 'Dead') setTimeout(() => { window.deadKeyTaken = e.defaultPrevented; });
    }, true));
    await reopen(run, '?clock=manual');
    await run.play(parseKeyScript('b'));
    const cdp = await run.page.context().newCDPSession(run.page);
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Dead', code: 'Equal', windowsVirtualKeyCode: 187 });
    await cdp.send('Input.imeSetComposition', { text: '´', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: 'Equal', windowsVirtualKeyCode: 187 });
    await cdp.send('Input.insertText', { text: 'é' });
    await run.settled();
    const problems = await differences(run, 'bé');
    if (await run.page.evaluate(() => window.deadKeyTaken !== false)) problems.push('the page took the dead key from the browser');
    return problems;
  },

  // A touch keyboard's Backspace and Delete arrive as edits of the field.
  async edits_of_the_field_are_keys(run) {
    await run.play(parseKeyScript('b4700'));
    const edit = (inputType) => field(run).evaluate((f, type) => f.dispatchEvent(
      new InputEvent('beforeinput', { inputType: type, bubbles: true, cancelable: true })), inputType);
    await edit('deleteContentBackward');
    await run.settled();
    const problems = await differences(run, 'b4700<BS>');
    await run.press('Home');
    await run.settled();
    await edit('deleteContentForward');
    await run.settled();
    problems.push(...await differences(run, 'b4700<BS><Home><Del>'));
    await edit('insertLineBreak');
    await run.settled();
    problems.push(...await differences(run, 'b4700<BS><Home><Del><Enter>'));
    return problems;
  },

  // The on-screen keys: a held key repeats at the typematic rate (half a
  // second, then about 11 a second); a tap on the screen leaves the touch
  // keyboard down, the Keyboard key raises it.
  async on_screen_keys_repeat(run) {
    await reopen(run, '?clock=manual&keys=touch');
    await run.play(parseKeyScript('k123456789'));
    const button = await run.page.locator('#touch-keys button[data-key="Backspace"]').boundingBox();
    await run.page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
    await run.page.mouse.down();
    await run.page.waitForTimeout(1000);
    await run.page.mouse.up();
    await run.page.waitForTimeout(300); // no more after the release
    await run.settled();
    const row = (await run.screen()).rows[(await run.screen()).cursor.row - 1];
    const left = /(\d*)\s*$/.exec(row)[1].length;
    const deleted = 9 - left;
    const problems = [];
    // One at the press, then one at 500 ms and every 92 ms: 6 in a second.
    if (deleted < 4 || deleted > 8) problems.push(`a second's hold deleted ${deleted} characters`);
    problems.push(...await differences(run, `k${'123456789'.slice(0, left)}`));

    const box = await run.page.locator('#screen').boundingBox();
    await run.page.mouse.click(box.x + 20, box.y + 20);
    const tapped = await field(run).evaluate((f) => ({ mode: f.inputMode, focused: document.activeElement === f }));
    if (tapped.mode !== 'none' || !tapped.focused) problems.push(`after a tap on the screen: ${JSON.stringify(tapped)}`);
    await run.page.click('#touch-keys button[data-key="Keyboard"]');
    const raised = await field(run).evaluate((f) => ({ mode: f.inputMode, focused: document.activeElement === f }));
    if (raised.mode !== 'text' || !raised.focused) problems.push(`after the Keyboard key: ${JSON.stringify(raised)}`);
    return problems;
  },

  // With the touch keyboard up (the window much shorter), cells stay 6 px
  // wide where the width allows and the cursor's row stays in view.
  async keyboard_up_keeps_the_screen_legible(run) {
    await run.page.setViewportSize({ width: 900, height: 420 });
    await reopen(run, '?clock=manual&keys=touch');
    await run.play(parseKeyScript('m1000<Enter>'));
    await run.page.click('#touch-keys button[data-key="Keyboard"]');
    await run.page.setViewportSize({ width: 900, height: 160 });
    await run.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const seen = await run.page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      const row = voltamperix.screen().cursor.row;
      return { width: b.width, top: b.top + ((row - 1) * b.height) / 25, bottom: b.top + (row * b.height) / 25, height: innerHeight };
    });
    const problems = [];
    if (seen.width < 6 * 80) problems.push(`the screen is ${seen.width} px wide with the keyboard up`);
    if (seen.top < 0 || seen.bottom > seen.height) problems.push(`the cursor's row is out of view: ${JSON.stringify(seen)}`);
    problems.push(...await differences(run, 'm1000<Enter>'));
    return problems;
  },

  // The live region holds the rows the last key changed, blanks as on the
  // screen; the list holds every row; the mode is kept for the next visit.
  async screen_reader_announces_changed_rows(run) {
    await run.page.check('#reader');
    // A control clicked hands the typing back to the screen's field.
    await run.page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keyboard-input');
    await run.play(parseKeyScript('m1000<Enter>4700<Enter>'));
    const problems = await differences(run, 'm1000<Enter>4700<Enter>');
    const rows = (await run.screen()).rows;
    const result = rows.find((r) => r.startsWith('All frequencies')).trimEnd();
    const live = await run.page.locator('#reader-live').textContent();
    if (!live.split('\n').includes(result)) problems.push(`the live region holds ${JSON.stringify(live)}, not ${JSON.stringify(result)}`);
    // The circuit's drawing is left out: its frame glyphs are blanks.
    const listed = await run.page.locator('#reader-rows li').allTextContents();
    rows.forEach((r, i) => {
      const words = r.replace(/[\u2500-\u259f]/g, ' ').trimEnd() || ' ';
      if (words !== listed[i]) problems.push(`list row ${i + 1}: ${JSON.stringify(listed[i])}, not ${JSON.stringify(words)}`);
    });
    await run.page.reload();
    await run.page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    if (!(await run.page.isChecked('#reader'))) problems.push('the mode was not kept for the next visit');
    return problems;
  },

  // What a key changed: at a prompt the characters typed or deleted (the
  // same digit twice is still a change of the region), on a new screen its
  // rows without the frames' glyphs, and rows cleared (Esc from option Q's
  // result) as cleared. After a thousand keys the region holds one of them.
  async screen_reader_announces_what_a_key_changed(run) {
    await run.page.check('#reader');
    // A control clicked hands the typing back to the screen's field.
    await run.page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keyboard-input');
    const live = async () => (await run.page.locator('#reader-live').textContent()).replace(/\u00a0$/, '');
    const problems = [];
    const expect = async (keys, wanted, script) => {
      const before = await run.page.locator('#reader-live').textContent();
      await run.play(parseKeyScript(keys));
      const now = await run.page.locator('#reader-live').textContent();
      if (now.replace(/\u00a0$/, '') !== wanted) problems.push(`after ${keys}: ${JSON.stringify(now)}, not ${JSON.stringify(wanted)}`);
      else if (now === before) problems.push(`after ${keys}: the region did not change, so nothing is spoken`);
      problems.push(...await differences(run, script));
    };
    await run.play(parseKeyScript('b'));
    await expect('4', '4', 'b4');
    await expect('7', '7', 'b47');
    await expect('7', '7', 'b477');
    await expect('<BS>', 'deleted 7', 'b477<BS>');
    await expect('<Esc>', 'deleted 47', 'b477<BS><Esc>');
    for (let i = 0; i < 500; i++) {
      await run.press('7');
      await run.press('Backspace');
    }
    await run.settled();
    if ((await live()) !== 'deleted 7') problems.push(`after 1000 keys: ${JSON.stringify((await live()).slice(0, 200))}`);
    // Option Q's screen: its table's frames are not spoken; Esc from its
    // result clears the result's rows.
    await run.page.goto(run.page.url());
    await run.page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    await run.play(parseKeyScript('q'));
    const table = await live();
    if (/[\u2500-\u259f]/.test(table)) problems.push(`frame glyphs spoken: ${JSON.stringify(table)}`);
    if (!table.includes('POWER (watt)') || !table.includes('0 dB  = 1 x')) problems.push(`option Q's table announced as ${JSON.stringify(table)}`);
    await run.play(parseKeyScript('v6<Enter>'));
    if (!(await live()).includes('6  dB =  1.99  X')) problems.push(`option Q's result announced as ${JSON.stringify(await live())}`);
    await expect('<Esc>', 'Cleared', 'qv6<Enter><Esc>');
    const listed = (await run.page.locator('#reader-rows li').allTextContents()).join('\n');
    if (listed.includes('AMPLIFICATION')) problems.push('the cleared result is still in the list');
    return problems;
  },

  // With the focus outside the screen (on the page, on the checkbox) keys
  // reach the program and its cursor still shows: an underline under the
  // blank cell behind a prompt.
  async focus_outside_the_screen(run) {
    const problems = [];
    await run.play(parseKeyScript('b'));
    await run.page.evaluate(() => voltamperix.test.stillCursor());
    const options = await run.page.locator('#options').boundingBox();
    await run.page.mouse.click(options.x + 2, options.y + options.height / 2);
    await run.play(parseKeyScript('12'));
    problems.push(...await differences(run, 'b12'));
    await run.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const { cursor } = await run.screen();
    const ink = await cellInk(run, cursor.row, cursor.column);
    if (ink.top !== 0 || ink.bottom === 0) problems.push(`the cursor's cell with the focus on the page: ${JSON.stringify(ink)}`);
    return problems;
  },

  // The mode's checkbox from the keyboard: Ctrl+F6 leaves the screen for it
  // and comes back; Space toggles it; keys typed on it are its own, never
  // the program's (Esc there leaves the program at the menu); Tab past the
  // last control comes back to the screen, Tab from outside reaches the
  // checkbox, and a click goes to it.
  async reader_checkbox_from_the_keyboard(run) {
    const problems = [];
    const focused = () => run.page.evaluate(() => document.activeElement.id);
    await run.press('Control+F6');
    if ((await focused()) !== 'reader') problems.push('Ctrl+F6 did not reach the checkbox');
    await run.press(' ');
    await run.settled();
    if (!(await run.page.isChecked('#reader'))) problems.push('Space did not turn the mode on');
    for (const key of ['Escape', 'b', 'Enter', 'Control']) await run.press(key);
    await run.settled();
    if ((await run.state()).program !== 'waiting') problems.push(`keys on the checkbox reached the program: ${JSON.stringify(await run.state())}`);
    problems.push(...await differences(run, ''));
    await run.press('Control+F6');
    if ((await focused()) !== 'keyboard-input') problems.push(`Ctrl+F6 on the checkbox went to ${await focused()}, not the screen`);
    await run.play(parseKeyScript('b12'));
    problems.push(...await differences(run, 'b12'));
    // Tab through the controls and past the last.
    await run.press('Control+F6');
    const visible = await run.page.evaluate(() => [...document.querySelectorAll('#below input, #below button')].filter((c) => c.offsetParent !== null).length);
    for (let i = 0; i < visible; i++) await run.press('Tab');
    if ((await focused()) !== 'keyboard-input') problems.push(`Tab past the last control went to ${await focused()}`);
    await run.play(parseKeyScript('3'));
    problems.push(...await differences(run, 'b123'));
    // Outside the screen: a click on the page beside the checkbox.
    const options = await run.page.locator('#options').boundingBox();
    await run.page.mouse.click(options.x + 2, options.y + options.height / 2);
    if (await run.page.evaluate(() => document.activeElement !== document.body)) problems.push('the click beside the checkbox kept a focus');
    await run.press('Tab');
    if ((await focused()) !== 'reader') problems.push('Tab from outside the screen did not reach the checkbox');
    await run.press(' ');
    if (await run.page.isChecked('#reader')) problems.push('Space did not turn the mode off');
    await run.page.click('#reader');
    if (!(await run.page.isChecked('#reader'))) problems.push('a click did not go to the checkbox');
    await run.page.waitForFunction(() => document.activeElement.id === 'keyboard-input');
    await run.play(parseKeyScript('4'));
    problems.push(...await differences(run, 'b1234'));
    // The way to the mode is said where the keys go.
    const hint = await run.page.evaluate(() => {
      const id = document.getElementById('keyboard-input').getAttribute('aria-describedby');
      return id ? document.getElementById(id).textContent : '';
    });
    if (!hint.includes('Ctrl+F6')) problems.push(`the key field points nowhere to the mode: ${JSON.stringify(hint)}`);
    return problems;
  },

  // A paste longer than the line takes what fits and rings once, whatever
  // its length: 100 KB typed as the replay types 256 characters (the last
  // refused), one tone, and the program waits again at once for the next
  // key. A character the code page lacks rings once per paste and the rest
  // is typed.
  async long_paste_takes_what_fits_and_rings_once(run) {
    await run.play(parseKeyScript('b'));
    const digits = '1234567890'.repeat(10240);
    await pasteEvent(run, digits);
    await run.settled();
    const problems = await differences(run, `b${digits.slice(0, 256)}`);
    const rings = await run.page.evaluate(() => voltamperix.test.rings());
    if (rings !== 1) problems.push(`the paste sounded ${rings} bells`);
    await run.play(parseKeyScript('<Home><Del>'));
    problems.push(...await differences(run, `b${digits.slice(0, 256)}<Home><Del>`));
    await run.play(parseKeyScript('<Esc>'));
    await pasteEvent(run, '1\u20ac2\u20ac3');
    await run.settled();
    problems.push(...await differences(run, `b${digits.slice(0, 256)}<Home><Del><Esc>123`, 2));
    if ((await run.page.evaluate(() => voltamperix.test.rings())) !== 2) problems.push('two refused characters of one paste rang twice');
    // Into a result's wait and the menu after it, where no key is refused:
    // what is cut away still rings, once.
    await run.play(parseKeyScript('<Enter><Enter>'));
    const before = await run.page.evaluate(() => voltamperix.test.rings());
    await pasteEvent(run, `a${digits}`);
    await run.settled();
    problems.push(...await differences(run, `b${digits.slice(0, 256)}<Home><Del><Esc>123<Enter><Enter>a${digits.slice(0, 255)}`, 2));
    const after = await run.page.evaluate(() => voltamperix.test.rings());
    if (after !== before + 1) problems.push(`a paste cut at the menu rang ${after - before} times`);
    return problems;
  },

  // Full-width forms (an East Asian input method's digits and letters) type
  // as their ASCII characters, from a commit and from a paste.
  async full_width_forms_type_as_ascii(run) {
    await run.play(parseKeyScript('b'));
    // The composition's events as the field gets them, on every engine.
    await field(run).evaluate((f) => {
      f.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
      f.value += '\uff14\uff17\uff10\uff10';
      f.dispatchEvent(new CompositionEvent('compositionend', { data: '\uff14\uff17\uff10\uff10' }));
    });
    await run.settled();
    const problems = await differences(run, 'b4700');
    await run.play(parseKeyScript('<Enter>'));
    await pasteEvent(run, '\uff11\uff12\u3000\uff25\uff13');
    await run.settled();
    problems.push(...await differences(run, 'b4700<Enter>12 E3'));
    return problems;
  },

  // An autocorrection replaces what it names: the program's line loses the
  // word and gets the replacement, as if typed so.
  async replacement_text_replaces(run) {
    await run.play(parseKeyScript('b'));
    const input = (type, data, range) => field(run).evaluate((f, [t, d, r]) => {
      if (r) f.setSelectionRange(r[0], r[1]);
      f.dispatchEvent(new InputEvent('beforeinput', { inputType: t, data: d, bubbles: true, cancelable: true }));
    }, [type, data, range]);
    for (const ch of '1 47OO') await input('insertText', ch);
    await run.settled();
    let problems = await differences(run, 'b1 47OO');
    if (problems.length) return problems;
    // The word "47OO" (characters 2 to 6 of the field) becomes "4700".
    await input('insertReplacementText', '4700', [2, 6]);
    await run.settled();
    problems = await differences(run, 'b1 4700');
    // With no stretch named, the word before the caret.
    for (const ch of ' 5O') await input('insertText', ch);
    await input('insertReplacementText', '50');
    await run.settled();
    problems.push(...await differences(run, 'b1 4700 50'));
    return problems;
  },

  // A paste into the last wait (after a break report) ends the program with
  // its first key, the rest dropped, and the page settles at the end; the
  // next key starts the program again.
  async paste_into_the_last_wait(run) {
    await run.play(parseKeyScript('b<C-c>'));
    await pasteEvent(run, 'abc');
    await run.settled();
    const state = await run.state();
    const problems = [];
    if (state.program !== 'ended' || state.ending !== 'after a break report') problems.push(`after the paste: ${JSON.stringify(state)}`);
    problems.push(...await differences(run, 'b<C-c>a'));
    await run.press('b');
    await run.settled();
    if ((await run.state()).program !== 'waiting') problems.push('no restart after the paste');
    problems.push(...await differences(run, ''));
    return problems;
  },
};

// A long press on a touch screen: on a blank the field goes under the
// finger, so that the browser offers Paste; on text it stays away, and the
// browser selects the text. A tap leaves the touch keyboard as it was.
async function longPressCase(browser) {
  const problems = [];
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true });
  try {
    const run = await PageRun.openOn(await context.newPage(), PAGE);
    const { page } = run;
    const cdp = await context.newCDPSession(page);
    const box = await page.locator('#screen').boundingBox();
    const rows = (await run.screen()).rows;
    const cellCentre = (row, column) => ({ x: box.x + (column - 0.5) * box.width / 80, y: box.y + (row - 0.5) * box.height / 25 });
    const blankRow = rows.findIndex((r) => r.trim() === '') + 1;
    const textRow = rows.findIndex((r) => r.trim() !== '') + 1;
    const textColumn = [...rows[textRow - 1]].findIndex((c) => c !== ' ') + 1;
    for (const [what, at, under] of [['text', cellCentre(textRow, textColumn), false], ['a blank', cellCentre(blankRow, 40), true]]) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] });
      await page.waitForTimeout(450);
      const seen = await page.evaluate(() => {
        const f = document.getElementById('keyboard-input');
        const b = f.getBoundingClientRect();
        return { under: f.classList.contains('under-pointer'), x: b.left + b.width / 2, y: b.top + b.height / 2 };
      });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      if (seen.under !== under) problems.push(`a long press on ${what}: the field ${seen.under ? 'came' : 'did not come'} under the finger`);
      if (under && (Math.abs(seen.x - at.x) > 9 || Math.abs(seen.y - at.y) > 9)) problems.push(`the field at ${seen.x},${seen.y}, the finger at ${at.x},${at.y}`);
    }
    // A tap on the screen with the touch keyboard up leaves it up.
    await page.tap('#touch-keys button[data-key="Keyboard"]');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    const after = await page.evaluate(() => {
      const f = document.getElementById('keyboard-input');
      return { focused: document.activeElement === f, mode: f.inputMode };
    });
    if (!after.focused || after.mode !== 'text') problems.push(`after a tap with the keyboard up: ${JSON.stringify(after)}`);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'b');
      document.getElementById('keyboard-input').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await run.settled();
    problems.push(...await differences(run, 'b'));
  } finally {
    await context.close();
  }
  return problems;
}

// Served over http: the first visit leaves the page's files with its worker;
// with the network cut and the server gone, a reload still runs the
// calculator. No request fails, the icon included.
async function offlineCase(browser) {
  const folder = path.dirname(path.resolve(PAGE));
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((req, res) => {
    const file = path.join(folder, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/index.html?clock=manual`;
  const context = await browser.newContext({ viewport: { width: 1024, height: 720 } });
  const problems = [];
  try {
    const page = await context.newPage();
    const run = new PageRun(page);
    page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`); });
    page.on('requestfailed', (r) => problems.push(`failed: ${r.url()}`));
    await orSkip('input/offline_after_the_first_visit, every response\'s status', async () =>
      needs(['chromium'], 'the protocol reports no responses'));
    await page.goto(url);
    await page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    if (!(await page.evaluate(() => voltamperix.test.offline()))) problems.push('the page\'s files were not kept');
    const manifest = await page.evaluate(() => document.querySelector('link[rel="manifest"]')?.href || '');
    if (!manifest.endsWith('/manifest.webmanifest')) problems.push(`manifest link: ${manifest}`);
    if (run.requests.some((u) => u.endsWith('/favicon.ico'))) problems.push('asked for /favicon.ico');
    // What the browser makes of the manifest, and whether it would install
    // the page.
    problems.push(...await orSkip('input/offline_after_the_first_visit, the manifest as the browser reads it', async () => {
      const cdp = await context.newCDPSession(page);
      const app = await cdp.send('Page.getAppManifest');
      const out = app.errors.length ? [`manifest: ${JSON.stringify(app.errors)}`] : [];
      const install = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ installabilityErrors: [String(e)] }));
      // The test's browser context is off the record, where nothing installs.
      install.installabilityErrors = install.installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
      if (install.installabilityErrors.length) out.push(`not installable: ${JSON.stringify(install.installabilityErrors)}`);
      return out;
    }));
    if (problems.length) return problems;

    // Where the engine cannot cut the network, the server's end stands for it.
    await orSkip('input/offline_after_the_first_visit, the network cut', () => context.setOffline(true));
    await new Promise((resolve) => server.close(resolve));
    server.closeAllConnections?.();
    await page.reload();
    await page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    problems.push(...await differences(run, ''));
    await run.play(parseKeyScript('a10<Enter>5<Enter>'));
    problems.push(...await differences(run, 'a10<Enter>5<Enter>'));
    return problems;
  } finally {
    await context.close();
    server.close();
  }
}

// A phone held upright says that sideways the screen is larger; sideways,
// or on a desktop, nothing is said.
async function landscapeHintCase(browser) {
  needs(['chromium', 'firefox'], 'the pointer is not a phone\'s coarse one');
  const problems = [];
  for (const [width, height, mobile, shown] of [[390, 844, true, true], [844, 390, true, false], [1280, 800, false, false]]) {
    const context = await browser.newContext({ viewport: { width, height }, isMobile: mobile, hasTouch: mobile });
    try {
      const run = await PageRun.openOn(await context.newPage(), PAGE);
      const { page } = run;
      if ((await page.isVisible('#landscape-hint')) !== shown) problems.push(`${width}x${height}: the hint ${shown ? 'missing' : 'shown'}`);
      const viewport = await page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
      if (/user-scalable\s*=\s*no|maximum-scale\s*=\s*1\b/.test(viewport)) problems.push(`pinch-zoom refused: ${viewport}`);
      problems.push(...await differences(run, ''));
    } finally {
      await context.close();
    }
  }
  return problems;
}

const browser = await launch();
let failed = 0;
let skipped = 0;
let count = 0;
const report = (name, outcome) => {
  count++;
  if (outcome instanceof Unsupported) skipped++;
  if (reportCase(`input/${name}`, outcome)) failed++;
};
try {
  for (const [name, body] of Object.entries(cases)) {
    if (ONLY && !name.includes(ONLY)) continue;
    let outcome;
    try {
      outcome = await againIfLost(name, async () => {
        const run = await PageRun.open(browser, PAGE);
        try {
          return await body(run);
        } finally {
          await run.close();
        }
      });
    } catch (e) {
      outcome = e;
    }
    report(name, outcome);
  }
  for (const [name, body] of [['landscape_hint_on_an_upright_phone', landscapeHintCase],
    ['long_press_on_a_blank_offers_paste', longPressCase],
    ['offline_after_the_first_visit', offlineCase]]) {
    if (ONLY && !name.includes(ONLY)) continue;
    let outcome;
    try {
      outcome = await againIfLost(name, () => body(browser));
    } catch (e) {
      outcome = e;
    }
    report(name, outcome);
  }
} finally {
  await browser.close();
}
console.log(`${ENGINE}: ${count - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
