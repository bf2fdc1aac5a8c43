// SPDX-License-Identifier: MIT
#include "line_entry/line_entry.h"

#include "line_entry/line_editor.h"
#include "numbers/number_syntax.h"

namespace vx {

namespace {

// Asks for typed lines on the console and turns text into numbers. Both prompts share one helper
// that prints, edits until Enter and moves to a new line. The number prompt converts the result
// and asks again until there is no fault, while parsing a given text raises a fault instead,
// having nobody to ask.
Text edit_line(Console& console, TextView prompt, TextView question_mark) {
  // The prompt starts exactly at the cursor, however little room is left.
  console.print_here(prompt);
  console.print_here(question_mark);
  LineEditor editor(console);
  Text text = editor.edit();
  console.new_line();
  return text;
}

}  // namespace

template <class T>
T prompt_number(Console& console, TextView prompt) {
  for (;;) {
    const EntryValue<T> entry = entry_value<T>(edit_line(console, prompt, "? "));
    if (entry.fault == EntryFault::none) return entry.value;
    console.new_line();
    if (entry.fault == EntryFault::overflow) console.print_text("Overflow", LineEnd::new_line);
    if (entry.fault == EntryFault::type_mismatch)
      console.print_text("Type mismatch", LineEnd::new_line);
    console.print_text("Redo from start", LineEnd::new_line);
  }
}

// The template's body is visible only in this file, so each kind that callers use must be
// instantiated here, or linking fails.
template double prompt_number<double>(Console&, TextView);
template float prompt_number<float>(Console&, TextView);
template std::int16_t prompt_number<std::int16_t>(Console&, TextView);

Text read_line(Console& console, TextView prompt) {
  return edit_line(console, prompt, "");
}

double parse_number(TextView text, SourceSite where) {
  const NumberScan scan = scan_number(text);
  if (scan.fault == NumberScan::Fault::overflow) raise_fault(ErrorKind::overflow, where);
  if (scan.fault == NumberScan::Fault::misplaced_mark) raise_fault(ErrorKind::type_mismatch, where);
  return scan.value;
}

Text trim_left(TextView text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty text or one of blanks alone finds no position and gives an empty result.
  return first == TextView::npos ? Text{} : Text(text.substr(first));
}

}  // namespace vx
