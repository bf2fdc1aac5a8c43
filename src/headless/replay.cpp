/*
 * Runs the program on a headless device fed from a key script and turns the outcome into text or
 * JSON. The replay overloads put device, console and values into a ReplayRun and let run_program
 * work until it returns its ending or ScriptUsedUp comes out of it, which leaves `end` empty. The
 * two report functions then read the screen from the device and the cursor's position from the
 * console, so they need a run as replay returns it; a default-made ReplayRun holds null pointers.
 */
#include "headless/replay.h"

#include "console/cp437.h"
#include "menu/program.h"

namespace vx {

ReplayRun replay(std::vector<ScriptStep> script) {
  ReplayRun run;
  // The parts live on the heap, so their addresses stay the same when the ReplayRun is moved to
  // the caller.
  run.device = std::make_unique<HeadlessDevice>(std::move(script));
  run.console = std::make_unique<Console>(*run.device);
  run.values = std::make_unique<ProgramValues>();
  // ScriptUsedUp leaves console and device as they stood at the wait, ready for a report. Another
  // exception goes on to the caller, and the run is destroyed.
  try {
    run.end = run_program(*run.console, *run.values);
  } catch (const ScriptUsedUp&) {
  }
  return run;
}

ReplayRun replay(std::string_view script_text) {
  // The whole text is parsed before the program starts, so a mistake near the script's end shows
  // before the first key is pressed.
  return replay(parse_key_script(script_text));
}

ReplayRun replay(std::streambuf& script) {
  ReplayRun run;
  // The reader keeps a reference to `script`, so the stream buffer has to outlive any later call
  // of run.reader->next().
  run.reader = std::make_unique<KeyScriptReader>(script);
  run.device = std::make_unique<HeadlessDevice>(*run.reader);
  run.console = std::make_unique<Console>(*run.device);
  run.values = std::make_unique<ProgramValues>();
  try {
    run.end = run_program(*run.console, *run.values);
  } catch (const ScriptUsedUp&) {
  }
  // The steps are thrown away; the loop runs for the errors that next() raises in the part the
  // program did not reach.
  while (run.reader->next()) {
  }
  return run;
}

std::string row_text(const ScreenCells& cells, int row) {
  std::string out;
  // Columns count from 1. The result has 80 characters but can have more bytes, since a
  // line-drawing glyph takes three bytes in UTF-8.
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

void append_json_string(std::string& out, std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    // Without the cast, a UTF-8 byte such as 0xE2 would be negative where char is signed and pass
    // for a control below 0x20.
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

}  // namespace

std::string replay_json(const ReplayRun& run, ReplayReportOptions options) {
  const HeadlessDevice& d = *run.device;
  std::string out = "{\n  \"rows\": [\n";
  for (int r = 1; r <= screen_rows; ++r) {
    out += "    ";
    append_json_string(out, row_text(d.display(), r));
    out += r < screen_rows ? ",\n" : "\n";
  }
  const CursorView held = run.console->held_cursor();
  out += "  ],\n  \"cursor\": {\"row\": " + std::to_string(held.row) +
         ", \"column\": " + std::to_string(held.column) + ", \"shape\": ";
  append_json_string(out, shape_name(d.cursor().shape));
  out += "},\n  \"bells\": " + std::to_string(d.bells()) + ",\n  \"ending\": ";
  if (run.end) {
    out += "{\"how\": ";
    append_json_string(out, ending_name(run.end->ending));
    out += ", \"status\": " + std::to_string(run.end->status) + "}";
  } else {
    out += "null";
  }
  if (options.attributes) {
    // The comma comes first because the ending before it is written without one; the object stays
    // valid JSON with or without this part.
    out += ",\n  \"colours\": [\n";
    for (int r = 1; r <= screen_rows; ++r) {
      out += "    [";
      for (int c = 1; c <= screen_columns; ++c) {
        const Cell& cell = d.display().at(r, c);
        out += "{\"fg\": " + std::to_string(cell.fg & 15) +
               ", \"bg\": " + std::to_string(cell.bg & 7) +
               ", \"blink\": " + (cell.blink ? "true" : "false") + "}";
        if (c < screen_columns) out += ", ";
      }
      out += r < screen_rows ? "],\n" : "]\n";
    }
    out += "  ]";
  }
  out += "\n}\n";
  return out;
}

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
        // Background 4 with blinking gives 4 | 8 = 12, the digit c.
        bg += hex[(cell.bg & 7) | (cell.blink ? 8 : 0)];
      }
      const std::string label = (r < 10 ? " " : "") + std::to_string(r);
      out += label + " fg " + fg + "\n" + label + " bg " + bg + "\n";
    }
  }
  return out;
}

}  // namespace vx
