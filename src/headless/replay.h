// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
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
// The same, calling `after_option` with the option's letter each time an
// option has run to its end, its last screen on the device.
ReplayRun replay(std::streambuf& script,
                 const std::function<void(const ReplayRun&, char letter)>& after_option);

struct ReplayReportOptions {
  bool attributes = false;
  // JSON on one line, for one object a line (JSON Lines).
  bool one_line = false;
};

// The version of the JSON layout, its "schema" field: raised whenever a field
// changes its meaning or goes, not when one is added.
inline constexpr int replay_json_schema = 2;

// The 25 rows as UTF-8, 80 glyphs each, then the cursor, the bells and how
// the run ended; with `attributes`, every cell's colours too.
std::string replay_report(const ReplayRun& run, ReplayReportOptions options = {});

// The same as one JSON object, for scripts: "schema", "option" (the letter of
// the option just ended, null but after an option), "rows" (25 strings),
// "cursor" ({row, column, shape}), "bells", "ending" ({how, status}, null
// while the program runs or waits for a key), "numbers" (every number the
// screen shows as the program printed it: {row, column, kind, text, value},
// top to bottom) and, with `attributes`, "colours" (25 arrays of 80 {fg, bg,
// blink}).
std::string replay_json(const ReplayRun& run, ReplayReportOptions options = {},
                        std::optional<char> option = std::nullopt);

// The shortest decimal that reads back as the number's stored value in its
// kind, in the form a JSON number takes ("24", "1e+20", "-0.1"); "inf",
// "-inf" or "nan" where the value is not finite.
std::string round_trip_text(NumberKind kind, double value);

// One screen row as UTF-8 (code 0 shows as a blank).
std::string row_text(const ScreenCells& cells, int row);

}  // namespace vx
