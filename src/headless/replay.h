#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "headless/headless_device.h"
#include "menu/program_values.h"

namespace vx {

// One run of the real program on the headless device.
struct ReplayRun {
  std::unique_ptr<HeadlessDevice> device;
  std::unique_ptr<Console> console;
  std::unique_ptr<ProgramValues> values;
  std::optional<ProgramEnded> end;  // none: the program waits, the script used up
};

// Runs the program with these keys until it ends or waits for a key that the
// script does not have.
ReplayRun replay(std::vector<ScriptStep> script);
ReplayRun replay(std::string_view script_text);

struct ReplayReportOptions {
  bool attributes = false;
};

// The 25 rows as UTF-8, 80 glyphs each, then the cursor, the bells and how
// the run ended; with `attributes`, every cell's colours too.
std::string replay_report(const ReplayRun& run, ReplayReportOptions options = {});

// One screen row as UTF-8 (code 0 shows as a blank).
std::string row_text(const ScreenCells& cells, int row);

}  // namespace vx
