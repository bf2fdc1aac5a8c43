// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "headless/headless_device.h"
#include "headless/key_script.h"
#include "headless/replay.h"

namespace vx::testing {

// A Console on the headless device, with keys from a script.
class ConsoleFixture : public ::testing::Test {
 protected:
  void keys(std::string_view script) {
    device = std::make_unique<HeadlessDevice>(parse_key_script(script));
    console = std::make_unique<Console>(*device);
  }
  void SetUp() override { keys(""); }

  // The row of the Console's cell model as UTF-8, trailing blanks removed.
  std::string row(int r) const {
    std::string text = row_text(console->cells(), r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  const Cell& cell(int r, int c) const { return console->cells().at(r, c); }
  std::pair<int, int> cursor() const { return {console->cursor_row(), console->cursor_column()}; }

  std::unique_ptr<HeadlessDevice> device;
  std::unique_ptr<Console> console;
};

// The rows of a replayed screen, trailing blanks removed.
inline std::string shown_row(const ReplayRun& run, int r) {
  std::string text = row_text(run.device->display(), r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vx::testing
