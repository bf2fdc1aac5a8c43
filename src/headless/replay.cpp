// SPDX-License-Identifier: MIT
#include "headless/replay.h"

#include <charconv>

#include "console/cp437.h"
#include "menu/program.h"

namespace vx {

// Builds the run from the bottom up, since the Console is constructed on the device. Both live on
// the heap, so their addresses hold when the ReplayRun itself is moved to the caller.
ReplayRun replay(std::vector<ScriptStep> script) {
  ReplayRun run;
  run.device = std::make_unique<HeadlessDevice>(std::move(script));
  run.console = std::make_unique<Console>(*run.device);
  run.values = std::make_unique<ProgramValues>();
  try {
    // When the script runs out, the exception skips this assignment and `end` stays empty, which
    // the reports show as a program still waiting.
    run.end = run_program(*run.console, *run.values);
  } catch (const ScriptUsedUp&) {
  }
  return run;
}

ReplayRun replay(std::string_view script_text) {
  // The whole text is parsed before the program starts, so a ScriptError anywhere in it means that
  // nothing runs. The stream overloads meet the same error only when they reach it.
  return replay(parse_key_script(script_text));
}

ReplayRun replay(std::streambuf& script) {
  return replay(script, {});
}

ReplayRun replay(std::streambuf& script,
                 const std::function<void(const ReplayRun&, char letter)>& after_option) {
  ReplayRun run;
  // The reader belongs to the run because the device keeps a pointer to it and goes on fetching
  // steps while the program runs.
  run.reader = std::make_unique<KeyScriptReader>(script);
  run.device = std::make_unique<HeadlessDevice>(*run.reader);
  run.console = std::make_unique<Console>(*run.device);
  run.values = std::make_unique<ProgramValues>();
  std::function<void(char)> ended;
  // Without a callback `ended` stays an empty std::function, and run_program is handed that.
  if (after_option) {
    ended = [&](char letter) {
      // The option's last screen, as the Console holds it, onto the display.
      run.console->present();
      after_option(run, letter);
    };
  }
  try {
    run.end = run_program(*run.console, *run.values, ended);
  } catch (const ScriptUsedUp&) {
  }
  // The steps themselves are thrown away; the loop is there for the ScriptError that next() throws
  // on bad notation. After a used-up script it ends at once.
  while (run.reader->next()) {
  }
  return run;
}

std::string row_text(const ScreenCells& cells, int row) {
  std::string out;
  // Rows and columns count from 1. The result holds 80 glyphs but often more than 80 bytes, as a
  // glyph outside ASCII takes several in UTF-8.
  for (int c = 1; c <= screen_columns; ++c) out += utf8_of(cp437_glyphs[cells.at(row, c).code]);
  return out;
}

namespace {

const char* shape_name(CursorShape shape) {
  switch (shape) {
    case CursorShape::hidden:
      return "hidden";
    case CursorShape::underline:
      return "underline";
    case CursorShape::lower_half:
      return "lower half";
  }
  return "";
}

const char* ending_name(Ending ending) {
  switch (ending) {
    case Ending::normal:
      return "normally";
    case Ending::error_report:
      return "after an error report";
    case Ending::break_report:
      return "after a break report";
  }
  return "";
}

}  // namespace

namespace {

// Bytes from 0x80 up pass through unchanged, so the input must already be valid UTF-8.
void append_json_string(std::string& out, std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

const char* kind_name(NumberKind kind) {
  switch (kind) {
    case NumberKind::double_precision:
      return "double";
    case NumberKind::single_precision:
      return "single";
    case NumberKind::integer:
      return "integer";
  }
  return "";
}

void append_number(std::string& out, long n) {
  // Room enough for a 64-bit long, which takes at most 20 characters with its sign. to_chars
  // writes no terminator, hence the length taken from its end pointer.
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// Drops every line break with the indent after it: the strings hold none of
// their own (they are escaped), so the object stays the same.
std::string on_one_line(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\n') {
      out += json[i];
      continue;
    }
    while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
    // A comma keeps one space after it, while brackets close up: a list broken over lines becomes
    // ["a", "b"]. Checking for empty output first keeps back() valid.
    if (!out.empty() && out.back() == ',') out += ' ';
  }
  return out;
}

}  // namespace

// The kind decides which type is printed, and with it how many digits are needed. A
// single-precision 0.1 held in a double would print as 0.10000000149011612; cast back to float it
// gives 0.1. An integer loses its decimal part in the cast.
std::string round_trip_text(NumberKind kind, double value) {
  char text[64];
  const auto end = kind == NumberKind::single_precision
                       ? std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr
                   : kind == NumberKind::integer
                       ? std::to_chars(text, text + sizeof text, static_cast<long>(value)).ptr
                       : std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, static_cast<std::size_t>(end - text));
}

// Written by hand in a fixed order, with line breaks only between tokens, which on_one_line relies
// on. The run must have its device and Console; `end` may be empty.
std::string replay_json(const ReplayRun& run, ReplayReportOptions options,
                        std::optional<char> option) {
  const HeadlessDevice& d = *run.device;
  std::string out = "{\n  \"schema\": ";
  append_number(out, replay_json_schema);
  out += ",\n  \"option\": ";
  if (option) {
    append_json_string(out, std::string_view(&*option, 1));
  } else {
    out += "null";
  }
  out += ",\n  \"rows\": [\n";
  for (int r = 1; r <= screen_rows; ++r) {
    out += "    ";
    append_json_string(out, row_text(d.display(), r));
    // JSON allows no comma after the last element, so the last row gets a bare line break.
    out += r < screen_rows ? ",\n" : "\n";
  }
  const CursorView held = run.console->held_cursor();
  out += "  ],\n  \"cursor\": {\"row\": ";
  append_number(out, held.row);
  out += ", \"column\": ";
  append_number(out, held.column);
  out += ", \"shape\": ";
  append_json_string(out, shape_name(d.cursor().shape));
  out += "},\n  \"bells\": ";
  append_number(out, d.bells());
  out += ",\n  \"numbers\": [";
  const std::vector<PrintedNumber> numbers = run.console->shown_numbers();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const PrintedNumber& n = numbers[i];
    // The first entry opens the list's first line and later ones bring the comma before them. With
    // no numbers nothing is added, and the closing bracket below follows directly as [].
    out += i == 0 ? "\n    {\"row\": " : ",\n    {\"row\": ";
    append_number(out, n.row);
    out += ", \"column\": ";
    append_number(out, n.column);
    out += ", \"kind\": ";
    append_json_string(out, kind_name(n.kind));
    out += ", \"text\": ";
    std::string text;
    // The cast matters where char is signed: a code such as 0xE0 would otherwise become a negative
    // index.
    for (const char c : n.text) text += utf8_of(cp437_glyphs[static_cast<unsigned char>(c)]);
    append_json_string(out, text);
    out += ", \"value\": ";
    // The value goes out as a string, because JSON has no number form for inf or nan.
    append_json_string(out, round_trip_text(n.kind, n.value));
    out += "}";
  }
  out += numbers.empty() ? "],\n  \"ending\": " : "\n  ],\n  \"ending\": ";
  if (run.end) {
    out += "{\"how\": ";
    append_json_string(out, ending_name(run.end->ending));
    out += ", \"status\": ";
    append_number(out, run.end->status);
    out += "}";
  } else {
    out += "null";
  }
  if (options.attributes) {
    out += ",\n  \"colours\": [\n";
    for (int r = 1; r <= screen_rows; ++r) {
      out += "    [";
      for (int c = 1; c <= screen_columns; ++c) {
        const Cell& cell = d.display().at(r, c);
        out += "{\"fg\": ";
        // The masks hold the foreground to 0 to 15 and the background to 0 to 7; blinking has a
        // field of its own here, unlike in the text report.
        append_number(out, cell.fg & 15);
        out += ", \"bg\": ";
        append_number(out, cell.bg & 7);
        out += cell.blink ? ", \"blink\": true}" : ", \"blink\": false}";
        if (c < screen_columns) out += ", ";
      }
      out += r < screen_rows ? "],\n" : "]\n";
    }
    out += "  ]";
  }
  out += "\n}\n";
  // Joining the lines also removes the final line break, so one is put back to end the record.
  return options.one_line ? on_one_line(out) + "\n" : out;
}

// The plain-text counterpart of replay_json: rows come from the last frame the device was shown,
// unescaped, one to a line.
std::string replay_report(const ReplayRun& run, ReplayReportOptions options) {
  const HeadlessDevice& d = *run.device;
  std::string out;
  for (int r = 1; r <= screen_rows; ++r) out += row_text(d.display(), r) + "\n";
  // Where the Console's cursor stands, column 81 included; the shape is the
  // display's, which shows the cursor again once the program has ended.
  const CursorView held = run.console->held_cursor();
  out += "cursor: row " + std::to_string(held.row) + ", column " + std::to_string(held.column) +
         ", " + shape_name(d.cursor().shape) + "\n";
  out += "bells: " + std::to_string(d.bells()) + "\n";
  // An empty `end` can only be told here as a used-up script, so this report suits a finished
  // replay, not one in the middle of an option callback.
  if (run.end) {
    out += std::string("program: ended ") + ending_name(run.end->ending) + ", exit status " +
           std::to_string(run.end->status) + "\n";
  } else {
    out += "program: waiting for a key, script used up\n";
  }
  if (options.attributes) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "colours: fg = foreground, bg = background plus 8 when blinking\n";
    for (int r = 1; r <= screen_rows; ++r) {
      std::string fg, bg;
      for (int c = 1; c <= screen_columns; ++c) {
        const Cell& cell = d.display().at(r, c);
        fg += hex[cell.fg & 15];
        // One hex digit a cell, so the digits line up with the screen columns: background 4
        // blinking is 4 + 8 = 12, written c.
        bg += hex[(cell.bg & 7) | (cell.blink ? 8 : 0)];
      }
      // Rows 1 to 9 get a leading blank so that their colours start in the same column as those of
      // rows 10 to 25.
      std::string label = r < 10 ? " " : "";
      append_number(label, r);
      out.append(label).append(" fg ").append(fg).append("\n");
      out.append(label).append(" bg ").append(bg).append("\n");
    }
  }
  return out;
}

}  // namespace vx
