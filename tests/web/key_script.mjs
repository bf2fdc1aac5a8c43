// SPDX-License-Identifier: MIT
// The replay tool's key notation, read as the keys a person presses on the
// page: each step is a key for the browser's keyboard (its name as the
// driver knows it), ticks of the timer passing, or the start and end of keys
// typed ahead.

const NAMED = {
  Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', BS: 'Backspace', Space: ' ',
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
  Shift: 'Shift', Ctrl: 'Control', Alt: 'Alt', Break: 'Control+Pause', lt: '<',
};
for (let n = 1; n <= 12; n++) NAMED[`F${n}`] = `F${n}`;
const PREFIXES = { C: 'Control', A: 'Alt', S: 'Shift' };

export class UnsupportedKey extends Error {}

function keyName(name) {
  if (name in NAMED) return NAMED[name];
  const m = /^([CAS])-(.+)$/.exec(name);
  if (m) {
    const base = NAMED[m[2]] ?? ([...m[2]].length === 1 ? m[2] : null);
    if (base === null || base === ' ' && m[1] !== 'S') throw new UnsupportedKey(`<${name}>`);
    return `${PREFIXES[m[1]]}+${base === ' ' ? 'Space' : base}`;
  }
  // Codes and scan codes stand for keys that no keyboard names.
  throw new UnsupportedKey(`<${name}>`);
}

// The steps of a script: { key }, { ticks }, { ahead: true } and { ahead: false }.
export function parseKeyScript(text) {
  const steps = [];
  const chars = [...text];
  for (let i = 0; i < chars.length; i++) {
    const c = chars[i];
    if (c === '\n' || c === '\r') continue;
    if (c !== '<') {
      steps.push({ key: c === ' ' ? ' ' : c });
      continue;
    }
    const end = chars.indexOf('>', i);
    if (end < 0) throw new Error(`unclosed < in ${JSON.stringify(text)}`);
    const name = chars.slice(i + 1, end).join('');
    i = end;
    const tick = /^tick(?::(\d+))?$/.exec(name);
    if (tick) steps.push({ ticks: tick[1] === undefined ? 1 : Number(tick[1]) });
    else if (name === 'ahead') steps.push({ ahead: true });
    else if (name === '/ahead') steps.push({ ahead: false });
    else steps.push({ key: keyName(name) });
  }
  return steps;
}

// The replay tool's report: rows, cursor, bells, how the program ended, and
// with --attrs the colours (per cell: foreground, background, blink).
export function parseReport(text) {
  const lines = text.split('\n');
  const rows = lines.slice(0, 25);
  const cursor = /^cursor: row (\d+), column (\d+), (.+)$/.exec(lines[25]);
  const bells = /^bells: (\d+)$/.exec(lines[26]);
  const program = lines[27];
  let ended = null;
  const m = /^program: ended (.+), exit status (\d+)$/.exec(program);
  if (m) ended = { ending: m[1], status: Number(m[2]) };
  else if (program !== 'program: waiting for a key, script used up') throw new Error(`report: ${program}`);
  let colours = null;
  if (lines[28] && lines[28].startsWith('colours:')) {
    colours = [];
    for (let r = 0; r < 25; r++) {
      const fg = lines[29 + 2 * r].slice(6);
      const bg = lines[30 + 2 * r].slice(6);
      const row = [];
      for (let c = 0; c < 80; c++) {
        const b = parseInt(bg[c], 16);
        row.push({ fg: parseInt(fg[c], 16), bg: b & 7, blink: b >= 8 });
      }
      colours.push(row);
    }
  }
  return {
    rows,
    cursor: { row: Number(cursor[1]), column: Number(cursor[2]), shape: cursor[3] },
    bells: Number(bells[1]),
    ended,
    colours,
  };
}
