#pragma once

#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/console.h"
#include "headless/headless_device.h"
#include "menu/program_values.h"

namespace vx {

// One run of the real program on the headless device.
struct ReplayRun {
  std::unique_ptr<KeyScriptReader> reader;  // for a script read as a stream
  std::unique_ptr<HeadlessDevice> device;
  std::unique_ptr<Console> console;
  std::unique_ptr<ProgramValues> values;
  std::optional<ProgramEnded> end;  // none: the program waits, the script used up
};

// Runs the program with these keys until it ends or waits for a key that the
// script does not have.
ReplayRun replay(std::vector<ScriptStep> script);
ReplayRun replay(std::string_view script_text);
// The same with the script read from `script` as the program comes to its
// keys, so that memory stays bounded whatever its length. The rest of the
// script, after the program has ended, is still read and must be free of
// errors, as the whole of a script given at once must be.
ReplayRun replay(std::streambuf& script);

struct ReplayReportOptions {
  bool attributes = false;
};

// The 25 rows as UTF-8, 80 glyphs each, then the cursor, the bells and how
// the run ended; with `attributes`, every cell's colours too.
std::string replay_report(const ReplayRun& run, ReplayReportOptions options = {});

// The same as one JSON object, for scripts: "rows" (25 strings), "cursor"
// ({row, column, shape}), "bells", "ending" ({how, status}, null while the
// program waits for a key) and, with `attributes`, "colours" (25 arrays of
// 80 {fg, bg, blink}).
std::string replay_json(const ReplayRun& run, ReplayReportOptions options = {});

// One screen row as UTF-8 (code 0 shows as a blank).
std::string row_text(const ScreenCells& cells, int row);

}  // namespace vx
